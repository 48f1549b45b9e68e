#pragma once

#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>

namespace fyrne::gui::detail {

// The props that place and tint a picture in an element's box.
struct PictureProps {
  ObjectFit fit = ObjectFit::kFill;
  Length positionX{50.0f, Length::Unit::kPercentage};
  Length positionY{50.0f, Length::Unit::kPercentage};
  gfx::Color4<float> color{1.0f, 1.0f, 1.0f, 1.0f};
};

// Reads "objectFit", "objectPositionX", "objectPositionY" and "color", each falling back to the
// prop's registered default when the element holds no value, and to the member's initial value
// above when the value does not convert.
PictureProps readPictureProps(const Element& element);

}  // namespace fyrne::gui::detail
