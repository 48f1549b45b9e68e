#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include <SDL3/SDL_gpu.h>

#include "fyrne/gfx/DrawOp.h"
#include "fyrne/gfx/PixelRect.h"
#include "fyrne/gfx/detail/BasicRenderBackend.h"
#include "fyrne/gfx/detail/IdPool.h"
#include "fyrne/gfx/sdl/SDLFilter.h"
#include "fyrne/gfx/sdl/SDLPipeline.h"
#include "fyrne/gfx/sdl/SDLSampler.h"
#include "fyrne/gfx/sdl/SDLTextureBuffer.h"

namespace fyrne::vfs {
class FileSystem;
}

namespace fyrne::gfx {

// The render back end over the SDL GPU API. Texture operations only touch the pool and the
// pending lists under the lock, so they may come from any thread; the GPU work is done by init,
// shutdown, flushPendingUpdates and the frame render, on the rendering thread. Handles stay
// valid across shutdown and a new init; a texture not updated again after that comes back
// empty (the application initialises once).
class SDLRenderBackend final : public detail::BasicRenderBackend {
public:
  static constexpr std::uint32_t kTextureCapacity = 8128;
  static constexpr std::uint32_t kFilterCapacity = 64;

  SDLRenderBackend();
  ~SDLRenderBackend() override;

  // Creates the device and the shared GPU objects; success at once when already initialised.
  // In debug mode the device reports misuse through the driver's validation layer.
  Result<Nothing> init(bool debugMode = false);
  void shutdown() override;
  std::string_view name() const override { return "SDL / Vulkan"; }
  bool isValid() const override { return m_initialized; }
  Result<std::unique_ptr<RenderContext>> createRenderContext(SDL_Window* window) override;
  Result<std::uint32_t> registerFilter(TypeId paramsType) override;
  Result<TextureRef> createTexture(const ImageDataRef& image) override;
  Result<Nothing> updateTextureRows(TextureRef texture, const ImageDataRef& image, std::uint32_t firstRow,
                                    std::uint32_t rowCount, std::uint32_t layerCount) override;
  Result<Nothing> updateTexture(TextureRef texture, const ImageDataRef& image) override;
  Result<Nothing> readTexture(TextureRef texture, Image& destination) override;
  void destroyTexture(TextureRef texture) override;
  Vector2<int> textureSize(TextureRef texture) const override;
  std::uint32_t textureLayerCount(TextureRef texture) const override;
  std::int32_t textureFormat(TextureRef texture) const override;
  int maxTextureSide() const override { return SDLTextureBuffer::kMaxSide; }
  RenderBackendDebugInfo debugInfo() const override;

  // Uploads the staged textures and sets up the pending filters; every item is tried once.
  // Each failure is logged on "gfx"; the last one is returned.
  Result<Nothing> flushPendingUpdates();
  // Releases the textures and filters queued for release; run after a frame was submitted.
  void releasePendingResources();
  // Gives an existing RGBA texture (or none yet) a handle; it is not uploaded. The record owns
  // the texture from then on.
  Result<TextureRef> registerTexture(SDL_GPUTexture* texture, Vector2<int> size);
  // The allocated record of a handle, or null. Takes no lock: for the rendering thread.
  SDLTextureBuffer* textureRecord(TextureRef texture) const noexcept { return m_textures->get(texture.value); }
  // The record takes the texture and size (format RGBA), releasing what it held.
  void adoptTexture(SDLTextureBuffer& record, SDL_GPUTexture* texture, Vector2<int> size);
  // Releases the record's GPU texture and staged data; the record stays allocated.
  void releaseGpuResources(SDLTextureBuffer& record);
  // Copies the (0, 0, width, height) region of level 0, layer 0.
  void blitTexture(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* source, SDL_GPUTexture* destination, int width,
                   int height);
  // Draws the (0, 0, width, height) region of level 0 of source into destination, a texture of
  // format (a window's), pixel for pixel; with `parts` only those parts of it, keeping the rest of
  // destination. A draw rather than a blit: a driver may build its blit's shaders anew at each
  // start of the program (a software one does), while a draw's come from its shader cache. Copies
  // the whole region by blitTexture when the draw's pipeline cannot be made.
  void copyToWindow(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* source, SDL_GPUTexture* destination,
                    SDL_GPUTextureFormat format, int width, int height, std::span<const PixelRect> parts = {});

