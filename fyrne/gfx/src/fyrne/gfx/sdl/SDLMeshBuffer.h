/*
 * Adds a GPU vertex buffer and a GPU index buffer to the CPU arrays of a mesh buffer. The device
 * pointer is the state that ties it together: createGpuBuffers sets it, the release code needs it,
 * and destroyGpuBuffers clears it, after which the buffers can be created again, on another device
 * if need be. This class only creates and releases the buffers; it does not copy mesh data into
 * them.
 */
#pragma once

#include <cstdint>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_gpu.h>

#include "fyrne/Assert.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/detail/BasicMeshBuffer.h"

namespace fyrne::gfx {

// A mesh buffer with its GPU vertex and index buffers, which are as large as the CPU arrays.
// The GPU buffers exist between createGpuBuffers and destroyGpuBuffers (or destruction).
template <typename MeshRef, std::uint32_t InitialSize, std::uint32_t MaxSize>
class SDLMeshBuffer final : public detail::BasicMeshBuffer<MeshRef, InitialSize, MaxSize> {
  using Base = detail::BasicMeshBuffer<MeshRef, InitialSize, MaxSize>;

public:
  SDLMeshBuffer() = default;
  // The device must still exist at this point unless destroyGpuBuffers has run before.
  ~SDLMeshBuffer() override { destroyGpuBuffers(); }

  // Creates the GPU buffers at the arrays' sizes; once per device.
  Result<Nothing> createGpuBuffers(SDL_GPUDevice* device) {
    FYRNE_ASSERT(m_gpuDevice == nullptr, "GPU buffers already created");
    releaseBuffers();
    // Set before the buffers are made, as createBuffer uses it. It stays set if a creation fails,
    // so destroyGpuBuffers has to run before another attempt.
    m_gpuDevice = device;
    if (auto made = createBuffer(m_gpuVertexBuffer, m_gpuVertexBufferSize, SDL_GPU_BUFFERUSAGE_VERTEX,
                                 Base::vertexCapacity());
        !made) {
      return Error("Failed to create vertex buffer: {}", made.error().message());
    }
    if (auto made =
            createBuffer(m_gpuIndexBuffer, m_gpuIndexBufferSize, SDL_GPU_BUFFERUSAGE_INDEX, Base::indexCapacity());
        !made) {
      return Error("Failed to create index buffer: {}", made.error().message());
    }
    return {};
  }

  // Releases the GPU buffers; the device becomes unset.
  void destroyGpuBuffers() {
    // Makes a second call harmless, such as the destructor's after an explicit one.
    if (m_gpuDevice == nullptr) {
      return;
    }
    // Must come before the device is cleared: without a device, release would drop the handles and
    // not free the buffers.
    releaseBuffers();
    m_gpuDevice = nullptr;
  }

  // Null, with a size of 0, until creation succeeds. The object keeps ownership, so callers must
  // not release the handle.
  SDL_GPUBuffer* gpuVertexBuffer() const noexcept { return m_gpuVertexBuffer; }
  SDL_GPUBuffer* gpuIndexBuffer() const noexcept { return m_gpuIndexBuffer; }
  std::uint32_t gpuVertexBufferSize() const noexcept { return m_gpuVertexBufferSize; }
  std::uint32_t gpuIndexBufferSize() const noexcept { return m_gpuIndexBufferSize; }

private:
  Result<Nothing> createBuffer(SDL_GPUBuffer*& buffer, std::uint32_t& bufferSize, SDL_GPUBufferUsageFlags usage,
                               std::uint32_t size) {
    FYRNE_ASSERT(m_gpuDevice != nullptr);
    release(buffer, bufferSize);
    SDL_GPUBufferCreateInfo info{};
    info.usage = usage;
    info.size = size;
    buffer = SDL_CreateGPUBuffer(m_gpuDevice, &info);
    if (buffer == nullptr) {
      return Error(std::string(SDL_GetError()));
    }
    // Stored only on success, so a size other than 0 means that the buffer exists.
    bufferSize = size;
    return {};
  }
  // Takes the members by reference and resets both, so handle and size stay in step and nothing is
  // released twice.
  void release(SDL_GPUBuffer*& buffer, std::uint32_t& bufferSize) {
    if (buffer != nullptr && m_gpuDevice != nullptr) {
      SDL_ReleaseGPUBuffer(m_gpuDevice, buffer);
    }
    buffer = nullptr;
    bufferSize = 0;
  }
  void releaseBuffers() {
    release(m_gpuVertexBuffer, m_gpuVertexBufferSize);
    release(m_gpuIndexBuffer, m_gpuIndexBufferSize);
  }

  SDL_GPUBuffer* m_gpuVertexBuffer = nullptr;
  SDL_GPUBuffer* m_gpuIndexBuffer = nullptr;
  // Not owned: it is used to create and release the buffers but is never destroyed here.
  SDL_GPUDevice* m_gpuDevice = nullptr;
  std::uint32_t m_gpuVertexBufferSize = 0;
  std::uint32_t m_gpuIndexBufferSize = 0;
};

}  // namespace fyrne::gfx
