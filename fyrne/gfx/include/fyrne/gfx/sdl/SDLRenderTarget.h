#pragma once

#include <cstdint>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

class SDLRenderBackend;

// One drawing surface of a render context: an RGBA colour texture that passes draw into and
// that draws can sample through a handle of the back end's texture pool, and optionally a
// depth-stencil texture. The pool record owns the colour texture once it is created. The
// handle may be reserved while a frame is recorded, before the texture exists; prepare fills
// the record when the frame is rendered. Used on the rendering thread; the back end must
// outlive the target's textures.
class SDLRenderTarget {
public:
  SDLRenderTarget() = default;
  SDLRenderTarget(const SDLRenderTarget&) = delete;
  SDLRenderTarget& operator=(const SDLRenderTarget&) = delete;
  ~SDLRenderTarget() = default;

  // The layer id (1 to 8), given once; the scratch target keeps 0.
  void setPoolId(std::uint32_t id);
  // Gives the target a texture handle before its texture exists; false when the pool refused.
  bool reserveTextureRef(SDLRenderBackend& backend, Vector2<int> size);
  // Creates the textures when missing or of another size (at least 1 x 1), with a
  // depth-stencil texture when clearDepth or useStencil is asked (its depth is cleared at each
  // pass begun, asked or not). Starts the target's new frame.
  Result<Nothing> prepare(SDLRenderBackend& backend, Vector2<int> size, bool clearDepth, bool useStencil);
  // Releases the textures: with releaseNow the record's GPU texture goes at once and the handle
  // stays; otherwise the record is queued for release after the frame's submission and the
  // handle becomes 0.
  void destroy(bool releaseNow);
  // A pass that clears the colour to clearColor (depth and stencil as prepared), or null when
  // SDL begins none.
  SDL_GPURenderPass* begin(SDL_GPUCommandBuffer* commands, Color4<float> clearColor);
  // A pass that keeps the colour; depth and stencil start cleared again. Null when SDL begins
  // none.
  SDL_GPURenderPass* resume(SDL_GPUCommandBuffer* commands);
  // A pass that keeps the colour and loads neither depth nor stencil (their content is
  // undefined): for a frame drawn in part, which clears its own part of them. It counts as the
  // frame's first pass. Null when SDL begins none.
  SDL_GPURenderPass* beginInPart(SDL_GPUCommandBuffer* commands);
  void end();
  // Starts the target's next rendering of a frame: its first pass clears again.
  void restartFrame() noexcept { m_begunThisFrame = false; }

  std::uint32_t poolId() const noexcept { return m_id; }
  TextureRef getTexture() const noexcept { return m_resolveTextureRef; }
  std::uint32_t width() const noexcept { return static_cast<std::uint32_t>(m_size.x); }
  std::uint32_t height() const noexcept { return static_cast<std::uint32_t>(m_size.y); }
  SDL_GPUTexture* colorTexture() const noexcept { return m_colorTexture; }
  SDL_GPUTexture* depthStencilTexture() const noexcept { return m_depthStencilTexture; }
  SDL_GPURenderPass* renderPass() const noexcept { return m_renderPass; }
  std::uint32_t mipLevels() const noexcept { return m_mipLevels; }
  std::uint32_t sampleCount() const noexcept { return m_sampleCount; }
  bool hasDepthStencil() const noexcept { return m_hasDepthStencil; }
  bool created() const noexcept { return m_created; }
  bool begunThisFrame() const noexcept { return m_begunThisFrame; }
  SDL_GPULoadOp depthLoadOp() const noexcept { return m_depthStencilTarget.load_op; }

private:
  SDL_GPURenderPass* beginPass(SDL_GPUCommandBuffer* commands);
  SDL_GPUTexture* createTexture(SDL_GPUTextureFormat format, SDL_GPUTextureUsageFlags usage) const;

  std::uint32_t m_id = 0;
  SDL_GPURenderPass* m_renderPass = nullptr;
  TextureRef m_resolveTextureRef;
  SDL_GPUTexture* m_multisampleTexture = nullptr;
  SDL_GPUTexture* m_colorTexture = nullptr;
  SDL_GPUTexture* m_depthStencilTexture = nullptr;
  SDL_GPUDevice* m_device = nullptr;
  SDLRenderBackend* m_backend = nullptr;
  SDL_GPUColorTargetInfo m_colorTarget{};
  SDL_GPUDepthStencilTargetInfo m_depthStencilTarget{};
  Vector2<int> m_size;
  std::uint32_t m_mipLevels = 0;
  std::uint32_t m_sampleCount = 0;
  bool m_hasDepthStencil = false;
  bool m_created = false;
  bool m_begunThisFrame = false;
};

}  // namespace fyrne::gfx
