/*
 * Works out where and how large a picture is drawn in a box, and what size an image element asks
 * for when laid out. Drawing goes through calcImageFit, which picks a scale and then places the
 * result with fitOffset. Measuring goes through measureImage, which rounds what calcImageSize
 * returns. The functions keep no state.
 */
#include "fyrne/gui/ImageCalc.h"

#include <fyrne/Assert.h>

#include <algorithm>
#include <cmath>

namespace fyrne::gui::detail {

namespace {

// A percentage shares out the free space: box 100, drawn 50 at 50% gives 25. When the picture is
// larger than the box the offset turns negative, so box 100, drawn 200 at 50% gives -50 and the
// overflow is split evenly.
float fitOffset(Length position, float box, float drawn) {
  if (position.unit == Length::Unit::kPoints) {
    return position.value;
  }
  return ((box - drawn) * position.value) * 0.01f;
}

}  // namespace

ImageFitResult calcImageFit(ObjectFit fit, Length positionX, Length positionY, gfx::Vector2<float> container,
                            gfx::Vector2<float> content) {
  // Without this exit an empty picture would divide by zero below.
  if (content.x == 0.0f && content.y == 0.0f) {
    return {{0.0f, 0.0f}, content, {1.0f, 1.0f}};
  }
  const float rx = container.x / content.x;
  const float ry = container.y / content.y;
  ImageFitResult result;
  if (fit == ObjectFit::kFill) {
    result.size = container;
    result.scale = {rx, ry};
  } else {
    // A fit without a case of its own keeps 1, the content's own size. For content 200x100 in a
    // 100x100 box the ratios are 0.5 and 1: contain draws 100x50, cover 200x100.
    float s = 1.0f;
    switch (fit) {
      case ObjectFit::kContain:
        // Ties and unordered ratios take the width's.
        s = ry < rx ? ry : rx;
        break;
      case ObjectFit::kCover:
        s = ry > rx ? ry : rx;
        break;
      case ObjectFit::kScaleDown:
        // 1 wins ties: a later value replaces the minimum only when strictly smaller.
        s = 1.0f;
        s = rx < s ? rx : s;
        s = ry < s ? ry : s;
        break;
      default:
        break;
    }
    result.size = {s * content.x, s * content.y};
    result.scale = {s, s};
  }
  result.position = {fitOffset(positionX, container.x, result.size.x),
                     fitOffset(positionY, container.y, result.size.y)};
  return result;
}

gfx::Vector2<float> calcImageSize(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                  std::optional<float> height, bool heightExact) {
  float candidateWidth = natural.x;
  float candidateHeight = natural.y;
  if (widthExact) {
    FYRNE_ASSERT(width.has_value(), "width.has_value()");
    candidateWidth = *width;
  }
  if (heightExact) {
    FYRNE_ASSERT(height.has_value(), "height.has_value()");
    candidateHeight = *height;
  }
  float scale = 1.0f;
  // A side below 1 keeps the scale at 1, which avoids dividing by zero. An exact side can shrink
  // the other but not enlarge it: natural 200x100 with exact width 100 gives 100x50, with exact
  // width 400 it gives 400x100.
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
  FYRNE_ASSERT(!std::isnan(size.x), "!std::isnan(result.x)");
  FYRNE_ASSERT(!std::isnan(size.y), "!std::isnan(result.y)");
  return size;
}

gfx::Vector2<float> measureImage(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                 std::optional<float> height, bool heightExact) {
  const gfx::Vector2<float> size = calcImageSize(natural, width, widthExact, height, heightExact);
  return {static_cast<float>(std::round(static_cast<double>(size.x))),
          static_cast<float>(std::round(static_cast<double>(size.y)))};
}

}  // namespace fyrne::gui::detail
