#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vertex.h"

namespace fyrne::gfx {

// The geometry of an element with per-corner radii and per-side borders: radii made to fit the
// element, the outer quad, the outline of the area inside the borders with tessellated round
// corners, and a triangle fan that fills that area. Corners are ordered top left, top right,
// bottom right, bottom left; sides left, top, right, bottom. Coordinates have y downwards.
struct RoundedRectGeometry {
  using MeshVertex = Vertex<Vector2<float>, Vector2<float>, Color4<unsigned char>>;

  // (0, 0), (w, 0), (w, h), (0, h); only the positions are written. The texture coordinates
  // run from (0, 0) to (1, 1) over the box (the rounded-rectangle filter measures its corners
  // with them) and the colours are opaque white.
  std::array<MeshVertex, 4> quad{{
      {{0, 0}, {0, 0}, {255, 255, 255, 255}},
      {{0, 0}, {1, 0}, {255, 255, 255, 255}},
      {{0, 0}, {1, 1}, {255, 255, 255, 255}},
      {{0, 0}, {0, 1}, {255, 255, 255, 255}},
  }};
  // The boundary inside the borders, clockwise on screen, starting at the top-left corner.
  std::vector<Vector2<float>> outline;
  // Fan triangles from the centre to each outline edge, three vertices each (not shared); the
  // vertices of a triangle are coloured (255, 0, 0, 0), (0, 255, 0, 0), (0, 0, 255, 0).
  std::vector<MeshVertex> vertices;
  // 0, 1, 2, ... one per vertex.
  std::vector<std::uint32_t> indices;
  bool hasBorder = false;
  Vector2<float> size;
  // The outer radii after fitting: top left, top right, bottom right, bottom left.
  std::array<float, 4> cornerRadii{};
  // Left, top, right, bottom; each at least 0.
  std::array<float, 4> borderWidths{};

  // Replaces every member. Negative border widths become 0, also in the caller's array. When
  // the borders leave no room inside, only quad, hasBorder, size, cornerRadii and
  // borderWidths are set.
  void build(Vector2<float> elementSize, const std::array<float, 4>& radii, std::array<float, 4>& widths);
};

}  // namespace fyrne::gfx
