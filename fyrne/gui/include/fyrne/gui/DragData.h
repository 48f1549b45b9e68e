#pragma once

#include <fyrne/detail/FieldValueRule.h>
#include <fyrne/gui/Element.h>

namespace fyrne::gui {

// The payload of the mouse-drag events: the element the drag began on; empty by default. The
// DOM fills it when it starts a drag.
struct DragData {
  Element source;
};

}  // namespace fyrne::gui

namespace fyrne::detail {

// Fields holding drag payloads offer no comparison, order or hash: records that carry one compare
// their other fields only.
template <>
struct FieldValueRule<gui::DragData> : FieldWithoutComparison {};

}  // namespace fyrne::detail
