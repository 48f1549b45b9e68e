#pragma once

#include <array>

namespace fyrne::gfx {

// A 2D affine transform as a 3 x 3 float matrix in homogeneous form, stored column by column and
// applied to column vectors: elements 0..2 are the first column, 3..5 the second, 6..8 the third
// (the translation sits in elements 6 and 7), and a point (x, y) maps to
// (e0·x + e3·y + e6, e1·x + e4·y + e7). Matrix4 is the other way round (row-major, row
// vectors): do not copy elements between the two.
struct Matrix3 {
  // Element (row, column) is elements[column * 3 + row]. Zero unless set.
  std::array<float, 9> elements{};

  // Two opposite corners {x0, y0, x1, y1}.
  using Corners = std::array<float, 4>;

  static constexpr Matrix3 identity() noexcept { return Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}; }

  // a · b: the transform that applies b first, then a.
  static Matrix3 multiply(const Matrix3& a, const Matrix3& b) noexcept;
  // The inverse: the transposed cofactor matrix over the determinant. A singular matrix is not
  // detected and gives infinities or NaNs.
  static Matrix3 inverted(const Matrix3& m) noexcept;
  // The axis-aligned bounding box {minX, minY, maxX, maxY} of the rectangle's four corners
  // mapped by m.
  static Corners mapRect(const Corners& rect, const Matrix3& m) noexcept;

  friend bool operator==(const Matrix3&, const Matrix3&) = default;
};

}  // namespace fyrne::gfx
