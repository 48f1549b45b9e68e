#pragma once

#include <fyrne/detail/FieldValueRule.h>

#include <cstdint>

namespace fyrne::gui {

// The modifier keys held down, as a set of KeyModifier bits (0x1 shift, 0x2 ctrl, 0x4 alt,
// 0x8 meta). It deliberately has no equality: two Anys holding the same set never compare equal,
// and events that carry one compare their other fields only.
struct KeyModifierState {
  std::uint32_t bits = 0;

  // Whether no modifier is held.
  bool empty() const noexcept { return bits == 0; }
};

}  // namespace fyrne::gui

namespace fyrne::detail {

// Fields holding modifier states offer no comparison, order or hash: records that carry one compare
// their other fields only.
template <>
struct FieldValueRule<gui::KeyModifierState> : FieldWithoutComparison {};

}  // namespace fyrne::detail
