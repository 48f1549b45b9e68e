#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Matrix3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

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

// ---- Matrix3: column by column, column vectors ----------------------------------------------

// A rotation by `degrees` about the origin followed by a move of (tx, ty).
Matrix3 rotationThenMove(float degrees, float tx, float ty) {
  const float radians = degrees * 0.017453292f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return Matrix3{{c, s, 0, -s, c, 0, tx, ty, 1}};
}

void expectNear(const Matrix3& actual, const Matrix3& expected) {
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(actual.elements[i], expected.elements[i], 1e-5) << "element " << i;
  }
}

TEST(Matrix3Test, MultiplyAppliesTheRightMatrixFirst) {
  const Matrix3 move{{1, 0, 0, 0, 1, 0, 5, 0, 1}};
  const Matrix3 scale{{2, 0, 0, 0, 2, 0, 0, 0, 1}};
  // Move first, then scale: (1, 0) goes to (12, 0); the other order gives (7, 0).
  EXPECT_EQ(Matrix3::mapRect({1, 0, 1, 0}, Matrix3::multiply(scale, move)), (Matrix3::Corners{12, 0, 12, 0}));
  EXPECT_EQ(Matrix3::mapRect({1, 0, 1, 0}, Matrix3::multiply(move, scale)), (Matrix3::Corners{7, 0, 7, 0}));
  Matrix3 arbitrary;
  for (int i = 0; i < 9; ++i) {
    arbitrary.elements[i] = static_cast<float>(i * 3 - 7);
  }
  EXPECT_EQ(Matrix3::multiply(arbitrary, Matrix3::identity()), arbitrary);
  EXPECT_EQ(Matrix3::multiply(Matrix3::identity(), arbitrary), arbitrary);
}

TEST(Matrix3Test, InvertedUndoesTheTransform) {
  EXPECT_EQ(Matrix3::inverted(Matrix3::identity()), Matrix3::identity());
  const Matrix3 cases[] = {
      rotationThenMove(30, 4, -7),
      Matrix3{{2, 0.5f, 0, -1, 3, 0, 10, 20, 1}},
      Matrix3{{1, 2, 3, 0, 1, 4, 5, 6, 0}},  // not affine, still invertible
  };
  for (const Matrix3& m : cases) {
    expectNear(Matrix3::multiply(m, Matrix3::inverted(m)), Matrix3::identity());
    expectNear(Matrix3::multiply(Matrix3::inverted(m), m), Matrix3::identity());
  }
  // A singular matrix is not detected.
  const Matrix3 singular = Matrix3::inverted(Matrix3{{1, 2, 0, 2, 4, 0, 0, 0, 1}});
  EXPECT_FALSE(std::isfinite(singular.elements[0]));
}

TEST(Matrix3Test, MapRectBoundsTheMappedCorners) {
  const Matrix3::Corners rotated = Matrix3::mapRect({0, 0, 10, 20}, rotationThenMove(90, 0, 0));
  EXPECT_NEAR(rotated[2] - rotated[0], 20, 1e-5);
  EXPECT_NEAR(rotated[3] - rotated[1], 10, 1e-5);
  EXPECT_NEAR(rotated[0], -20, 1e-5);
  EXPECT_NEAR(rotated[1], 0, 1e-5);
  // Opposite corners given in either order give the same box; the translation moves it.
  EXPECT_EQ(Matrix3::mapRect({10, 20, 0, 0}, rotationThenMove(0, 3, 4)), (Matrix3::Corners{3, 4, 13, 24}));
}

}  // namespace
}  // namespace fyrne::gfx
