#pragma once

#include <cstdint>
#include <vector>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/Vertex.h"

namespace fyrne::gfx {

// Triangles as a vertex list and 32-bit indices into it.
template <typename V>
struct Mesh {
  std::vector<V> vertices;
  std::vector<std::uint32_t> indices;
};

// Position, texture coordinate and vertex colour.
using Mesh2D = Mesh<Vertex<Vector2<float>, Vector2<float>, Color4<unsigned char>>>;

// A glyph quad's vertex: position and texture coordinate with the atlas layer in z.
struct GlyphVertex {
  Vector2<float> position;
  Vector3<float> texCoord;
};
using GlyphMesh = Mesh<GlyphVertex>;

}  // namespace fyrne::gfx
