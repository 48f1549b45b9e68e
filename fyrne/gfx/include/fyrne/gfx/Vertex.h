#pragma once

namespace fyrne::gfx {

// One vertex of a mesh: a position, a texture coordinate and a per-vertex colour. The 2D
// layout is Vertex<Vector2<float>, Vector2<float>, Color4<unsigned char>> (20 bytes, no gaps).
template <typename Position, typename TexCoord, typename Color>
struct Vertex {
  Position position;
  TexCoord texCoord;
  Color color;
};

}  // namespace fyrne::gfx
