#include "fyrne/gfx/RoundedRectGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace fyrne::gfx {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr std::size_t kTopLeft = 0;
constexpr std::size_t kTopRight = 1;
constexpr std::size_t kBottomRight = 2;
constexpr std::size_t kBottomLeft = 3;

// The box that holds one corner's arc.
struct CornerBox {
  float x = 0;
  float y = 0;
  float rx = 0;
  float ry = 0;
};
using CornerBoxes = std::array<CornerBox, 4>;

// Two neighbouring radii along one side that add up to more than the side's length are both
// scaled by length / (r1 + r2). `start` and `extent` select x and rx, or y and ry; the far box
// keeps its far edge.
void fitSide(CornerBox& nearBox, CornerBox& farBox, float CornerBox::*start, float CornerBox::*extent) {
  const float sum = nearBox.*extent + farBox.*extent;
  if (!(farBox.*start < nearBox.*start + nearBox.*extent) || !(sum > 0)) {
    return;
  }
  const float end = farBox.*start + farBox.*extent;
  const float factor = (end - nearBox.*start) / sum;
  nearBox.*extent *= factor;
  farBox.*extent *= factor;
  farBox.*start = end - farBox.*extent;
}

// Makes each box square with the smaller radius, keeping its outer corner in place.
void makeRound(CornerBoxes& boxes) {
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    CornerBox& box = boxes[k];
    const float r = std::min(box.rx, box.ry);
    if (k == kTopRight || k == kBottomRight) {
      box.x += box.rx - r;
    }
    if (k == kBottomRight || k == kBottomLeft) {
      box.y += box.ry - r;
    }
    box.rx = r;
    box.ry = r;
  }
}

// The edge of the area inside the borders, derived from the outer boxes.
CornerBoxes innerBoxes(const CornerBoxes& outer, Vector2<float> size, const std::array<float, 4>& widths) {
  const float left = widths[0];
  const float top = widths[1];
  const float right = size.x - widths[2];
  const float bottom = size.y - widths[3];
  const CornerBox& tl = outer[kTopLeft];
  const CornerBox& tr = outer[kTopRight];
  const CornerBox& br = outer[kBottomRight];
  const CornerBox& bl = outer[kBottomLeft];
  CornerBoxes inner{{
      {left, top, tl.x + tl.rx - left, tl.y + tl.ry - top},
      {std::min(tr.x, right), top, right - tr.x, tr.y + tr.ry - top},
      {std::min(br.x, right), std::min(br.y, bottom), right - br.x, bottom - br.y},
      {left, std::min(bl.y, bottom), bl.x + bl.rx - left, bottom - bl.y},
  }};
  for (CornerBox& box : inner) {
    box.rx = std::max(box.rx, 0.0f);
    box.ry = std::max(box.ry, 0.0f);
  }
  makeRound(inner);
  return inner;
}

// The points of corner k from the end of the previous side to the start of the next: the
// box's outer corner alone for a radius below 0.5, else an arc of n segments whose chords stay
// within 0.5 units of the circle.
void appendCorner(std::vector<Vector2<float>>& outline, const CornerBox& box, std::size_t k) {
  const float r = box.rx;
  const std::array<Vector2<float>, 4> points{{
      {box.x, box.y},
      {box.x + r, box.y},
      {box.x + r, box.y + box.ry},
      {box.x, box.y + box.ry},
  }};
  if (r < 0.5f) {
    outline.push_back(points[k]);
    return;
  }
  int segments = 1;
  if (r != 0.5f) {
    const float maxStep = std::max(0.001f, 2.0f * std::acos(1.0f - 0.5f / r));
    segments = static_cast<int>(std::clamp(std::ceil(kHalfPi / maxStep), 1.0f, 32.0f));
  }
  const Vector2<float> centre = points[(k + 2) % 4];
  outline.push_back(points[(k + 3) % 4]);
  const float step = kHalfPi / static_cast<float>(segments);
  for (int i = 1; i < segments; ++i) {
    const float angle = static_cast<float>(k) * kHalfPi + static_cast<float>(i) * step;
    outline.push_back({centre.x - r * std::cos(angle), centre.y - r * std::sin(angle)});
  }
  outline.push_back(points[(k + 1) % 4]);
}

}  // namespace

