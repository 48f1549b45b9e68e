#include "fyrne/gui/TransformState.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/Element.h>

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"

namespace fyrne::gui::detail {

namespace {

// A transform prop that converts between length units: the size its percent refers to and the
// value taken when the prop's value is no length.
struct ConvertedProp {
  PropId id;
  bool horizontal;  // against the width, else the height
  float fallback;   // points
};

constexpr ConvertedProp kConvertedProps[] = {
    {kProp<"anchorX">, true, 0.0f},     {kProp<"anchorY">, false, 0.0f}, {kProp<"translateX">, true, 0.0f},
    {kProp<"translateY">, false, 0.0f}, {kProp<"scaleX">, true, 1.0f},  {kProp<"scaleY">, false, 1.0f},
};

const ConvertedProp* findConverted(PropId id) {
  for (const ConvertedProp& prop : kConvertedProps) {
    if (prop.id == id) {
      return &prop;
    }
  }
  return nullptr;
}

}  // namespace

bool TransformState::convertsLength(PropId id) { return findConverted(id) != nullptr; }

std::optional<Length> TransformState::convertLength(const Element& element, PropId id, Length::Unit unit) const {
  const ConvertedProp* prop = findConverted(id);
  FYRNE_ASSERT(prop != nullptr, "convertLength takes only the anchors, translations and scales");
  const Length value =
      propOrDefault(element, id).tryConvert<Length>().value_or(Length{prop->fallback, Length::Unit::kPoints});
  const float reference = prop->horizontal ? size.x : size.y;
  if (value.unit == unit) {
    return value;
  }
  if (unit == Length::Unit::kPercentage) {
    return Length{reference == 0 ? 100.0f : value.value / reference * 100.0f, unit};
  }
  return value.toPoints(reference);
}

}  // namespace fyrne::gui::detail
