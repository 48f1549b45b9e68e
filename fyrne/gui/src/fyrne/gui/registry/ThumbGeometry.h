#pragma once

#include <algorithm>

namespace fyrne::gui::detail {

// A scroll bar thumb as fractions of its bar: its length and the position of its start.
struct ThumbGeometry {
  float length = 0;
  float position = 0;

  friend bool operator==(const ThumbGeometry&, const ThumbGeometry&) = default;
};

// The thumb for a viewport `viewport` long over content `content` long, scrolled to `offset`
// within the offset range [rangeStart, rangeEnd]: the visible share of the content, never
// shorter than `minThumb` points on a bar as long as the viewport. Nothing to scroll collapses
// the thumb to length 0. Lengths below a point count as one point.
inline ThumbGeometry thumbGeometry(float viewport, float content, float rangeStart, float rangeEnd, float offset,
                                   float minThumb) {
  if (viewport >= content || content <= 0.0f || rangeEnd - rangeStart <= 0.0f) {
    return {};
  }
  const float bar = std::max(1.0f, viewport);
  const float least = std::max(1.0f, minThumb);
  const float length = std::max(bar * bar / content, least) / bar;
  return {length, (offset - rangeStart) / (rangeEnd - rangeStart) * (1.0f - length)};
}

}  // namespace fyrne::gui::detail
