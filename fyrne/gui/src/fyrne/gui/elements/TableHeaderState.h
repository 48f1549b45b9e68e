#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementStateWrapper.h>

namespace fyrne::gui {

// The state of a "th": the header's own handle, through which a table's context reaches the
// element whose columns it reads.
struct TableHeaderState {
  Element element;
};

template <>
inline constexpr bool kElementStateHeldInPlace<TableHeaderState> = true;

}  // namespace fyrne::gui
