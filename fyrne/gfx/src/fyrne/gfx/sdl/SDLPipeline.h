#pragma once

#include <cstdint>
#include <vector>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"

namespace fyrne::gfx {

class SDLShader;

// A graphics pipeline described step by step, then created once. Set-up steps after create are
// programming errors; a created pipeline must be released before it is destroyed.
class SDLPipeline {
public:
  SDLPipeline();
  SDLPipeline(const SDLPipeline&) = delete;
  SDLPipeline& operator=(const SDLPipeline&) = delete;
  ~SDLPipeline();

  // Both shaders and the 2D vertex layout (stride 20: position, then optionally the texture
  // coordinate at offset 8 and the colour at offset 16).
  void setShaders(const SDLShader& vertex, const SDLShader& fragment, bool withTexCoord, bool withColor);
  // The depth test is on unless the compare is always and writes are off.
  void setDepth(SDL_GPUCompareOp compare, bool write);
  // The same stencil state for front and back faces; the test is on.
  void setStencil(SDL_GPUCompareOp compare, SDL_GPUStencilOp pass, std::uint8_t reference);
  // One RGBA8 colour target, with every colour write masked off unless writeColor.
  void setColorTarget(bool writeColor);
  void setSingleSample();

  Result<Nothing> create(SDL_GPUDevice* device);
  void release();

  SDL_GPUGraphicsPipeline* gpuPipeline() const noexcept { return m_gpuPipeline; }
  // The reference value to set when the pipeline is bound.
  std::uint8_t stencilReference() const noexcept { return m_stencilReference; }

private:
  void assertModifiable() const;

  SDL_GPUGraphicsPipeline* m_gpuPipeline = nullptr;
  std::uint8_t m_stencilReference = 0;
  SDL_GPUDevice* m_device = nullptr;
  SDL_GPUVertexBufferDescription m_vertexBuffer{};
  std::vector<SDL_GPUVertexAttribute> m_vertexAttributes;
  std::vector<SDL_GPUColorTargetDescription> m_colorTargets;
  SDL_GPUGraphicsPipelineCreateInfo m_createInfo{};
};

}  // namespace fyrne::gfx
