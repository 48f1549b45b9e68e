#include "fyrne/gfx/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace fyrne::gfx {

RenderContext::RenderContext() : m_lifetime(std::make_shared<char>()) {}

RenderContext::~RenderContext() = default;

void RenderContext::translate(Vector2<float> offset) {
  Matrix4 m = Matrix4::identity();
  m.elements[12] = offset.x;
  m.elements[13] = offset.y;
  transform(m);
}

void RenderContext::translateSnapped(Vector2<float> offset) {
  const double step = 1.0 / static_cast<double>(contentScale());
  // A content scale of 0 gives an infinite step, which snaps nothing usefully: leave the offset.
  if (step > 0 && std::isfinite(step)) {
    offset.x = static_cast<float>(std::round(offset.x / step) * step);
    offset.y = static_cast<float>(std::round(offset.y / step) * step);
  }
  translate(offset);
}

Result<Nothing> RenderContext::clipToBox(Rect<float> box) {
  const auto& e = currentTransform().elements;
  const double scale = contentScale();
  // Row vectors: x' = e0 x + e4 y + e12, y' = e1 x + e5 y + e13.
  const bool axisAligned = e[1] == 0 && e[4] == 0 && e[3] == 0 && e[7] == 0 && e[15] == 1 && e[0] > 0 && e[5] > 0;
  if (!axisAligned || !(scale > 0)) {
    Mesh2D shape;
    shape.addQuad({{box.xy.x, box.xy.y}, {0, 0}, {255, 255, 255, 255}},
                  {{box.xy.x + box.wh.x, box.xy.y + box.wh.y}, {1, 1}, {255, 255, 255, 255}});
    return pushStencilClip(shape, false);
  }
  // The pixels whose centres lie inside the box, as a stencil shape would let them through.
  const auto edge = [scale](double v) { return std::max(std::ceil(v * scale - 0.5), 0.0); };
  double left = edge(e[0] * box.xy.x + e[12]);
  double top = edge(e[5] * box.xy.y + e[13]);
  double right = edge(e[0] * (box.xy.x + box.wh.x) + e[12]);
  double bottom = edge(e[5] * (box.xy.y + box.wh.y) + e[13]);
  if (const std::optional<Rect<float>> current = clipRect()) {
    // The pixels of the clip in force, as its scissor is rendered: scaled and truncated.
    const double x = std::trunc(current->xy.x * scale);
    const double y = std::trunc(current->xy.y * scale);
    left = std::max(left, x);
    top = std::max(top, y);
    right = std::min(right, x + std::max(std::trunc(current->wh.x * scale), 0.0));
    bottom = std::min(bottom, y + std::max(std::trunc(current->wh.y * scale), 0.0));
  }
  if (right <= left || bottom <= top) {
    setClipRect({{static_cast<float>(left / scale), static_cast<float>(top / scale)}, {0, 0}});
    return {};
  }
  // In logical units, a little inside each pixel edge, so that scaling and truncating gives it.
  constexpr double kInside = 0.001;
  setClipRect({{static_cast<float>((left + kInside) / scale), static_cast<float>((top + kInside) / scale)},
               {static_cast<float>((right - left + kInside) / scale), static_cast<float>((bottom - top + kInside) / scale)}});
  return {};
}

void RenderContext::scale(Vector2<float> factors) {
  Matrix4 m = Matrix4::identity();
  m.elements[0] = factors.x;
  m.elements[5] = factors.y;
  transform(m);
}

}  // namespace fyrne::gfx
