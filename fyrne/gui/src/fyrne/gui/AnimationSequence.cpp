/*
 * Builds a list of timed operations through chained calls. Property changes and callbacks are
 * appended as operations, and so are waits, which carry nothing but a duration. Between waits,
 * pendingDuration holds the longest animation added so far, so that next() can turn it into a wait
 * covering them all.
 */
#include "fyrne/gui/AnimationSequence.h"

#include <fyrne/Nothing.h>
#include <fyrne/gui/GuiDb.h>

#include <cmath>
#include <utility>

namespace fyrne::gui {

void AnimationSequence::restart() {
  ops.clear();
  pendingDuration = 0;
  wait = 0;
  nextOp = 0;
  playing = true;
}

AnimationSequence& AnimationSequence::addPropOp(PropId prop, Any value, float seconds, Tween tween, Ease ease) {
  const PropType& type = GuiDb::instance().getPropType(prop);
  // An unknown property adds no operation. A known one is kept as a pointer to the database's
  // entry, not as a copy.
  if (type.id != PropId{}) {
    ops.push_back(Op{.prop = &type, .value = std::move(value), .tween = tween, .ease = ease, .duration = seconds});
  }
  return *this;
}

AnimationSequence& AnimationSequence::set(PropId prop, Any value) {
  return addPropOp(prop, std::move(value), 0, Tween::kStep, Ease::kOut);
}

AnimationSequence& AnimationSequence::animate(PropId prop, Any value, float seconds, Tween tween, Ease ease) {
  // A duration that is no finite number would leave the progress NaN or at 0 for ever.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    return set(prop, std::move(value));
  }
  const std::size_t before = ops.size();
  addPropOp(prop, std::move(value), seconds, tween, ease);
  // The list grows only for a known property, so an unknown one cannot lengthen the wait. After
  // animations of 0.2 and 0.5 seconds, next() waits 0.5.
  if (ops.size() > before && seconds > pendingDuration) {
    pendingDuration = seconds;
  }
  return *this;
}

AnimationSequence& AnimationSequence::remove(PropId prop) {
  // Removal is told apart from stop() only by the value: Nothing here, an empty Any there.
  return addPropOp(prop, Any(Nothing{}), 0, Tween::kStep, Ease::kOut);
}

AnimationSequence& AnimationSequence::stop(PropId prop) { return addPropOp(prop, Any(), 0, Tween::kStep, Ease::kOut); }

AnimationSequence& AnimationSequence::delay(float seconds) {
  if (seconds > 0) {
    ops.push_back(Op{.duration = seconds});
    // An explicit delay replaces the wait next() would add: after a 0.5 second animation and
    // delay(0.2), next() appends nothing.
    pendingDuration = 0;
  }
  return *this;
}

AnimationSequence& AnimationSequence::next() {
  if (!ops.empty() && pendingDuration > 0) {
    ops.push_back(Op{.duration = pendingDuration});
    pendingDuration = 0;
  }
  return *this;
}

AnimationSequence& AnimationSequence::call(std::function<void(Element)> function) {
  if (function) {
    ops.push_back(Op{.callback = std::move(function)});
  }
  return *this;
}

}  // namespace fyrne::gui
