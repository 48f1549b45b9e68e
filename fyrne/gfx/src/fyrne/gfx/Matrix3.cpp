/*
 * Multiplies, inverts and applies 3 x 3 matrices stored column by column, acting on column
 * vectors. In a product a x b, b therefore acts first.
 */
#include "fyrne/gfx/Matrix3.h"

#include <algorithm>

namespace fyrne::gfx {
namespace {

float at(const Matrix3& m, int row, int column) noexcept { return m.elements[column * 3 + row]; }

}  // namespace

Matrix3 Matrix3::multiply(const Matrix3& a, const Matrix3& b) noexcept {
  Matrix3 result;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) {
        sum += at(a, row, k) * at(b, k, column);
      }
      result.elements[column * 3 + row] = sum;
    }
  }
  return result;
}

Matrix3 Matrix3::inverted(const Matrix3& m) noexcept {
  const auto& e = m.elements;
  // Cofactors of the first row (row, column), which also give the determinant.
  const float c00 = e[4] * e[8] - e[7] * e[5];
  const float c01 = e[7] * e[2] - e[1] * e[8];
  const float c02 = e[1] * e[5] - e[4] * e[2];
  // The matrix must be invertible: a determinant of 0 makes this factor infinite, and the result
  // then holds infinities or NaN with no error reported.
  const float inverse = 1.0f / (e[0] * c00 + e[3] * c01 + e[6] * c02);
  Matrix3 result;
  auto& r = result.elements;
  // The inverse is the transposed cofactor matrix over the determinant, so the first row's
  // cofactors land in the first column.
  r[0] = c00 * inverse;
  r[1] = c01 * inverse;
  r[2] = c02 * inverse;
  r[3] = (e[6] * e[5] - e[3] * e[8]) * inverse;
  r[4] = (e[0] * e[8] - e[6] * e[2]) * inverse;
  r[5] = (e[3] * e[2] - e[0] * e[5]) * inverse;
  r[6] = (e[3] * e[7] - e[6] * e[4]) * inverse;
  r[7] = (e[6] * e[1] - e[0] * e[7]) * inverse;
  r[8] = (e[0] * e[4] - e[3] * e[1]) * inverse;
  return result;
}

// Maps all four corners and returns the box around them, as rotation can swap which corner is
// extreme. A quarter turn x' = -y, y' = x takes {0, 0, 2, 1} to {-1, 0, 0, 2}. Elements 2, 5 and 8
// are not read, so the matrix has to be affine.
Matrix3::Corners Matrix3::mapRect(const Corners& rect, const Matrix3& m) noexcept {
  const auto& e = m.elements;
  const float xs[4] = {rect[0], rect[2], rect[2], rect[0]};
  const float ys[4] = {rect[1], rect[1], rect[3], rect[3]};
  Corners box{};
  for (int i = 0; i < 4; ++i) {
    const float x = e[0] * xs[i] + e[3] * ys[i] + e[6];
    const float y = e[1] * xs[i] + e[4] * ys[i] + e[7];
    if (i == 0) {
      // Starting from the first corner keeps the origin out of a box that does not contain it.
      box = {x, y, x, y};
    } else {
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

}  // namespace fyrne::gfx
