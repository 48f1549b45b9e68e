/*
 * Collects an element's picture props into one struct, converting each on its own, so one unusable
 * value doesn't affect the others.
 */
#include "images/PictureProps.h"

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"

namespace fyrne::gui::detail {

PictureProps readPictureProps(const Element& element) {
  // Default-constructed so that the fallbacks come from the struct's member initialisers and stay
  // in step with them.
  const PictureProps fallback;
  return {
      propOrDefault(element, kProp<"objectFit">).tryConvert<ObjectFit>().value_or(fallback.fit),
      propOrDefault(element, kProp<"objectPositionX">).tryConvert<Length>().value_or(fallback.positionX),
      propOrDefault(element, kProp<"objectPositionY">).tryConvert<Length>().value_or(fallback.positionY),
      propOrDefault(element, kProp<"color">).tryConvert<gfx::Color4<float>>().value_or(fallback.color),
  };
}

}  // namespace fyrne::gui::detail
