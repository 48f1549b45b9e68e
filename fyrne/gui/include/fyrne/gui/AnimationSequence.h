#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fyrne::gui {

struct PropType;

// A list of timed prop operations on one element, built by chained calls and issued in order by
// the DOM's animation runner. Operations queued between two waits start side by side; `next`
// waits for the longest interpolation among them. Obtained from Element::sequence and
// Element::sequenceNamed. Main thread only.
class AnimationSequence {
public:
  // One operation. Its kind shows in the fields: a prop with a duration above 0 interpolates, a
  // prop with a value sets (the value Nothing removes), a prop without a value stops the prop's
  // interpolation; without a prop, a duration waits and a callback is called.
  struct Op {
    const PropType* prop = nullptr;
    Any value{};
    Tween tween = Tween::kStep;
    Ease ease = Ease::kOut;
    std::function<void(Element)> callback{};
    // The element the callback runs for; none for the sequence's own element.
    detail::GuiEntity callTarget = detail::kNullEntity;
    float duration = 0;  // seconds
  };

  std::vector<Op> ops;
  std::string name;  // empty for a free sequence
  // Seconds: the longest interpolation queued since the last wait, which `next` waits for.
  float pendingDuration = 0;
  // Seconds left before the next operation may be issued.
  float wait = 0;
  std::int32_t nextOp = 0;
  // Set on (re)start; cleared by the runner once every operation is issued and the wait is over.
  bool playing = false;
  // Tells the sequences of a process apart (a restart keeps it), for handles that find their
  // sequence again after the element's list moved or dropped it. 0 for none.
  std::uint64_t serial = 0;

  // Drops the operations and starts again from the first one.
  void restart();

  // The operations below ignore a prop the GUI database does not know, and return the sequence.
  AnimationSequence& set(PropId prop, Any value);
  // Interpolates from the value at that time; a duration of 0 or less, or not a finite
  // number, sets at once.
  AnimationSequence& animate(PropId prop, Any value, float seconds, Tween tween = Tween::kQuad, Ease ease = Ease::kOut);
  AnimationSequence& remove(PropId prop);
  // Stops the prop's running interpolation.
  AnimationSequence& stop(PropId prop);
  // Waits; nothing for 0 seconds or less.
  AnimationSequence& delay(float seconds);
  // Waits for the interpolations queued since the last wait; nothing when there are none.
  AnimationSequence& next();
  // Calls the function with the element; nothing for an empty function.
  AnimationSequence& call(std::function<void(Element)> function);

  // Drops the operations only.
  void clear() { ops.clear(); }
  std::size_t size() const noexcept { return ops.size(); }
  bool empty() const noexcept { return ops.empty(); }

private:
  AnimationSequence& addPropOp(PropId prop, Any value, float seconds, Tween tween, Ease ease);
};

}  // namespace fyrne::gui
