/*
 * Wraps one SDL GPU sampler that clamps at the texture edges; create() makes it for a filter mode
 * and release() frees it.
 */
#include "fyrne/gfx/sdl/SDLSampler.h"

#include <SDL3/SDL_error.h>

#include "fyrne/Assert.h"

namespace fyrne::gfx {

Result<Nothing> SDLSampler::create(SDL_GPUDevice* device, std::uint8_t mode) {
  FYRNE_ASSERT(m_gpuSampler == nullptr);
  // One choice serves both shrinking and enlarging; a mode other than kLinear falls back to
  // nearest.
  const SDL_GPUFilter filter = mode == kLinear ? SDL_GPU_FILTER_LINEAR : SDL_GPU_FILTER_NEAREST;
  SDL_GPUSamplerCreateInfo info{};
  info.min_filter = filter;
  info.mag_filter = filter;
  info.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_LINEAR;
  info.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
  info.mip_lod_bias = 0;
  info.max_anisotropy = 0;
  info.enable_anisotropy = false;
  info.enable_compare = false;
  info.min_lod = 0;
  info.max_lod = 10;
  SDL_GPUSampler* sampler = SDL_CreateGPUSampler(device, &info);
  if (sampler == nullptr) {
    return Error("Failed to create sampler: {}", SDL_GetError());
  }
  // Members change only after success, so a failed create() can be tried again without tripping
  // the assertion above.
  m_gpuSampler = sampler;
  m_device = device;
  m_mode = mode;
  return {};
}

void SDLSampler::release() {
  if (m_gpuSampler != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUSampler(m_device, m_gpuSampler);
  }
  // Clearing the handle makes a second release() harmless and lets create() run again.
  m_gpuSampler = nullptr;
}

}  // namespace fyrne::gfx
