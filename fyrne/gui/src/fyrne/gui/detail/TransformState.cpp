/*
 * Converts an element's anchors and translations between points and percent, measured against its
 * own width or height.
 */
#include "fyrne/gui/detail/TransformState.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/Element.h>

#include "fyrne/gui/detail/PropNames.h"
#include "fyrne/gui/detail/PropOrDefault.h"

namespace fyrne::gui::detail {

namespace {

// Whether the prop's percent refers to the width (else the height); empty for other props.
std::optional<bool> isHorizontal(PropId id) {
  if (id == kProp<"anchorX"> || id == kProp<"translateX">) {
    return true;
  }
  if (id == kProp<"anchorY"> || id == kProp<"translateY">) {
    return false;
  }
  return std::nullopt;
}

}  // namespace

bool TransformState::convertsLength(PropId id) { return isHorizontal(id).has_value(); }

std::optional<Length> TransformState::convertLength(const Element& element, PropId id, Length::Unit unit) const {
  const std::optional<bool> horizontal = isHorizontal(id);
  FYRNE_ASSERT(horizontal.has_value(), "convertLength takes only the anchors and translations");
  // An unset prop falls back to its registered default, and a value that is no length counts as 0
  // points.
  const Length value = propOrDefault(element, id).tryConvert<Length>().value_or(Length{0, Length::Unit::kPoints});
  const float reference = *horizontal ? size.x : size.y;
  if (value.unit == unit) {
    return value;
  }
  if (unit == Length::Unit::kPercentage) {
    // For a width of 200, a translateX of 50 points gives 25 percent. A zero side cannot be
    // divided by and gives 100 percent, whatever the value.
    return Length{reference == 0 ? 100.0f : value.value / reference * 100.0f, unit};
  }
  return value.toPoints(reference);
}

}  // namespace fyrne::gui::detail
