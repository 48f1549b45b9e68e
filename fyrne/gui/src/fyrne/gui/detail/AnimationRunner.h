#pragma once

#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <functional>
#include <vector>

namespace fyrne::gui::detail {

// What plays on one element: its animation sequences and the running prop interpolations.
// Made on the first sequence request; the DOM drops it once nothing plays or interpolates.
struct AnimationRunner {
  struct Interpolation {
    PropId prop{};
    // Advances the interpolation by a time step in seconds; false once it has ended.
    std::function<bool(Element, float)> advance;
  };

  // One frame of playback: advances every sequence, then the prop interpolations; false once nothing runs.
  bool advance(Element element, float dt);

  // In creation order; finished sequences stay to be reused.
  std::vector<AnimationSequence> sequences;
  // At most one per prop, ordered by the prop id as an unsigned number.
  std::vector<Interpolation> interpolations;
};

}  // namespace fyrne::gui::detail
