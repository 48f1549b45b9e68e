/*
 * Turns filter parameters and a draw colour into the uniform blocks that the filters push to their
 * fragment shaders. The functions keep no state; the braced returns rely on the field order of the
 * blocks.
 */
#include "fyrne/gfx/sdl/FilterUniforms.h"

namespace fyrne::gfx {

ColorUniforms makeColorUniforms(const Color4<float>& color) { return {color}; }

BlurUniforms makeBlurUniforms(const Color4<float>& color, const BlurFilterParams& params, Vector2<int> textureSize,
                              float contentScale) {
  // With a distance of 2, a content scale of 1.5 and a side of 300 the result is 0.01.
  const auto tap = [&](float distance, int side) {
    return side > 0 ? contentScale * distance / static_cast<float>(side) : 0.0f;
  };
  return {color, tap(params.scaleX, textureSize.x), tap(params.scaleY, textureSize.y)};
}

ColorAdjustUniforms makeColorAdjustUniforms(const Color4<float>& color, const ColorAdjustFilterParams& params) {
  return {color, params.hueShift, params.saturation, params.lightness};
}

RoundedRectUniforms makeRoundedRectUniforms(const Color4<float>& fill, const RoundedRectFilterParams& params,
                                            float contentScale) {
  const Color4<float>& border = params.borderColor;
  // Alpha is blended like the colour channels: a fill alpha of 1 and a border alpha of 0.25 give 1
  // - 0.75 * 0.25 = 0.8125.
  const auto toBorder = [&](float f, float b) { return f + (b - f) * border.a; };
  RoundedRectUniforms block;
  block.fillColor = fill;
  block.borderColor = {toBorder(fill.r, border.r), toBorder(fill.g, border.g), toBorder(fill.b, border.b),
                       toBorder(fill.a, border.a)};
  block.size = params.size;
  block.sigma = params.sigma / contentScale;
  // Fills bytes 44 to 47, so that cornerRadii starts at 48, a multiple of 16 as std140 wants for a
  // vec4.
  block.reserved = 0;
  block.cornerRadii = params.cornerRadii;
  block.borderWidths = params.borderWidths;
  return block;
}

}  // namespace fyrne::gfx
