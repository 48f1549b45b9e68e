#pragma once

#include <cstdint>
#include <vector>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/MeshDataRef.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Vector3.h"
#include "fyrne/gfx/Vertex.h"

namespace fyrne::gfx {

// Triangles as a vertex list and 32-bit indices into it.
template <typename V>
struct Mesh {
  using VertexType = V;

  std::vector<V> vertices;
  std::vector<std::uint32_t> indices;

  // Appends the quad from top-left a to bottom-right b: the vertices a, (b.x, a.y), b,
  // (a.x, b.y), each corner taking its x texture coordinate from the vertex its x comes from and
  // the rest from the vertex its y comes from, and the triangles (n, n+1, n+2), (n, n+2, n+3).
  void addQuad(const V& a, const V& b) {
    const auto n = static_cast<std::uint32_t>(vertices.size());
    V topRight = a;
    topRight.position.x = b.position.x;
    topRight.texCoord.x = b.texCoord.x;
    V bottomLeft = b;
    bottomLeft.position.x = a.position.x;
    bottomLeft.texCoord.x = a.texCoord.x;
    vertices.insert(vertices.end(), {a, topRight, b, bottomLeft});
    indices.insert(indices.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
  }
  void clear() {
    vertices.clear();
    indices.clear();
  }

  // A view of the mesh for the draw calls.
  operator MeshDataRef<V, std::uint32_t>() const noexcept {
    return {vertices.data(), vertices.size(), indices.data(), indices.size()};
  }
};

// Position, texture coordinate and vertex colour.
using Mesh2D = Mesh<Vertex<Vector2<float>, Vector2<float>, Color4<unsigned char>>>;

// A glyph quad's vertex: position and texture coordinate with the atlas layer in z.
struct GlyphVertex {
  Vector2<float> position;
  Vector3<float> texCoord;
};
using GlyphMesh = Mesh<GlyphVertex>;

// Position with depth, texture coordinate and vertex colour (24 bytes).
using Mesh3D = Mesh<Vertex<Vector3<float>, Vector2<float>, Color4<unsigned char>>>;

// The borrowed forms of the three layouts, as the render context takes them.
using Mesh2DRef = MeshDataRef<Mesh2D::VertexType, std::uint32_t>;
using GlyphMeshRef = MeshDataRef<GlyphVertex, std::uint32_t>;
using Mesh3DRef = MeshDataRef<Mesh3D::VertexType, std::uint32_t>;

}  // namespace fyrne::gfx
