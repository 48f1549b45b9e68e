#pragma once

#include <fyrne/gui/ElementStateWrapper.h>

#include <cstdint>

namespace fyrne::gui {

// The state of a "tr": the header revision the row last saw. A row whose revision lags behind
// its table's gets one TableHeaderChangeEvent before it takes the header's widths.
struct TableRowState {
  std::int32_t revision = 0;
};

template <>
inline constexpr bool kElementStateHeldInPlace<TableRowState> = true;

}  // namespace fyrne::gui