  // The pipeline that starts a frame drawn in part: one triangle over the viewport (no vertex
  // input) that writes the colour of its fragment uniform unblended and the stencil 0, as a
  // pass's clear does within the scissor. Made at its first use; null when it cannot be.
  const SDLPipeline* partFillPipeline();

  // The device for GPU work, which stays on the thread that made it (asserted): the driver takes
  // its locks in orders that only one thread at a time may mix.
  SDL_GPUDevice* device() const noexcept;
  SDL_GPUTexture* whiteTexture() const noexcept { return m_whiteTexture.gpuTexture(); }
  // The GPU texture of a handle, or null.
  SDL_GPUTexture* gpuTexture(TextureRef texture) const;
  const SDLSampler& nearestSampler() const noexcept { return m_nearestSampler; }
  const SDLSampler& linearSampler() const noexcept { return m_linearSampler; }
  const SDLPipeline& clipPipeline() const noexcept { return m_clipPipeline; }
  const SDLPipeline& clipZeroPipeline() const noexcept { return m_clipZeroPipeline; }
  const SDLPipeline& clipIncrementPipeline() const noexcept { return m_clipIncrementPipeline; }
  const SDLPipeline& clipDecrementPipeline() const noexcept { return m_clipDecrementPipeline; }
  const SDLPipeline& clipPipeline(ClipPipeline which) const noexcept;
  // The ids of the built-in filters, 0 before init.
  std::uint32_t mesh2dFilterId() const noexcept { return m_mesh2dFilter; }
  // The 3D mesh filter's pipelines are made at the first update after its id was first asked
  // for (init makes them only when it was asked for before), as few windows draw 3D meshes and
  // the driver compiles each pipeline. Takes the lock.
  std::uint32_t mesh3dFilterId();
  std::uint32_t fontFilterId() const noexcept { return m_fontFilter; }
  // The pooled filter of an id (1 to 64), or null.
  SDLFilter* filter(std::uint32_t id) const;
  std::uint32_t filterCount() const;
  std::size_t pendingTextureUploadCount() const;
  std::size_t pendingFilterUpdateCount() const;

private:
  void assertGpuThread() const noexcept;
  Result<Nothing> validateImage(const ImageDataRef& image) const;
  void warmUpWindowCopy(SDL_Window* window);
  // The window copy's pipeline into format, made at its first use; null when it failed.
  const SDLPipeline* windowCopyPipeline(SDL_GPUTextureFormat format);

  std::vector<std::uint32_t> m_pendingTextureUploads;
  std::vector<std::uint32_t> m_pendingTextureReleases;
  std::vector<std::uint32_t> m_pendingFilterUpdates;
  std::vector<std::uint32_t> m_pendingFilterReleases;
  bool m_initialized = false;
  // The first window's copy was warmed up (warmUpWindowCopy) since the device was made.
  bool m_windowCopyWarmedUp = false;
  SDL_GPUDevice* m_device = nullptr;
  std::thread::id m_gpuThread;  // the thread that made the device
  SDLTextureBuffer m_whiteTexture;
  SDLSampler m_nearestSampler;
  SDLSampler m_linearSampler;
  SDLPipeline m_clipZeroPipeline;
  SDLPipeline m_clipPipeline;
  SDLPipeline m_clipIncrementPipeline;
  SDLPipeline m_clipDecrementPipeline;
  // One per swapchain format met (a failure kept as null).
  std::vector<std::pair<SDL_GPUTextureFormat, std::unique_ptr<SDLPipeline>>> m_windowCopyPipelines;
  std::unique_ptr<SDLPipeline> m_partFillPipeline;
  bool m_partFillTried = false;
  std::uint32_t m_mesh2dFilter = 0;
  std::uint32_t m_mesh3dFilter = 0;
  bool m_mesh3dWanted = false;  // its id was asked for: its pipelines are or will be made
  std::uint32_t m_fontFilter = 0;
  std::uint32_t m_blurFilter = 0;
  std::uint32_t m_colorAdjustFilter = 0;
  std::uint32_t m_roundedRectFilter = 0;
  std::unique_ptr<fyrne::detail::IdPool<SDLTextureBuffer, kTextureCapacity>> m_textures;
  std::unique_ptr<fyrne::detail::IdPool<std::unique_ptr<SDLFilter>, kFilterCapacity>> m_filters;
  std::shared_ptr<vfs::FileSystem> m_shaderFileSystem;
};

// The SDL back end, initialised. SDL video and events must be up.
Result<std::shared_ptr<RenderBackend>> createRenderBackend();

}  // namespace fyrne::gfx
