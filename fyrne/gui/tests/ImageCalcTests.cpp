/*
 * Checks the arithmetic that places an image in a box and the arithmetic that sizes an image under
 * layout constraints. The functions need no fixture: each table row passes its inputs straight in
 * and compares every component of the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "fyrne/gui/ImageCalc.h"

namespace fyrne::gui::detail {
namespace {

using V = gfx::Vector2<float>;

// A percentage applies to the free space, box minus content: 50% of 200 - 50 puts the icon at x =
// 75.
constexpr Length kCentre{50.0f, Length::Unit::kPercentage};

TEST(ImageCalcTest, FitPlacesContentInTheBox) {
  struct Case {
    std::string name;
    ObjectFit fit;
    Length x;
    Length y;
    V box;
    V content;
    ImageFitResult expected;
  };
  const V box{200.0f, 100.0f};
  const V icon{50.0f, 50.0f};
  // For the icon the side ratios are 200/50 = 4 and 100/50 = 2. Contain takes the smaller, giving
  // 100 by 100 at x = (200 - 100) / 2 = 50; cover takes the larger, giving 200 by 200 at y = (100
  // - 200) / 2 = -50. Scale down is contain limited to 1, so the 300-point image shrinks by 1/3
  // and the icon stays. Empty content has no ratio and gives zeros with scale 1, ignoring even a
  // position in points.
  const Case cases[] = {
      {"fill", ObjectFit::kFill, kCentre, kCentre, box, icon, {{0, 0}, {200, 100}, {4, 2}}},
      {"contain", ObjectFit::kContain, kCentre, kCentre, box, icon, {{50, 0}, {100, 100}, {2, 2}}},
      {"cover", ObjectFit::kCover, kCentre, kCentre, box, icon, {{0, -50}, {200, 200}, {4, 4}}},
      {"none", ObjectFit::kNone, kCentre, kCentre, box, icon, {{75, 25}, {50, 50}, {1, 1}}},
      {"scale down", ObjectFit::kScaleDown, kCentre, kCentre, box, icon, {{75, 25}, {50, 50}, {1, 1}}},
      {"unknown fit as none", static_cast<ObjectFit>(9), kCentre, kCentre, box, icon, {{75, 25}, {50, 50}, {1, 1}}},
      {"large none", ObjectFit::kNone, kCentre, kCentre, box, {300, 300}, {{-50, -100}, {300, 300}, {1, 1}}},
      {"large scale down", ObjectFit::kScaleDown, kCentre, kCentre, box, {300, 300},
       {{50, 0}, {100, 100}, {1.0f / 3.0f, 1.0f / 3.0f}}},
      {"points with fill", ObjectFit::kFill, {10, Length::Unit::kPoints}, kCentre, box, icon, {{10, 0}, {200, 100}, {4, 2}}},
      {"auto as percent", ObjectFit::kNone, {100, Length::Unit::kAuto}, {0, Length::Unit::kAuto}, box, icon,
       {{150, 0}, {50, 50}, {1, 1}}},
      {"empty content", ObjectFit::kCover, {10, Length::Unit::kPoints}, kCentre, box, {0, 0}, {{0, 0}, {0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageFitResult r = calcImageFit(c.fit, c.x, c.y, c.box, c.content);
    EXPECT_FLOAT_EQ(r.position.x, c.expected.position.x);
    EXPECT_FLOAT_EQ(r.position.y, c.expected.position.y);
    EXPECT_FLOAT_EQ(r.size.x, c.expected.size.x);
    EXPECT_FLOAT_EQ(r.size.y, c.expected.size.y);
    EXPECT_FLOAT_EQ(r.scale.x, c.expected.scale.x);
    EXPECT_FLOAT_EQ(r.scale.y, c.expected.scale.y);
  }
}

TEST(ImageCalcTest, SizeUnderConstraintsAndItsRounding) {
  struct Case {
    V natural;
    std::optional<float> width;
    // Without this flag the width beside it changes nothing: a limit of 30 leaves the 100 by 50
    // image as it is.
    bool widthExact;
    std::optional<float> height;
    bool heightExact;
    V size;      // calcImageSize
    V measured;  // measureImage
  };
  const V n{100, 50};
  // One exact side scales the other by the ratio, but never above its natural size: width 50 gives
  // height 25, while width 200 keeps height 50 instead of 100. Two exact sides ignore the ratio.
  const Case cases[] = {
      {n, std::nullopt, false, std::nullopt, false, {100, 50}, {100, 50}},
      {n, 30.0f, false, 30.0f, false, {100, 50}, {100, 50}},
      {n, 50.0f, true, std::nullopt, false, {50, 25}, {50, 25}},
      {n, 200.0f, true, std::nullopt, false, {200, 50}, {200, 50}},
      {n, std::nullopt, false, 25.0f, true, {50, 25}, {50, 25}},
      {n, std::nullopt, false, 100.0f, true, {100, 100}, {100, 100}},
      {n, 40.0f, true, 40.0f, true, {40, 40}, {40, 40}},
      {{0.5f, 10}, std::nullopt, false, std::nullopt, false, {0.5f, 10}, {1, 10}},
      {{0, 0}, std::nullopt, false, std::nullopt, false, {0, 0}, {0, 0}},
      {{50.5f, 50.49f}, std::nullopt, false, std::nullopt, false, {50.5f, 50.49f}, {51, 50}},
      {{0.5f, 0.5f}, -0.5f, true, std::nullopt, false, {-0.5f, 0.5f}, {-1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.width) + " x " + ::testing::PrintToString(c.height) + " of " +
                 std::to_string(c.natural.x));
    const V size = calcImageSize(c.natural, c.width, c.widthExact, c.height, c.heightExact);
    EXPECT_FLOAT_EQ(size.x, c.size.x);
    EXPECT_FLOAT_EQ(size.y, c.size.y);
    // Same inputs, then rounded to whole points with halves going away from zero: 50.5 becomes 51,
    // 50.49 becomes 50 and -0.5 becomes -1. Whole numbers allow the exact comparison.
    const V measured = measureImage(c.natural, c.width, c.widthExact, c.height, c.heightExact);
    EXPECT_EQ(measured.x, c.measured.x);
    EXPECT_EQ(measured.y, c.measured.y);
  }
}

}  // namespace
}  // namespace fyrne::gui::detail
