#include "fyrne/gfx/RoundedRectGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace fyrne::gfx {
namespace {

using Radii = std::array<float, 4>;
using Widths = std::array<float, 4>;

// Twice the signed area of the polygon; positive for clockwise on screen (y down).
float doubleSignedArea(const std::vector<Vector2<float>>& points) {
  float sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vector2<float>& p = points[i];
    const Vector2<float>& q = points[(i + 1) % points.size()];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

// What every built geometry must satisfy: the quad spans the element with texture coordinates
// from (0, 0) to (1, 1), the outline turns
// clockwise, and the fan has one triangle per outline point from the apex to the edge ending at
// that point, with the fixed vertex colours and running indices.
void expectConsistent(const RoundedRectGeometry& g, Vector2<float> apex) {
  EXPECT_EQ(g.quad[0].position, (Vector2<float>{0, 0}));
  EXPECT_EQ(g.quad[1].position, (Vector2<float>{g.size.x, 0}));
  EXPECT_EQ(g.quad[2].position, (Vector2<float>{g.size.x, g.size.y}));
  EXPECT_EQ(g.quad[3].position, (Vector2<float>{0, g.size.y}));
  // Without these the filter sees every pixel at the corner and fills at half coverage.
  EXPECT_EQ(g.quad[0].texCoord, (Vector2<float>{0, 0}));
  EXPECT_EQ(g.quad[1].texCoord, (Vector2<float>{1, 0}));
  EXPECT_EQ(g.quad[2].texCoord, (Vector2<float>{1, 1}));
  EXPECT_EQ(g.quad[3].texCoord, (Vector2<float>{0, 1}));
  if (g.outline.empty()) {
    EXPECT_TRUE(g.vertices.empty());
    EXPECT_TRUE(g.indices.empty());
    return;
  }
  EXPECT_GT(doubleSignedArea(g.outline), 0);
  ASSERT_EQ(g.vertices.size(), g.outline.size() * 3);
  ASSERT_EQ(g.indices.size(), g.vertices.size());
  const std::array<Color4<unsigned char>, 3> colors{{{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
  for (std::size_t t = 0; t < g.outline.size(); ++t) {
    const std::size_t previous = (t + g.outline.size() - 1) % g.outline.size();
    const Vector2<float> expected[3] = {apex, g.outline[previous], g.outline[t]};
    for (std::size_t v = 0; v < 3; ++v) {
      const auto& vertex = g.vertices[t * 3 + v];
      EXPECT_EQ(vertex.position, expected[v]) << "triangle " << t << " vertex " << v;
      EXPECT_EQ(vertex.texCoord, (Vector2<float>{0, 0}));
      EXPECT_EQ(vertex.color, colors[v]);
      EXPECT_EQ(g.indices[t * 3 + v], static_cast<std::uint32_t>(t * 3 + v));
    }
  }
}

TEST(RoundedRectGeometryTest, Cases) {
  struct Case {
    const char* trace;
    Vector2<float> size;
    Radii radii;
    Widths widths;
    Radii cornerRadii;
    Widths widthsAfter;
    std::size_t outlinePoints;
    Vector2<float> apex;
    // One outline point by its index: the first point of the top-right corner.
    std::optional<std::pair<std::size_t, Vector2<float>>> point = std::nullopt;
  };
  const Case cases[] = {
      // The 40-long sides scale their radii to 20 each; rounding keeps every corner at 20, and
      // the top-right box starts at (80, 0).
      {"overlapping radii", {100, 40}, {30, 30, 30, 30}, {0, 0, 0, 0}, {20, 20, 20, 20}, {0, 0, 0, 0}, 4 * 5,
       {50, 20}, std::pair{5, Vector2<float>{80, 0}}},
      {"radii below half a unit", {100, 40}, {0.3f, 0.3f, 0.3f, 0.3f}, {0, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 0.3f},
       {0, 0, 0, 0}, 4, {50, 20}, std::pair{1, Vector2<float>{100, 0}}},
      {"radius 10: three segments", {100, 40}, {10, 10, 10, 10}, {0, 0, 0, 0}, {10, 10, 10, 10}, {0, 0, 0, 0},
       4 * 4, {50, 20}},
      {"radius 10000: 32 segments", {20000, 20000}, {10000, 10000, 10000, 10000}, {0, 0, 0, 0},
       {10000, 10000, 10000, 10000}, {0, 0, 0, 0}, 4 * 33, {10000, 10000}},
      {"radius 0.5: one segment", {10, 10}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f},
       {0, 0, 0, 0}, 8, {5, 5}},
      {"radius below 0.01 is none", {10, 10}, {0.005f, 0, -3, 0.005f}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
       4, {5, 5}},
      {"negative widths become 0", {100, 50}, {0, 0, 0, 0}, {-1, -2, 0, -0.5f}, {0, 0, 0, 0}, {0, 0, 0, 0}, 4,
       {50, 25}},
      {"borders filling the width", {100, 50}, {5, 5, 5, 5}, {60, 0, 40, 0}, {5, 5, 5, 5}, {60, 0, 40, 0}, 0,
       {0, 0}},
      {"borders filling the height", {100, 50}, {0, 0, 0, 0}, {0, 30, 0, 25}, {0, 0, 0, 0}, {0, 30, 0, 25}, 0,
       {0, 0}},
      {"even borders", {100, 50}, {0, 0, 0, 0}, {2, 2, 2, 2}, {0, 0, 0, 0}, {2, 2, 2, 2}, 4, {50, 25},
       std::pair{1, Vector2<float>{98, 2}}},
      {"uneven borders move the apex", {100, 50}, {0, 0, 0, 0}, {10, 0, 0, 20}, {0, 0, 0, 0}, {10, 0, 0, 20}, 4,
       {55, 15}},
      // Each radius leaves room for the borders opposite: 100 - 70 for the top corners. The
      // bottom arcs lie within the bottom border, so the inner edge has square bottom corners.
      {"radii limited by borders", {100, 100}, {50, 50, 50, 50}, {0, 5, 0, 70}, {30, 30, 50, 50}, {0, 5, 0, 70},
       5 + 5 + 1 + 1, {50, 17.5f}, std::pair{5, Vector2<float>{75, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    RoundedRectGeometry g;
    g.outline.push_back({-1, -1});  // left over from an earlier build
    Widths widths = c.widths;
    g.build(c.size, c.radii, widths);
    EXPECT_EQ(widths, c.widthsAfter);
    EXPECT_EQ(g.borderWidths, c.widthsAfter);
    EXPECT_EQ(g.cornerRadii, c.cornerRadii);
    EXPECT_EQ(g.size, c.size);
    EXPECT_EQ(g.hasBorder, c.widthsAfter != Widths{});
    EXPECT_EQ(g.outline.size(), c.outlinePoints);
    if (c.point && c.point->first < g.outline.size()) {
      EXPECT_EQ(g.outline[c.point->first], c.point->second);
    }
    expectConsistent(g, c.apex);
  }
}

// A round corner runs from the end of the previous side to the start of the next, every point
// on the circle around the box's inner corner.
TEST(RoundedRectGeometryTest, CornerPointsLieOnTheArc) {
  RoundedRectGeometry g;
  Widths widths{};
  g.build({100, 40}, {10, 10, 10, 10}, widths);
  ASSERT_EQ(g.outline.size(), 16u);
  const Vector2<float> centres[4] = {{10, 10}, {90, 10}, {90, 30}, {10, 30}};
  const Vector2<float> ends[4][2] = {{{0, 10}, {10, 0}}, {{90, 0}, {100, 10}}, {{100, 30}, {90, 40}},
                                     {{10, 40}, {0, 30}}};
  for (std::size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g.outline[k * 4], ends[k][0]);
    EXPECT_EQ(g.outline[k * 4 + 3], ends[k][1]);
    for (std::size_t i = 0; i < 4; ++i) {
      const Vector2<float> p = g.outline[k * 4 + i];
      const float dx = p.x - centres[k].x;
      const float dy = p.y - centres[k].y;
      EXPECT_NEAR(dx * dx + dy * dy, 100.0f, 1e-3f);
    }
  }
}

// Inside borders the inner corner radius shrinks by the border widths.
TEST(RoundedRectGeometryTest, InnerCornersFollowTheBorders) {
  RoundedRectGeometry g;
  Widths widths{4, 4, 4, 4};
  g.build({100, 40}, {10, 10, 10, 10}, widths);
  EXPECT_EQ(g.cornerRadii, (Radii{10, 10, 10, 10}));
  // Inner radius 6 gives ceil(1.5707964 / (2 acos(1 - 0.5 / 6))) = 2 segments: 3 points.
  ASSERT_EQ(g.outline.size(), 12u);
  EXPECT_EQ(g.outline[0], (Vector2<float>{4, 10}));
  EXPECT_EQ(g.outline[2], (Vector2<float>{10, 4}));
  EXPECT_EQ(g.outline[3], (Vector2<float>{90, 4}));
  EXPECT_EQ(g.outline[5], (Vector2<float>{96, 10}));
  expectConsistent(g, {50, 20});
}

}  // namespace
}  // namespace fyrne::gfx
