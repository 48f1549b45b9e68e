#pragma once

#include <memory>
#include <optional>
#include <span>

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
//
// Layer 1 keeps the image of the last frame rendered, and the window shows a copy of it: the
// window image, in the swapchain's format, which takes the parts of layer 1 a frame drew again
// and is copied whole into each swapchain texture. A frame
// recorded with damage over that image (same size, content scale and clear colour) is drawn
// only inside its damage: each rectangle by a pass over the frame's operations with every
// scissor cut to it, starting from a fill of the clear colour there; draws outside it are left
// out. Frames that sample the layer they draw into or draw 3D meshes, and damage that covers
// most of the target, are drawn whole, as is every frame after the image was lost (a new size,
// a failed frame, a device reset).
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
  // Forgets the image layer 1 keeps: the next render draws its frame whole (a renderFrame
  // without a new frame draws the last one again, whole).
  void invalidateRetainedImage() noexcept { m_retained.valid = false; }

private:
  void destroyGpuBuffers();
  // Brings the window image up to date with layer 1 (only in `parts` when it was up to date
  // before this frame; all of it for none) and copies it into the swapchain texture.
  void presentToWindow(SDL_GPUTexture* swapchain, std::uint32_t width, std::uint32_t height,
                       std::span<const PixelRect> parts);
  void releaseWindowImage();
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
  // Whether layer 1 holds the image the taken-over frame's damage was recorded against.
  bool retainedImageMatches() const noexcept;
  // One pass over the render list: over the whole target, or only inside `damage`.
  void drawRenderList(std::optional<PixelRect> damage);
  // Starts the target's pass: clearing it (with `clear`, or as its first pass of the frame) or
  // keeping its colour; within the damage when drawing in part.
  void startPass(SDLRenderTarget& target, bool clear);
  // Sets the pass's scissor unless it is that already.
  void applyScissor(const PixelRect& rect);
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
  // While drawing in part: the damage rectangle of the pass over the list. The scissor the list
  // sets (cut to the damage), and the one the pass has.
  std::optional<PixelRect> m_damageRect;
  PixelRect m_scissor;
  PixelRect m_passScissor;
  // The damage of the frame taken over, within its target.
  DamageRegion m_renderDamage;
  // What layer 1 holds: the image of the last frame rendered into it, at this size, content scale
  // and clear colour. Layer 1's texture is made again only for a new size (or after a release,
  // which forgets the image).
  struct RetainedImage {
    bool valid = false;
    Vector2<int> size;
    float contentScale = 0;
    Color4<float> clearColor;
  };
  RetainedImage m_retained;
  // The window image; `m_windowImageCurrent` while it holds layer 1 of the last frame rendered.
  SDL_GPUTexture* m_windowImage = nullptr;
  SDL_GPUTextureFormat m_windowImageFormat = SDL_GPU_TEXTUREFORMAT_INVALID;
  Vector2<int> m_windowImageSize;
  bool m_windowImageCurrent = false;

  SDL_GPUPresentMode m_presentMode = SDL_GPU_PRESENTMODE_VSYNC;
};

}  // namespace fyrne::gfx
