#include "fyrne/gfx/sdl/SDLRenderTarget.h"

#include <SDL3/SDL_error.h>

#include <algorithm>
#include <bit>
#include <mutex>

#include "fyrne/Assert.h"
#include "fyrne/gfx/sdl/SDLImageTexture.h"
#include "fyrne/gfx/sdl/SDLPipeline.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

namespace fyrne::gfx {

void SDLRenderTarget::setPoolId(std::uint32_t id) {
  FYRNE_ASSERT(m_id == 0U);
  m_id = id;
}

bool SDLRenderTarget::reserveTextureRef(SDLRenderBackend& backend, Vector2<int> size) {
  if (m_resolveTextureRef.value == 0) {
    m_backend = &backend;
    auto registered = backend.registerTexture(m_colorTexture, size);
    m_resolveTextureRef = registered ? *registered : TextureRef{};
  }
  return m_resolveTextureRef.value != 0;
}

SDL_GPUTexture* SDLRenderTarget::createTexture(SDL_GPUTextureFormat format, SDL_GPUTextureUsageFlags usage) const {
  return createImageTexture(m_device, format, usage, m_size, m_mipLevels);
}

Result<Nothing> SDLRenderTarget::prepare(SDLRenderBackend& backend, Vector2<int> size, bool clearDepth,
                                         bool useStencil) {
  // A target is never smaller than 1 x 1; comparing the clamped size keeps a 0 x 0 window from
  // re-creating its targets every frame.
  size = {std::max(size.x, 1), std::max(size.y, 1)};
  if (size != m_size || m_sampleCount != 1) {
    destroy(true);
  }
  m_begunThisFrame = false;
  if (m_created) {
    return {};
  }
  m_backend = &backend;
  m_device = backend.device();
  m_size = size;
  if (!SDL_GPUTextureSupportsSampleCount(m_device, SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, SDL_GPU_SAMPLECOUNT_1)) {
    return Error("Sample count {} is not supported", 1);
  }
  const int smaller = std::min(size.x, size.y);
  m_mipLevels = smaller >= 2 ? static_cast<std::uint32_t>(std::bit_width(static_cast<unsigned>(smaller)) - 1) : 1U;
  m_colorTexture = createTexture(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM,
                                 SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET);
  if (m_colorTexture == nullptr) {
    return Error("Failed to create render target texture: {}", SDL_GetError());
  }
  if (SDLTextureBuffer* record = backend.textureRecord(m_resolveTextureRef); record != nullptr) {
    backend.adoptTexture(*record, m_colorTexture, size);
  } else {
    auto registered = backend.registerTexture(m_colorTexture, size);
    m_resolveTextureRef = registered ? *registered : TextureRef{};
  }
  if (m_resolveTextureRef.value == 0) {
    // No record took the texture: it is still ours to release, and the target stays absent.
    SDL_ReleaseGPUTexture(m_device, m_colorTexture);
    m_colorTexture = nullptr;
    return Error("Texture pool exhausted");
  }

  m_colorTarget = {};
  m_colorTarget.texture = m_colorTexture;
  m_colorTarget.load_op = SDL_GPU_LOADOP_CLEAR;
  m_colorTarget.store_op = SDL_GPU_STOREOP_STORE;

  if (clearDepth || useStencil) {
    m_depthStencilTexture = createTexture(depthStencilFormat(m_device), SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET);
    if (m_depthStencilTexture == nullptr) {
      return Error("Failed to create render target depth stencil texture: {}", SDL_GetError());
    }
    m_depthStencilTarget = {};
    m_depthStencilTarget.texture = m_depthStencilTexture;
    m_depthStencilTarget.clear_depth = 1.0F;
    // Depth is cleared with the stencil even in frames without 3D content: clearing only the
    // stencil of a packed depth-stencil texel keeps its depth bits, so every texel is read before
    // it is written (a software driver's first frame then faults each page twice, the second time
    // with a flush of every processor's page tables), where clearing both only writes.
    m_depthStencilTarget.load_op = SDL_GPU_LOADOP_CLEAR;
    m_depthStencilTarget.store_op = SDL_GPU_STOREOP_DONT_CARE;
    m_depthStencilTarget.stencil_load_op = useStencil ? SDL_GPU_LOADOP_CLEAR : SDL_GPU_LOADOP_DONT_CARE;
    m_depthStencilTarget.stencil_store_op = SDL_GPU_STOREOP_DONT_CARE;
    m_depthStencilTarget.clear_stencil = 0;
  }
  m_sampleCount = 1;
  m_hasDepthStencil = clearDepth || useStencil;
  m_created = true;
  return {};
}

void SDLRenderTarget::destroy(bool releaseNow) {
  if (m_device == nullptr || m_backend == nullptr) {
    // A handle reserved for a texture that was never created goes back to the pool as well.
    if (!releaseNow && m_resolveTextureRef.value != 0 && m_backend != nullptr) {
      m_backend->destroyTexture(m_resolveTextureRef);
      m_resolveTextureRef = TextureRef{};
    }
    return;
  }
  if (m_multisampleTexture != nullptr) {
    SDL_ReleaseGPUTexture(m_device, m_multisampleTexture);
    m_multisampleTexture = nullptr;
  }
  if (m_colorTexture != nullptr) {
    if (releaseNow) {
      SDLTextureBuffer* record = m_backend->textureRecord(m_resolveTextureRef);
      FYRNE_ASSERT(record != nullptr, "texData != nullptr");
      m_backend->releaseGpuResources(*record);
    } else {
      std::lock_guard guard(m_backend->lock());
      FYRNE_ASSERT(m_backend->textureRecord(m_resolveTextureRef) != nullptr, "texData != nullptr");
      m_backend->destroyTexture(m_resolveTextureRef);
      m_resolveTextureRef = TextureRef{};
    }
    m_colorTexture = nullptr;
  }
  if (m_depthStencilTexture != nullptr) {
    SDL_ReleaseGPUTexture(m_device, m_depthStencilTexture);
    m_depthStencilTexture = nullptr;
  }
  m_size = {};
  m_mipLevels = 0;
  m_sampleCount = 0;
  m_hasDepthStencil = false;
  m_created = false;
  m_device = nullptr;
}

SDL_GPURenderPass* SDLRenderTarget::beginPass(SDL_GPUCommandBuffer* commands) {
  m_renderPass =
      SDL_BeginGPURenderPass(commands, &m_colorTarget, 1, m_hasDepthStencil ? &m_depthStencilTarget : nullptr);
  return m_renderPass;
}

SDL_GPURenderPass* SDLRenderTarget::begin(SDL_GPUCommandBuffer* commands, Color4<float> clearColor) {
  FYRNE_ASSERT(m_renderPass == nullptr, "Already in a render pass");
  m_colorTarget.load_op = SDL_GPU_LOADOP_CLEAR;
  m_colorTarget.clear_color = {clearColor.r, clearColor.g, clearColor.b, clearColor.a};
  m_depthStencilTarget.clear_stencil = 0;
  m_begunThisFrame = true;
  return beginPass(commands);
}

SDL_GPURenderPass* SDLRenderTarget::resume(SDL_GPUCommandBuffer* commands) {
  FYRNE_ASSERT(m_renderPass == nullptr, "Already in a render pass");
  m_colorTarget.load_op = SDL_GPU_LOADOP_LOAD;
  return beginPass(commands);
}

SDL_GPURenderPass* SDLRenderTarget::beginInPart(SDL_GPUCommandBuffer* commands) {
  FYRNE_ASSERT(m_renderPass == nullptr, "Already in a render pass");
  m_colorTarget.load_op = SDL_GPU_LOADOP_LOAD;
  const SDL_GPUDepthStencilTargetInfo cleared = m_depthStencilTarget;
  m_depthStencilTarget.load_op = SDL_GPU_LOADOP_DONT_CARE;
  m_depthStencilTarget.stencil_load_op = SDL_GPU_LOADOP_DONT_CARE;
  m_begunThisFrame = true;
  SDL_GPURenderPass* pass = beginPass(commands);
  m_depthStencilTarget = cleared;
  return pass;
}

void SDLRenderTarget::end() {
  FYRNE_ASSERT(m_renderPass != nullptr, "Not in a render pass");
  SDL_EndGPURenderPass(m_renderPass);
  m_renderPass = nullptr;
}

}  // namespace fyrne::gfx
