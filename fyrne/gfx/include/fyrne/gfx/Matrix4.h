#pragma once

#include <array>

namespace fyrne::gfx {

// A 4 x 4 float matrix, row-major, applied to row vectors (a point is multiplied from the left, the translation
// sits in elements 12 and 13). In a product A x B, A acts first. Matrix3 is column-major, for column vectors.
struct Matrix4 {
  // Element (row, column) is elements[row * 4 + column]. Zero unless set.
  std::array<float, 16> elements{};

  static constexpr Matrix4 identity() noexcept {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  }

  // m x this: the transform that applies m first, then this matrix.
  Matrix4 multiplyLeft(const Matrix4& m) const noexcept;

  // a x b: a acts first, then b (row i of the result is row i of a times b).
  friend Matrix4 operator*(const Matrix4& a, const Matrix4& b) noexcept { return b.multiplyLeft(a); }

  friend bool operator==(const Matrix4&, const Matrix4&) = default;
};

}  // namespace fyrne::gfx
