#include "fyrne/gfx/RenderContext.h"

#include <cmath>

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

void RenderContext::scale(Vector2<float> factors) {
  Matrix4 m = Matrix4::identity();
  m.elements[0] = factors.x;
  m.elements[5] = factors.y;
  transform(m);
}

}  // namespace fyrne::gfx
