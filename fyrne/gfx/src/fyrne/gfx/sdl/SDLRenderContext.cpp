#include "fyrne/gfx/sdl/SDLRenderContext.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_video.h>

#include "fyrne/Assert.h"
#include "fyrne/gfx/TextLayout.h"

namespace fyrne::gfx {

SDLRenderContext::SDLRenderContext(std::shared_ptr<SDLRenderBackend> backend)
    : BasicRenderContext(std::move(backend)) {}

SDLRenderContext::~SDLRenderContext() {
  m_textLayout.reset();
  destroyGpuBuffers();
  m_scratchTarget.destroy(false);
  destroyLayerTargets(false);
}

void SDLRenderContext::destroyGpuBuffers() {
  m_meshBuffer2D.destroyGpuBuffers();
  m_meshBufferGlyph.destroyGpuBuffers();
  m_meshBuffer3D.destroyGpuBuffers();
}

Result<Nothing> SDLRenderContext::initialize(SDL_Window* window) {
  if (m_initialized) {
    return {};
  }
  SDL_GPUDevice* device = m_backend->device();
  if (device == nullptr) {
    return Error("GPU device not available");
  }
  Result<Nothing> buffers = m_meshBuffer2D.createGpuBuffers(device);
  if (buffers) {
    buffers = m_meshBufferGlyph.createGpuBuffers(device);
  }
  if (buffers) {
    buffers = m_meshBuffer3D.createGpuBuffers(device);
  }
  if (!buffers) {
    destroyGpuBuffers();
    return buffers;
  }

  // The quad stays the 2D buffer's fixed prefix for the context's life (also across a release
  // and a new initialisation).
  if (m_quadRange.indexCount == 0) {
    using V = Mesh2D::VertexType;
    const Color4<unsigned char> white{255, 255, 255, 255};
    m_quad.vertices = {V{{-1, 1}, {0, 0}, white}, V{{1, 1}, {1, 0}, white}, V{{1, -1}, {1, 1}, white},
                       V{{-1, -1}, {0, 1}, white}};
    m_quad.indices = {0, 1, 2, 0, 2, 3};
    FYRNE_ASSERT(m_meshBuffer2D.vertexOffset() == m_meshBuffer2D.immutableVertexOffset(),
                 "m_vbOffset == m_immutableVbOffset");
    FYRNE_ASSERT(m_meshBuffer2D.indexOffset() == m_meshBuffer2D.immutableIndexOffset(),
                 "m_idxOffset == m_immutableIdxOffset");
    auto range = m_meshBuffer2D.add(m_quad);
    FYRNE_ASSERT(range.hasValue());
    m_quadRange = *range;
    m_meshBuffer2D.makeWrittenImmutable();
  }

  if (window != nullptr) {
    if (!SDL_ClaimWindowForGPUDevice(device, window)) {
      destroyGpuBuffers();
      return Error("Failed to claim window for rendering: {}", SDL_GetError());
    }
    // Mailbox does not wait for the display; drivers and display servers without it get vsync.
    m_presentMode = SDL_WindowSupportsGPUPresentMode(device, window, SDL_GPU_PRESENTMODE_MAILBOX)
                        ? SDL_GPU_PRESENTMODE_MAILBOX
                        : SDL_GPU_PRESENTMODE_VSYNC;
    if (!SDL_SetGPUSwapchainParameters(device, window, SDL_GPU_SWAPCHAINCOMPOSITION_SDR, m_presentMode)) {
      const Error error("Failed to set swapchain parameters: {}", SDL_GetError());
      SDL_ReleaseWindowFromGPUDevice(device, window);
      destroyGpuBuffers();
      return error;
    }
    (void)SDL_SetGPUAllowedFramesInFlight(device, 1);
  }
  m_window = window;
  m_initialized = true;
  return {};
}

void SDLRenderContext::release() {
  if (!m_initialized) {
    return;
  }
  if (m_window != nullptr) {
    SDL_ReleaseWindowFromGPUDevice(m_backend->device(), m_window);
  }
  destroyGpuBuffers();
  destroyLayerTargets(false);
  m_window = nullptr;
  m_initialized = false;
}

void SDLRenderContext::beginFrame() {
  if (m_window != nullptr) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(m_window, &width, &height);
    m_frameState.pixelSize = {width, height};
    updateLogicalSize();
  }
  beginRecording(projectionFor(m_frameState.logicalSize));
}

Result<Nothing> SDLRenderContext::renderFrame() {
  if (!m_initialized) {
    return Error("Render context not initialized");
  }
  if (m_backend->device() == nullptr) {
    return Error("GPU device not available");
  }
  // Turning the recorded operations into GPU work is not part of this context yet.
  return Error("Not supported");
}

}  // namespace fyrne::gfx
