/*
 * Loads a precompiled shader file and turns it into an SDL GPU shader. load() takes the stage from
 * the path's extension, asks chooseShaderFormat() which code format suits the device, reads the
 * matching file and hands its bytes to SDL.
 */
#include "fyrne/gfx/sdl/SDLShader.h"

#include <SDL3/SDL_error.h>

#include <string>

#include "fyrne/Assert.h"
#include "fyrne/Path.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::gfx {

Result<ShaderFormatChoice> chooseShaderFormat(SDL_GPUShaderFormat offered) {
  if ((offered & SDL_GPU_SHADERFORMAT_SPIRV) != 0) {
    return ShaderFormatChoice{SDL_GPU_SHADERFORMAT_SPIRV, "spv", "main"};
  }
  if ((offered & SDL_GPU_SHADERFORMAT_MSL) != 0) {
    // Metal reserves the name main, so the usual cross-compiled MSL calls its entry point main0.
    return ShaderFormatChoice{SDL_GPU_SHADERFORMAT_MSL, "msl", "main0"};
  }
  if ((offered & SDL_GPU_SHADERFORMAT_DXIL) != 0) {
    return ShaderFormatChoice{SDL_GPU_SHADERFORMAT_DXIL, "dxil", "main"};
  }
  return Error("Unknown shader backend format");
}

Result<Nothing> SDLShader::load(SDL_GPUDevice* device, vfs::FileSystem& fileSystem, std::string_view path,
                                std::uint32_t samplerCount, std::uint32_t uniformBufferCount) {
  FYRNE_ASSERT(m_gpuShader == nullptr);
  // Stored before the first step that can fail, so name() also tells which shader a failed load
  // was for.
  m_name = path;
  // The last dot counts: "blur.frag" gives "frag". A path without a dot gives an empty extension
  // and ends in the stage error below.
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  SDL_GPUShaderStage stage;
  if (extension == "frag") {
    stage = SDL_GPU_SHADERSTAGE_FRAGMENT;
  } else if (extension == "vert") {
    stage = SDL_GPU_SHADERSTAGE_VERTEX;
  } else {
    return Error("Unknown shader stage: {}", extension);
  }

  const auto choice = chooseShaderFormat(SDL_GetGPUShaderFormats(device));
  if (!choice) {
    return choice.error();
  }
  const std::string fileName = std::string(path) + "." + std::string(choice->extension);
  const vfs::File file = fileSystem.getFile(Path(fileName));
  if (!file.exists()) {
    return Error("Shader file \"{}\" not found", file.path().text());
  }
  const auto code = file.readContentAsBinary();
  if (!code) {
    return Error("Failed to load shader \"{}\": {}", file.path().text(), code.error().message());
  }

  // SDL wants a C string and a string_view promises no terminating null, so this copy must live
  // until the create call returns.
  const std::string entryPoint(choice->entryPoint);
  SDL_GPUShaderCreateInfo info{};
  info.code_size = code->size();
  info.code = code->data();
  info.entrypoint = entryPoint.c_str();
  info.format = choice->format;
  info.stage = stage;
  info.num_samplers = samplerCount;
  info.num_uniform_buffers = uniformBufferCount;
  SDL_GPUShader* shader = SDL_CreateGPUShader(device, &info);
  if (shader == nullptr) {
    return Error("Failed to create shader \"{}\": {}", file.path().text(), SDL_GetError());
  }
  m_gpuShader = shader;
  m_device = device;
  return {};
}

void SDLShader::release() {
  if (m_gpuShader != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUShader(m_device, m_gpuShader);
  }
  m_gpuShader = nullptr;
}

}  // namespace fyrne::gfx
