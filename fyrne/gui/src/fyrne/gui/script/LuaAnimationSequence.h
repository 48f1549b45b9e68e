#pragma once

#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>

#include <algorithm>
#include <cstdint>

#include "registry/AnimationRunner.h"

namespace fyrne::gui::detail {

// The object of the script class GuiAnimationSequence: a sequence of an element, owned by the
// element's animation runner and found again by its serial at each use. A script that keeps
// the object after the element, its runner or the sequence went appends nothing; a sequence
// restarted under the same name or reused stays the object's.
struct LuaAnimationSequence {
  Element element;
  std::uint64_t serial = 0;

  AnimationSequence* resolve() const {
    auto* runner = element.isValid() ? element.registry()->try_get<AnimationRunner>(element.entity()) : nullptr;
    if (runner == nullptr || serial == 0) {
      return nullptr;
    }
    const auto it = std::ranges::find(runner->sequences, serial, &AnimationSequence::serial);
    return it != runner->sequences.end() ? &*it : nullptr;
  }
};

}  // namespace fyrne::gui::detail
