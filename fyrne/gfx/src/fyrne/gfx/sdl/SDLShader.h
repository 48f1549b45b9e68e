#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"

namespace fyrne::vfs {
class FileSystem;
}

namespace fyrne::gfx {

// The shader code format picked from those a device accepts, with its file extension and entry
// point.
struct ShaderFormatChoice {
  SDL_GPUShaderFormat format = SDL_GPU_SHADERFORMAT_INVALID;
  std::string_view extension;
  std::string_view entryPoint;
};

// Prefers SPIR-V, then MSL, then DXIL; "Unknown shader backend format" when none is offered.
Result<ShaderFormatChoice> chooseShaderFormat(SDL_GPUShaderFormat offered);

// A GPU shader loaded from the shader file system in the format the device accepts. Released
// by release() or on destruction; the device must outlive it.
class SDLShader {
public:
  SDLShader() = default;
  SDLShader(const SDLShader&) = delete;
  SDLShader& operator=(const SDLShader&) = delete;
  ~SDLShader() { release(); }

  // Loads "<path>.<format extension>"; the stage comes from the path's extension ("vert",
  // "frag").
  Result<Nothing> load(SDL_GPUDevice* device, vfs::FileSystem& fileSystem, std::string_view path,
                       std::uint32_t samplerCount, std::uint32_t uniformBufferCount);
  void release();

  SDL_GPUShader* gpuShader() const noexcept { return m_gpuShader; }
  // The shader name loaded last ("blur.frag"), empty before.
  const std::string& name() const noexcept { return m_name; }

private:
  std::string m_name;
  SDL_GPUShader* m_gpuShader = nullptr;
  SDL_GPUDevice* m_device = nullptr;
};

}  // namespace fyrne::gfx
