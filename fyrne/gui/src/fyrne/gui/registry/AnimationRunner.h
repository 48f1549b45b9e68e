#pragma once

#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <functional>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

// What plays on one element: its animation sequences and the running prop interpolations.
// Made on the first sequence request; the DOM drops it once nothing plays or interpolates.
// Main thread only.
struct AnimationRunner {
  struct Interpolation {
    PropId prop{};
    // Advances the interpolation by a time step in seconds; false once it has ended.
    std::function<bool(Element, float)> advance;
  };

  // In creation order; finished sequences stay to be reused.
  std::vector<AnimationSequence> sequences;
  // At most one per prop, ordered by the prop id as an unsigned number. Prop id 0 runs the
  // deferred calls, so they come before every interpolation. An entry that ended keeps its
  // place with an empty function, for the prop's next interpolation.
  std::vector<Interpolation> interpolations;
  // The call steps reached and not yet run, in the order they were reached, each with the
  // element it is called for.
  std::vector<std::pair<Element, std::function<void(Element)>>> deferredCalls;

  // One frame of playback: advances every sequence, then the prop interpolations; false once nothing runs.
  bool advance(Element element, float dt);

  // Runs the sequence's steps that are due after `dt` seconds; whether it still plays. The
  // prop handlers that its set and remove steps run must not add or drop sequences of this
  // element (call steps, which run later in the frame, may).
  bool advanceSequence(AnimationSequence& sequence, Element element, float dt);
  // Starts the interpolation of an animate step's prop from its present value, replacing one
  // that runs; nothing when either value does not convert to T or they are equal. T is float,
  // Angle, Length or gfx::Color4<float>.
  template <typename T>
  void animate(Element element, const AnimationSequence::Op& op);
  // Queues `function` to be called with `element` when the deferred calls run in this frame.
  void deferCall(Element element, std::function<void(Element)> function);
  // Ends the prop's interpolation, if any, and drops its entry.
  void stop(PropId id);
};

}  // namespace fyrne::gui::detail
