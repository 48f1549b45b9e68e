#pragma once

#include <memory>

#include <SDL3/SDL_gpu.h>

#include "fyrne/gfx/detail/BasicRenderContext.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

namespace fyrne::gfx {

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

private:
  void destroyGpuBuffers();

  SDL_GPUPresentMode m_presentMode = SDL_GPU_PRESENTMODE_VSYNC;
};

}  // namespace fyrne::gfx
