#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/ThumbGeometry.h"

namespace fyrne::gui {
namespace {

struct ThumbCase {
  std::string name;
  float viewport;
  float content;
  float rangeStart;
  float rangeEnd;
  float offset;
  float minThumb;
  float length;
  float position;
};

// The thumb's share of its bar and where it starts, from the viewport, the content and the
// offset within its range.
TEST(ThumbGeometryTest, LengthAndPositionFollowTheViewportAndOffset) {
  const std::vector<ThumbCase> cases{
      {"at the start", 200, 800, 0, 600, 0, 16, 0.25f, 0},
      {"half way", 200, 800, 0, 600, 300, 16, 0.25f, 0.375f},
      {"at the end", 200, 800, 0, 600, 600, 16, 0.25f, 0.75f},
      {"long content keeps the minimum", 200, 100000, 0, 600, 0, 16, 0.08f, 0},
      {"long content at the end", 200, 100000, 0, 600, 600, 16, 0.08f, 0.92f},
      {"a range not starting at 0", 200, 800, 100, 700, 400, 16, 0.25f, 0.375f},
      // A viewport and a minimum below one point count as one point.
      {"half a point of viewport", 0.5f, 800, 0, 600, 0, 0, 1, 0},
      {"content fits", 800, 800, 0, 600, 300, 16, 0, 0},
      {"no content", -5, 0, 0, 600, 300, 16, 0, 0},
      {"an empty range", 200, 800, 100, 100, 100, 16, 0, 0},
  };
  for (const ThumbCase& c : cases) {
    SCOPED_TRACE(c.name);
    const detail::ThumbGeometry thumb =
        detail::thumbGeometry(c.viewport, c.content, c.rangeStart, c.rangeEnd, c.offset, c.minThumb);
    EXPECT_FLOAT_EQ(thumb.length, c.length);
    EXPECT_FLOAT_EQ(thumb.position, c.position);
  }
}

}  // namespace
}  // namespace fyrne::gui
