#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fyrne/Result.h"
#include "fyrne/gfx/BufferRange.h"

namespace fyrne::gfx::detail {

// The CPU side of a frame's mesh buffer: vertex and index bytes appended mesh after mesh. Both
// arrays start at InitialSize bytes and double as needed up to MaxSize. A fixed prefix (the
// immutable offsets) survives the reset that starts the next frame's writing.
template <typename MeshRef, std::uint32_t InitialSize, std::uint32_t MaxSize>
class BasicMeshBuffer {
public:
  using VertexType = typename MeshRef::VertexType;
  using IndexType = typename MeshRef::IndexType;
  static constexpr std::uint32_t kInitialSize = InitialSize;
  static constexpr std::uint32_t kMaxSize = MaxSize;
  // Arrays above this size shrink when a frame used less than half of them.
  static constexpr std::uint32_t kShrinkThreshold = 1048576;

  BasicMeshBuffer() : m_vertexBytes(InitialSize), m_indexBytes(InitialSize) {}
  BasicMeshBuffer(const BasicMeshBuffer&) = delete;
  BasicMeshBuffer& operator=(const BasicMeshBuffer&) = delete;
  virtual ~BasicMeshBuffer() = default;

  // Copies the mesh behind the written data. An array that cannot hold it within MaxSize fails
  // the call with "Mesh buffer exhausted" and nothing is written (an array grown before the
  // failure stays grown).
  Result<BufferRange> add(const MeshRef& mesh) {
    const unsigned long long vertexBytes = mesh.vertexCount * sizeof(VertexType);
    const unsigned long long indexBytes = mesh.indexCount * sizeof(IndexType);
    if (!reserve(m_vertexBytes, m_vbOffset + vertexBytes) || !reserve(m_indexBytes, m_idxOffset + indexBytes)) {
      return Error("Mesh buffer exhausted");
    }
    if (vertexBytes > 0) {
      std::memcpy(m_vertexBytes.data() + m_vbOffset, mesh.vertices, static_cast<std::size_t>(vertexBytes));
    }
    if (indexBytes > 0) {
      std::memcpy(m_indexBytes.data() + m_idxOffset, mesh.indices, static_cast<std::size_t>(indexBytes));
    }
    const BufferRange range{m_vbOffset, m_idxOffset, static_cast<std::uint32_t>(mesh.indexCount)};
    m_vbOffset += static_cast<std::uint32_t>(vertexBytes);
    m_idxOffset += static_cast<std::uint32_t>(indexBytes);
    return range;
  }

  // Makes everything written so far the fixed prefix.
  void makeWrittenImmutable() noexcept {
    m_immutableVbOffset = m_vbOffset;
    m_immutableIdxOffset = m_idxOffset;
  }
  // Halves each array that is larger than kShrinkThreshold and less than half used.
  void shrinkUnused() {
    shrink(m_vertexBytes, m_vbOffset);
    shrink(m_indexBytes, m_idxOffset);
  }
  // Starts the next frame's writing after the fixed prefix.
  void rewind() noexcept {
    m_vbOffset = m_immutableVbOffset;
    m_idxOffset = m_immutableIdxOffset;
  }

  std::uint32_t vertexOffset() const noexcept { return m_vbOffset; }
  std::uint32_t indexOffset() const noexcept { return m_idxOffset; }
  std::uint32_t immutableVertexOffset() const noexcept { return m_immutableVbOffset; }
  std::uint32_t immutableIndexOffset() const noexcept { return m_immutableIdxOffset; }
  std::uint32_t vertexCapacity() const noexcept { return static_cast<std::uint32_t>(m_vertexBytes.size()); }
  std::uint32_t indexCapacity() const noexcept { return static_cast<std::uint32_t>(m_indexBytes.size()); }
  const std::vector<std::uint8_t>& vertexBytes() const noexcept { return m_vertexBytes; }
  const std::vector<std::uint8_t>& indexBytes() const noexcept { return m_indexBytes; }

protected:
  std::uint32_t m_vbOffset = 0;
  std::uint32_t m_idxOffset = 0;
  std::uint32_t m_immutableVbOffset = 0;
  std::uint32_t m_immutableIdxOffset = 0;
  std::vector<std::uint8_t> m_vertexBytes;
  std::vector<std::uint8_t> m_indexBytes;

private:
  static void shrink(std::vector<std::uint8_t>& bytes, std::uint32_t used) {
    if (bytes.size() > kShrinkThreshold && used < bytes.size() / 2) {
      bytes.resize(bytes.size() / 2);
      bytes.shrink_to_fit();
    }
  }
  // Doubles the array until it holds `needed` bytes; false above MaxSize.
  static bool reserve(std::vector<std::uint8_t>& bytes, unsigned long long needed) {
    if (needed <= bytes.size()) {
      return true;
    }
    if (needed > MaxSize) {
      return false;
    }
    unsigned long long size = bytes.size();
    while (size < needed) {
      size *= 2;
    }
    bytes.resize(static_cast<std::size_t>(size));
    return true;
  }
};

}  // namespace fyrne::gfx::detail