void RoundedRectGeometry::build(Vector2<float> elementSize, const std::array<float, 4>& radii,
                                std::array<float, 4>& widths) {
  outline.clear();
  vertices.clear();
  indices.clear();

  for (float& width : widths) {
    width = std::max(width, 0.0f);
  }
  const float w = elementSize.x;
  const float h = elementSize.y;
  const float bl = widths[0];
  const float bt = widths[1];
  const float br = widths[2];
  const float bb = widths[3];

  // Each radius leaves room for the borders on the opposite sides.
  std::array<float, 4> fitted{
      std::min({radii[0], h - bb, w - br}),
      std::min({radii[1], h - bb, w - bl}),
      std::min({radii[2], h - bt, w - bl}),
      std::min({radii[3], h - bt, w - br}),
  };
  for (float& r : fitted) {
    if (r < 0.01f) {
      r = 0;
    }
  }

  CornerBoxes boxes{{
      {0, 0, fitted[0], fitted[0]},
      {w - fitted[1], 0, fitted[1], fitted[1]},
      {w - fitted[2], h - fitted[2], fitted[2], fitted[2]},
      {0, h - fitted[3], fitted[3], fitted[3]},
  }};
  fitSide(boxes[kTopLeft], boxes[kBottomLeft], &CornerBox::y, &CornerBox::ry);
  fitSide(boxes[kTopRight], boxes[kBottomRight], &CornerBox::y, &CornerBox::ry);
  fitSide(boxes[kTopLeft], boxes[kTopRight], &CornerBox::x, &CornerBox::rx);
  fitSide(boxes[kBottomLeft], boxes[kBottomRight], &CornerBox::x, &CornerBox::rx);
  makeRound(boxes);

  // The rounded-rectangle filter reads its place in the element from the texture coordinate:
  // (0, 0) at the top left to (1, 1) at the bottom right.
  quad[0] = {{0, 0}, {0, 0}, {}};
  quad[1] = {{w, 0}, {1, 0}, {}};
  quad[2] = {{w, h}, {1, 1}, {}};
  quad[3] = {{0, h}, {0, 1}, {}};
  hasBorder = bl != 0 || bt != 0 || br != 0 || bb != 0;
  borderWidths = widths;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    cornerRadii[k] = boxes[k].rx;
  }
  size = elementSize;

  if (w <= bl + br || h <= bt + bb) {
    return;  // the borders cover the whole element
  }

  const CornerBoxes inner = hasBorder ? innerBoxes(boxes, elementSize, widths) : boxes;
  for (std::size_t k = 0; k < inner.size(); ++k) {
    appendCorner(outline, inner[k], k);
  }

  const CornerBox& first = inner[kTopLeft];
  const CornerBox& last = inner[kBottomRight];
  const Vector2<float> apex{(first.x + last.x + last.rx) / 2, (first.y + last.y + last.ry) / 2};
  const std::array<Color4<unsigned char>, 3> colors{{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
  vertices.reserve(outline.size() * 3);
  indices.reserve(outline.size() * 3);
  Vector2<float> previous = outline.back();
  for (const Vector2<float>& point : outline) {
    for (const auto& [position, color] : {std::pair{apex, colors[0]}, std::pair{previous, colors[1]},
                                          std::pair{point, colors[2]}}) {
      indices.push_back(static_cast<std::uint32_t>(vertices.size()));
      vertices.push_back({position, {0, 0}, color});
    }
    previous = point;
  }
}

}  // namespace fyrne::gfx
