#include "fyrne/gfx/Matrix4.h"

#include <gtest/gtest.h>

#include <array>

#include "support/Matrices.h"

namespace fyrne::gfx {
namespace {

using testing::scaling;
using testing::transformPoint;
using testing::translation;

// The matrix multiplied from the left acts first: translate by (5, 0), then scale by 2.
TEST(Matrix4Test, MultiplyLeftAppliesTheOtherMatrixFirst) {
  const Matrix4 combined = scaling(2, 2).multiplyLeft(translation(5, 0));
  EXPECT_EQ(transformPoint(combined, 1, 0), (Vector2<float>{12, 0}));
  // The other order scales first.
  EXPECT_EQ(transformPoint(translation(5, 0).multiplyLeft(scaling(2, 2)), 1, 0), (Vector2<float>{7, 0}));

  Matrix4 arbitrary;
  for (int i = 0; i < 16; ++i) {
    arbitrary.elements[i] = static_cast<float>(i * 3 - 7);
  }
  EXPECT_EQ(arbitrary.multiplyLeft(Matrix4::identity()), arbitrary);
  EXPECT_EQ(Matrix4::identity().multiplyLeft(arbitrary), arbitrary);
}

// Row i, column j of m x this is the sum over k of m[i][k] * this[k][j].
TEST(Matrix4Test, ProductFollowsRowTimesColumn) {
  Matrix4 a;
  Matrix4 b;
  for (int i = 0; i < 16; ++i) {
    a.elements[i] = static_cast<float>(i + 1);
    b.elements[i] = static_cast<float>(16 - i);
  }
  const Matrix4 product = b.multiplyLeft(a);  // a x b
  // Row 0 of a is (1, 2, 3, 4); column 0 of b is (16, 12, 8, 4); column 3 is (13, 9, 5, 1).
  EXPECT_EQ(product.elements[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
  EXPECT_EQ(product.elements[3], 1 * 13 + 2 * 9 + 3 * 5 + 4 * 1);
  // Row 3 of a is (13, 14, 15, 16).
  EXPECT_EQ(product.elements[12], 13 * 16 + 14 * 12 + 15 * 8 + 16 * 4);
}

}  // namespace
}  // namespace fyrne::gfx
