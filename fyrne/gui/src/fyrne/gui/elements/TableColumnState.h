#pragma once

#include <fyrne/gui/ElementStateWrapper.h>

namespace fyrne::gui {

// The marker of a "td": the element is a table cell, a column of a header or a cell of a row.
struct TableColumnState {};

template <>
inline constexpr bool kElementStateHeldInPlace<TableColumnState> = true;

}  // namespace fyrne::gui
