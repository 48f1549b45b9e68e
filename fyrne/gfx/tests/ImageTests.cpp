/*
 * Checks images that own their pixels, the snapping of rectangles and offsets to a grid, and the
 * matrices a render context passes on. An image's `data` must point into its own `pixels` after a
 * resize, a copy or a move, so the tests compare addresses as well as contents. For the context, a
 * recording subclass keeps each matrix that reaches `transform`, which shows what the snapping and
 * scaling helpers computed.
 */
#include "fyrne/gfx/Image.h"

#include <gtest/gtest.h>

#include <vector>

#include "fyrne/gfx/DummyRenderContext.h"
#include "fyrne/gfx/Rect.h"
#include "support/Matrices.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx {
namespace {

TEST(ImageTest, ResizeClampsZeroesAndPointsAtTheBytes) {
  Image rgba;
  rgba.format = kPixelFormatRGBA8;
  rgba.resize({-5, 3});
  EXPECT_EQ(rgba.size, (Vector2<int>{0, 3}));
  EXPECT_TRUE(rgba.empty());

  // Content from an earlier size is not kept.
  rgba.resize({4, 4});
  std::fill(rgba.pixels.begin(), rgba.pixels.end(), std::uint8_t{7});
  rgba.resize({3, 2});
  // 3 x 2 pixels of 4 bytes make 24. Shrinking the vector alone would leave the sevens in place.
  EXPECT_EQ(rgba.pixels, std::vector<std::uint8_t>(24, 0));
  EXPECT_EQ(rgba.data, rgba.pixels.data());
  EXPECT_EQ(rgba.view().size, (Vector2<int>{3, 2}));

  Image gray;
  gray.format = kPixelFormatR8;
  gray.resize({5, 3});
  EXPECT_EQ(gray.pixels.size(), 15U);

  Image none;
  // Without a format there are no bytes to a pixel: the size is kept, yet the image counts as
  // empty.
  none.resize({10, 10});
  EXPECT_EQ(none.size, (Vector2<int>{10, 10}));
  EXPECT_TRUE(none.empty());
}

TEST(ImageTest, MoveAssignmentTakesTheBytes) {
  Image source;
  source.format = kPixelFormatR8;
  source.resize({2, 2});
  source.pixels[3] = 9;
  // Noted before the move: finding the same address in the target proves that the bytes were
  // handed over and not copied.
  const std::uint8_t* bytes = source.data;

  Image target;
  target.format = kPixelFormatRGBA8;
  target.resize({8, 8});
  target = std::move(source);
  EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(target.data, bytes);
  EXPECT_EQ(target.data, target.pixels.data());
  EXPECT_EQ(target.size, (Vector2<int>{2, 2}));
  EXPECT_EQ(target.format, kPixelFormatR8);
  EXPECT_EQ(target.pixels[3], 9);
}

TEST(ImageTest, CopiesOwnTheirPixels) {
  Image source;
  source.format = kPixelFormatR8;
  source.resize({2, 2});
  source.pixels[1] = 5;

  Image constructed(source);
  Image assigned;
  assigned = source;
  Image empty;
  Image fromEmpty(empty);
  EXPECT_EQ(fromEmpty.data, nullptr);
  // A pointer copied along with the other members would still lead to the source's bytes. Writing
  // through `data` therefore has to change the copy's `pixels` and leave the source at 5.
  for (Image* copy : {&constructed, &assigned}) {
    EXPECT_NE(copy->data, source.data);
    EXPECT_EQ(copy->data, copy->pixels.data());
    EXPECT_EQ(copy->size, source.size);
    EXPECT_EQ(copy->format, kPixelFormatR8);
    copy->data[1] = 6;
  }
  EXPECT_EQ(source.pixels[1], 5);
  EXPECT_EQ(constructed.pixels[1], 6);
}

// The statement runs in a child process whose stderr is matched against the text, so assertions
// are sent there first. The true count is 6,400,000,000 bytes; a buffer of the wrapped size would
// be too short for the image's later rows.
TEST(ImageDeathTest, ByteCountBeyond32BitsIsRefused) {
  Image image;
  image.format = kPixelFormatRGBA8;
  // 40000 x 40000 x 4 bytes wraps to a small number in 32 bits.
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        image.resize({40000, 40000});
      },
      "exceeds 32 bits");
}

TEST(RectSnapTest, EdgesSnapToTheStep) {
  const Rect<float> rect{{0.2f, 0.2f}, {1.1f, 1.1f}};
  EXPECT_EQ(rect.snapToGrid(0.5), (Rect<float>{{0, 0}, {1.5f, 1.5f}}));
  // A step of zero or less means no grid, so the rectangle comes back as it was and nothing is
  // divided by 0.
  EXPECT_EQ(rect.snapToGrid(0), rect);
  EXPECT_EQ(rect.snapToGrid(-1), rect);
}

// Records the transforms handed to it; the content scale is set by the test.
class RecordingContext final : public DummyRenderContext {
public:
  explicit RecordingContext(float scale) : m_scale(scale) {}

  float contentScale() const override { return m_scale; }
  // Gives the matrix back without combining it with earlier ones, so a record is just what the
  // caller built.
  Matrix4 transform(const Matrix4& m) override {
    transforms.push_back(m);
    return m;
  }

  std::vector<Matrix4> transforms;

private:
  float m_scale;
};

using testing::translation;

TEST(RenderContextTest, TranslateSnappedLandsOnDevicePixels) {
  struct Case {
    float scale;
    Vector2<float> offset;
    Vector2<float> expected;
  };
  // An offset is multiplied by the scale, rounded and divided again. At 1.25, 10.3 becomes 12.875,
  // then 13, then 10.4, and 5 becomes 6.25, then 6, then 4.8.
  const Case cases[] = {
      {2, {0.3f, 0.2f}, {0.5f, 0}},
      {1, {0.3f, 0.2f}, {0, 0}},
      {2, {-0.25f, 0.25f}, {-0.5f, 0.5f}},  // halves away from zero
      {1.25f, {10.3f, 5}, {10.4f, 4.8f}},
      {1.5f, {1.0f, -0.4f}, {2.0f / 1.5f, -2.0f / 3.0f}},
      {0, {0.3f, 0.2f}, {0.3f, 0.2f}},  // no grid: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " offset " << c.offset.x << "," << c.offset.y);
    RecordingContext context(c.scale);
    context.translateSnapped(c.offset);
    ASSERT_EQ(context.transforms.size(), 1U);
    EXPECT_EQ(context.transforms[0], translation(c.expected.x, c.expected.y));
  }
}

TEST(RenderContextTest, ScaleHandsTheDiagonalMatrix) {
  RecordingContext context(1);
  context.scale({2, 0.5f});
  Matrix4 expected = Matrix4::identity();
  // Elements 0 and 5 are the x and y places of the diagonal; z keeps its 1.
  expected.elements[0] = 2;
  expected.elements[5] = 0.5f;
  ASSERT_EQ(context.transforms.size(), 1U);
  EXPECT_EQ(context.transforms[0], expected);
}

}  // namespace
}  // namespace fyrne::gfx
