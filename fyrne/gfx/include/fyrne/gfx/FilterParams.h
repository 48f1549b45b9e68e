#pragma once

#include <array>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// Parameters of the colour-adjust filter, in the order (hue shift, value factor, saturation
// factor): the hue runs from 0 to 1, lightness scales the value (brightness).
struct ColorAdjustFilterParams {
  float hueShift = 0;
  float lightness = 1;
  float saturation = 1;
};

// Parameters of the blur filter: spacing of the taps along x and y in logical units.
struct BlurFilterParams {
  float scaleX = 1;
  float scaleY = 0;
};

// Parameters of the rounded-rectangle filter. Too large for an Any's inline storage, so an Any
// holds it on the heap.
struct RoundedRectFilterParams {
  Color4<float> borderColor{0, 0, 0, 1};
  Vector2<float> size;
  float sigma = 1;
  float reserved = 0;
  std::array<float, 4> cornerRadii{};   // top left, top right, bottom right, bottom left
  std::array<float, 4> borderWidths{};  // left, top, right, bottom
};

// Registers the three records as anonymous types of the type database; idempotent.
void registerFilterParamsTypes();

}  // namespace fyrne::gfx
