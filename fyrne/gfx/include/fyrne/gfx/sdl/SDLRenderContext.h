#pragma once

#include <memory>

#include <SDL3/SDL_gpu.h>

#include "fyrne/gfx/detail/BasicRenderContext.h"
#include "fyrne/gfx/sdl/RenderCounters.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

namespace fyrne::gfx {

namespace detail {
// Instantiated once, in BasicRenderContext.cpp.
extern template class BasicRenderContext<SDLRenderBackend>;
}  // namespace detail

// The render context of one window (or of none, drawing off screen) over the SDL GPU API:
// claims the window for the back end's device and owns the context's GPU buffers and layer
// targets. Owners call release before destroying a context that claimed a window.
class SDLRenderContext final : public detail::BasicRenderContext<SDLRenderBackend> {
public:
  explicit SDLRenderContext(std::shared_ptr<SDLRenderBackend> backend);
  ~SDLRenderContext() override;

  // Creates the GPU buffers and the full-screen quad and claims the window (may be null);
  // success at once when already initialised.
  Result<Nothing> initialize(SDL_Window* window);
  void release() override;
  // Takes the window's drawable size, builds the projection and starts recording.
  void beginFrame() override;
  Result<Nothing> renderFrame() override;

  SDL_Window* window() const noexcept { return m_window; }
  // The swapchain's present mode: MAILBOX where the window supports it, else VSYNC.
  SDL_GPUPresentMode presentMode() const noexcept { return m_presentMode; }
  // What the last renderFrame sent to the GPU.
  const RenderCounters& renderCounters() const noexcept { return m_counters; }

private:
  void destroyGpuBuffers();
  // Takes the published frame's lists and values and prepares its targets; under the frame lock.
  void takeOverFrame();
  // Uploads the mesh buffers still holding a taken-over frame's data, in the order 2D, glyph, 3D.
  Result<Nothing> uploadMeshBuffers(SDL_GPUDevice* device);
  void execute(const DrawMeshOp& op);
  void execute(const DrawStencilOp& op);
  void execute(const SetScissorOp& op);
  void execute(const SetViewportOp& op);
  void execute(const SetLayerOp& op);
  void execute(const SetFilterParamsOp& op);
  void execute(const CopyToScratchOp& op);
  void bindPipeline(const SDLPipeline& pipeline);
  void bindMesh(MeshLayout layout, const BufferRange& range);
  void draw(std::uint32_t indexCount);
  // Ends the active target's pass (with mipmaps when asked); nothing without a pass.
  void endPass(bool generateMipmaps);

  // Mesh buffers whose data still waits for its upload (bits 1: 2D, 2: glyph, 4: 3D).
  std::uint32_t m_pendingUploads = 0;
  RenderCounters m_counters;
  // While the render list is executed: the command buffer, the active target and its pass
  // (null while a target that could not be prepared is skipped), the bound pipeline.
  SDL_GPUCommandBuffer* m_commands = nullptr;
  SDLRenderTarget* m_activeTarget = nullptr;
  SDL_GPURenderPass* m_pass = nullptr;
  const SDLPipeline* m_boundPipeline = nullptr;
  // The last viewport set in the pass was empty.
  bool m_viewportEmpty = false;

  SDL_GPUPresentMode m_presentMode = SDL_GPU_PRESENTMODE_VSYNC;
};

}  // namespace fyrne::gfx
