/*
 * Holds an SDL GPU sampler handle beside a device pointer and a mode. The class declares no
 * destructor, so dropping an object without release() leaves the GPU sampler alive, and a copy
 * shares the handle.
 */
#pragma once

#include <cstdint>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"

namespace fyrne::gfx {

// A clamp-to-edge sampler, nearest (mode 0) or linear (mode 1). Released explicitly.
class SDLSampler {
public:
  static constexpr std::uint8_t kNearest = 0;
  static constexpr std::uint8_t kLinear = 1;

  Result<Nothing> create(SDL_GPUDevice* device, std::uint8_t mode);
  void release();

  SDL_GPUSampler* gpuSampler() const noexcept { return m_gpuSampler; }
  std::uint8_t mode() const noexcept { return m_mode; }

private:
  SDL_GPUSampler* m_gpuSampler = nullptr;
  SDL_GPUDevice* m_device = nullptr;
  std::uint8_t m_mode = kNearest;
};

}  // namespace fyrne::gfx
