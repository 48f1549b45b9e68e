/*
 * Fits a picture into the layout's constraints: the exact sides first limit one common scale, then
 * replace the scaled sides.
 */
#include "fyrne/gui/detail/ImageCalc.h"

#include <fyrne/Assert.h>

#include <algorithm>

namespace fyrne::gui::detail {

gfx::Vector2<float> calcImageSize(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                  std::optional<float> height, bool heightExact) {
  float candidateWidth = natural.x;
  float candidateHeight = natural.y;
  if (widthExact) {
    FYRNE_ASSERT(width.has_value());
    candidateWidth = *width;
  }
  if (heightExact) {
    FYRNE_ASSERT(height.has_value());
    candidateHeight = *height;
  }
  // With a natural size of 200 by 100 and an exact width of 100, the ratios are 0.5 and 1, giving
  // 100 by 50.
  float scale = 1.0f;
  if (natural.x >= 1.0f && natural.y >= 1.0f) {
    scale = std::min(candidateWidth / natural.x, candidateHeight / natural.y);
  }
  gfx::Vector2<float> size{natural.x * scale, natural.y * scale};
  if (widthExact) {
    size.x = *width;
  }
  if (heightExact) {
    size.y = *height;
  }
  return size;
}

}  // namespace fyrne::gui::detail
