#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/gfx/DamageRegion.h"

namespace fyrne::gfx {
namespace {

DamageRegion regionOf(const std::vector<PixelRect>& rects) {
  DamageRegion region;
  for (const PixelRect& rect : rects) {
    region.add(rect);
  }
  return region;
}

std::vector<PixelRect> rectsOf(const DamageRegion& region) { return {region.rects().begin(), region.rects().end()}; }

TEST(DamageRegionTest, MergesRectanglesWhenTheirBoxCostsLittleMore) {
  struct Case {
    std::string name;
    std::vector<PixelRect> added;
    std::vector<PixelRect> kept;
  };
  // Two 10 x 10 squares 200 pixels apart: their box would hold 10 x 210 = 2,100 pixels, 1,900
  // more than the two, within the slack; 200 x 200 squares far apart stay two.
  const std::vector<Case> cases = {
      {"empty-rectangles-add-nothing", {{5, 5, 5, 9}, {3, 3, 2, 8}}, {}},
      {"neighbours-merge", {{0, 0, 10, 10}, {200, 0, 210, 10}}, {{0, 0, 210, 10}}},
      {"far-apart-large-ones-stay-two",
       {{0, 0, 200, 200}, {1000, 1000, 1200, 1200}},
       {{0, 0, 200, 200}, {1000, 1000, 1200, 1200}}},
      {"one-inside-another-adds-nothing", {{0, 0, 300, 300}, {10, 10, 20, 20}}, {{0, 0, 300, 300}}},
      {"one-around-another-takes-its-place", {{10, 10, 20, 20}, {0, 0, 300, 300}}, {{0, 0, 300, 300}}},
      // The third bridges the first two: its box with the first reaches the second.
      {"a-merge-that-comes-near-another-takes-it-too",
       {{0, 0, 200, 200}, {1000, 0, 1200, 200}, {190, 0, 1010, 200}},
       {{0, 0, 1200, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DamageRegion region = regionOf(c.added);
    EXPECT_EQ(rectsOf(region), c.kept);
    EXPECT_EQ(region.empty(), c.kept.empty());
    EXPECT_FALSE(region.isWhole());
  }
}

TEST(DamageRegionTest, KeepsAtMostEightRectanglesCoveringAllThatWasAdded) {
  // Nine squares of 200 pixels on a diagonal, 1,000 apart: the ninth merges with its nearest.
  DamageRegion region;
  std::vector<PixelRect> added;
  for (int i = 0; i < 9; ++i) {
    added.push_back({i * 1000, i * 1000, i * 1000 + 200, i * 1000 + 200});
    region.add(added.back());
  }
  ASSERT_EQ(region.rects().size(), DamageRegion::kMaxRects);
  for (const PixelRect& rect : added) {
    bool covered = false;
    for (const PixelRect& kept : region.rects()) {
      covered = covered || kept.contains(rect);
    }
    EXPECT_TRUE(covered) << rect.left;
  }
  EXPECT_TRUE(region.rects().back().contains({8000, 8000, 8200, 8200}));
  EXPECT_TRUE(region.rects().back().contains({7000, 7000, 7200, 7200}));
}

TEST(DamageRegionTest, WholeDamageHoldsEverythingAndClipsToTheTarget) {
  const PixelRect target{0, 0, 100, 50};
  DamageRegion region = regionOf({{10, 10, 20, 20}});
  EXPECT_EQ(region.area(target), 100);
  DamageRegion other;
  other.addWhole();
  region.add(other);
  EXPECT_TRUE(region.isWhole());
  EXPECT_TRUE(region.rects().empty());
  region.add(PixelRect{1, 1, 2, 2});
  EXPECT_TRUE(region.rects().empty());
  EXPECT_EQ(region.bounds(target), target);
  EXPECT_EQ(region.area(target), 5000);
  EXPECT_EQ(region.clippedTo(target), DamageRegion::whole());

  // Rectangles are cut to the target; those outside it go.
  const DamageRegion parts = regionOf({{-1000, -1000, -900, -900}, {90, 40, 300, 300}});
  const DamageRegion clipped = parts.clippedTo(target);
  EXPECT_EQ(rectsOf(clipped), (std::vector<PixelRect>{{90, 40, 100, 50}}));
  EXPECT_EQ(clipped.bounds(target), (PixelRect{90, 40, 100, 50}));
  EXPECT_TRUE(DamageRegion{}.clippedTo(target).empty());
}

}  // namespace
}  // namespace fyrne::gfx
