#pragma once

#include <cstdint>

namespace fyrne::gfx {

// Where a mesh landed in a mesh buffer: byte offsets of its vertices and indices, and how many
// indices it has. Indices are relative to the mesh's first vertex.
struct BufferRange {
  std::uint32_t vertexOffset = 0;
  std::uint32_t indexOffset = 0;
  std::uint32_t indexCount = 0;

  friend bool operator==(const BufferRange&, const BufferRange&) = default;
};

}  // namespace fyrne::gfx
