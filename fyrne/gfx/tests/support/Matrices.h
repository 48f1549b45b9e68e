#pragma once

#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx::testing {

inline Matrix4 translation(float x, float y) {
  Matrix4 m = Matrix4::identity();
  m.elements[12] = x;
  m.elements[13] = y;
  return m;
}

inline Matrix4 scaling(float x, float y) {
  Matrix4 m = Matrix4::identity();
  m.elements[0] = x;
  m.elements[5] = y;
  return m;
}

// The row vector (x, y, 0, 1) times m, as x and y.
inline Vector2<float> transformPoint(const Matrix4& m, float x, float y) {
  const auto& e = m.elements;
  return {x * e[0] + y * e[4] + e[12], x * e[1] + y * e[5] + e[13]};
}

}  // namespace fyrne::gfx::testing
