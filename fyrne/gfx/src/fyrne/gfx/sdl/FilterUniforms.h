#pragma once

#include <array>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// The fragment uniform blocks of the filters, byte for byte as the shaders read them (std140,
// 32-bit floats).

// default_*.frag and font*.frag: 16 bytes.
struct ColorUniforms {
  Color4<float> blendColor;
};

// blur.frag: 24 bytes; the scales are the distances between two taps in texture coordinates.
struct BlurUniforms {
  Color4<float> blendColor;
  float scaleX = 0;
  float scaleY = 0;
};

// coloradjust.frag: 28 bytes.
struct ColorAdjustUniforms {
  Color4<float> blendColor;
  float hueShift = 0;
  float saturation = 0;
  float lightness = 0;
};

// roundedrect.frag: 80 bytes.
struct RoundedRectUniforms {
  Color4<float> fillColor;
  Color4<float> borderColor;
  Vector2<float> size;
  float sigma = 0;
  float reserved = 0;
  std::array<float, 4> cornerRadii{};
  std::array<float, 4> borderWidths{};
};

static_assert(sizeof(ColorUniforms) == 16);
static_assert(sizeof(BlurUniforms) == 24);
static_assert(sizeof(ColorAdjustUniforms) == 28);
static_assert(sizeof(RoundedRectUniforms) == 80);

ColorUniforms makeColorUniforms(const Color4<float>& color);
// The tap distances are logical units: times the content scale they are pixels of the
// texture. A side of 0 (no texture) gives a distance of 0 rather than a division by zero.
BlurUniforms makeBlurUniforms(const Color4<float>& color, const BlurFilterParams& params, Vector2<int> textureSize,
                              float contentScale);
ColorAdjustUniforms makeColorAdjustUniforms(const Color4<float>& color, const ColorAdjustFilterParams& params);
// The border colour is blended towards the fill by its own alpha, so a transparent border
// shows the fill; the softness is divided by the content scale.
RoundedRectUniforms makeRoundedRectUniforms(const Color4<float>& fill, const RoundedRectFilterParams& params,
                                            float contentScale);

}  // namespace fyrne::gfx
