#pragma once

#include <cstdint>
#include <cstring>
#include <string>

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
  ~SDLMeshBuffer() override { destroyGpuBuffers(); }

  // Creates the GPU buffers at the arrays' sizes; once per device.
  Result<Nothing> createGpuBuffers(SDL_GPUDevice* device) {
    FYRNE_ASSERT(m_gpuDevice == nullptr, "GPU buffers already created");
    releaseBuffers();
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

  // Copies the written data (the fixed prefix included) into the GPU buffers on a command buffer
  // of its own, cycling them so a frame still in flight keeps its data, then starts the next
  // frame's writing after the fixed prefix. Arrays shrink first where a frame used little of
  // them, and the GPU buffers follow the arrays' sizes. Gives the bytes transferred (0 when
  // either array holds nothing). A transfer buffer that cannot be created or mapped fails the
  // call with SDL's error text; the written data then stays for another try.
  Result<std::uint32_t> upload(SDL_GPUDevice* device) {
    Base::shrinkUnused();
    if (Base::vertexCapacity() != m_gpuVertexBufferSize) {
      [[maybe_unused]] const auto res =
          createBuffer(m_gpuVertexBuffer, m_gpuVertexBufferSize, SDL_GPU_BUFFERUSAGE_VERTEX, Base::vertexCapacity());
      FYRNE_ASSERT(res.hasValue(), "res");
    }
    if (Base::indexCapacity() != m_gpuIndexBufferSize) {
      [[maybe_unused]] const auto res =
          createBuffer(m_gpuIndexBuffer, m_gpuIndexBufferSize, SDL_GPU_BUFFERUSAGE_INDEX, Base::indexCapacity());
      FYRNE_ASSERT(res.hasValue(), "res");
    }
    FYRNE_ASSERT(m_gpuVertexBuffer != nullptr && m_gpuIndexBuffer != nullptr, "GPU buffers not created");
    FYRNE_ASSERT(device == m_gpuDevice, "GPU device mismatch");
    const std::uint32_t vertexBytes = Base::m_vbOffset;
    const std::uint32_t indexBytes = Base::m_idxOffset;
    if (vertexBytes == 0 || indexBytes == 0) {
      return 0U;
    }
    SDL_GPUTransferBuffer* vertexTransfer = stage(Base::m_vertexBytes.data(), vertexBytes);
    SDL_GPUTransferBuffer* indexTransfer =
        vertexTransfer != nullptr ? stage(Base::m_indexBytes.data(), indexBytes) : nullptr;
    if (indexTransfer == nullptr) {
      Error error{std::string(SDL_GetError())};
      SDL_ReleaseGPUTransferBuffer(m_gpuDevice, vertexTransfer);
      return error;
    }
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(m_gpuDevice);
    if (commands == nullptr) {
      Error error{std::string(SDL_GetError())};
      SDL_ReleaseGPUTransferBuffer(m_gpuDevice, vertexTransfer);
      SDL_ReleaseGPUTransferBuffer(m_gpuDevice, indexTransfer);
      return error;
    }
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    const SDL_GPUTransferBufferLocation vertexFrom{vertexTransfer, 0};
    const SDL_GPUBufferRegion vertexTo{m_gpuVertexBuffer, 0, vertexBytes};
    SDL_UploadToGPUBuffer(copy, &vertexFrom, &vertexTo, true);
    const SDL_GPUTransferBufferLocation indexFrom{indexTransfer, 0};
    const SDL_GPUBufferRegion indexTo{m_gpuIndexBuffer, 0, indexBytes};
    SDL_UploadToGPUBuffer(copy, &indexFrom, &indexTo, true);
    SDL_EndGPUCopyPass(copy);
    [[maybe_unused]] const bool submitRes = SDL_SubmitGPUCommandBuffer(commands);
    FYRNE_ASSERT(submitRes, "submitRes");
    SDL_ReleaseGPUTransferBuffer(m_gpuDevice, vertexTransfer);
    SDL_ReleaseGPUTransferBuffer(m_gpuDevice, indexTransfer);
    Base::rewind();
    return vertexBytes + indexBytes;
  }

  // Releases the GPU buffers; the device becomes unset.
  void destroyGpuBuffers() {
    if (m_gpuDevice == nullptr) {
      return;
    }
    releaseBuffers();
    m_gpuDevice = nullptr;
  }

  SDL_GPUBuffer* gpuVertexBuffer() const noexcept { return m_gpuVertexBuffer; }
  SDL_GPUBuffer* gpuIndexBuffer() const noexcept { return m_gpuIndexBuffer; }
  std::uint32_t gpuVertexBufferSize() const noexcept { return m_gpuVertexBufferSize; }
  std::uint32_t gpuIndexBufferSize() const noexcept { return m_gpuIndexBufferSize; }

private:
  // An upload transfer buffer holding a copy of `size` bytes, or null when SDL could not
  // create or map one.
  SDL_GPUTransferBuffer* stage(const std::uint8_t* bytes, std::uint32_t size) {
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD;
    info.size = size;
    SDL_GPUTransferBuffer* transfer = SDL_CreateGPUTransferBuffer(m_gpuDevice, &info);
    if (transfer == nullptr) {
      return nullptr;
    }
    void* mapped = SDL_MapGPUTransferBuffer(m_gpuDevice, transfer, false);
    if (mapped == nullptr) {
      SDL_ReleaseGPUTransferBuffer(m_gpuDevice, transfer);
      return nullptr;
    }
    std::memcpy(mapped, bytes, size);
    SDL_UnmapGPUTransferBuffer(m_gpuDevice, transfer);
    return transfer;
  }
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
    bufferSize = size;
    return {};
  }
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
  SDL_GPUDevice* m_gpuDevice = nullptr;
  std::uint32_t m_gpuVertexBufferSize = 0;
  std::uint32_t m_gpuIndexBufferSize = 0;
};

}  // namespace fyrne::gfx
