#pragma once

#include <cstddef>
#include <cstdint>

namespace fyrne::gfx {

// A borrowed mesh: vertices of one layout and 32-bit indices into them. The caller keeps the
// data alive for the call it hands the view to; draw calls copy it.
template <typename V, typename I>
struct MeshDataRef {
  using VertexType = V;
  using IndexType = I;

  const V* vertices = nullptr;
  std::uint64_t vertexCount = 0;
  const I* indices = nullptr;
  std::uint64_t indexCount = 0;
};

}  // namespace fyrne::gfx
