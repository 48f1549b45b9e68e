#pragma once

#include <SDL3/SDL_gpu.h>

#include <cstdint>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// A single-sampled 2D texture of one layer that the back end draws into or copies from; null
// when the device refuses it.
inline SDL_GPUTexture* createImageTexture(SDL_GPUDevice* device, SDL_GPUTextureFormat format,
                                          SDL_GPUTextureUsageFlags usage, Vector2<int> size,
                                          std::uint32_t levels = 1) {
  SDL_GPUTextureCreateInfo info{};
  info.type = SDL_GPU_TEXTURETYPE_2D;
  info.format = format;
  info.usage = usage;
  info.width = static_cast<std::uint32_t>(size.x);
  info.height = static_cast<std::uint32_t>(size.y);
  info.layer_count_or_depth = 1;
  info.num_levels = levels;
  info.sample_count = SDL_GPU_SAMPLECOUNT_1;
  return SDL_CreateGPUTexture(device, &info);
}

}  // namespace fyrne::gfx
