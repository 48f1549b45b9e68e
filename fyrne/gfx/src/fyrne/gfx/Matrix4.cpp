/*
 * Computes m x this with elements stored row by row, so for row vectors m acts first; neither
 * operand is changed.
 */
#include "fyrne/gfx/Matrix4.h"

namespace fyrne::gfx {

Matrix4 Matrix4::multiplyLeft(const Matrix4& m) const noexcept {
  Matrix4 result;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        sum += m.elements[i * 4 + k] * elements[k * 4 + j];
      }
      result.elements[i * 4 + j] = sum;
    }
  }
  return result;
}

}  // namespace fyrne::gfx
