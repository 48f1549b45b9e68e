#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SDL3/SDL_gpu.h>

#include "fyrne/Result.h"

namespace fyrne::gfx {

class SDLShader;

// The depth-stencil format of every pipeline and render target on a device: D24_UNORM_S8_UINT
// where the device takes it as a depth-stencil target, else D32_FLOAT_S8_UINT (some Vulkan
// drivers lack D24S8). The answer is fixed for a device.
SDL_GPUTextureFormat depthStencilFormat(SDL_GPUDevice* device);

// A graphics pipeline described step by step, then created once. Set-up steps after create are
// programming errors; a created pipeline must be released before it is destroyed.
class SDLPipeline {
public:
  SDLPipeline();
  SDLPipeline(const SDLPipeline&) = delete;
  SDLPipeline& operator=(const SDLPipeline&) = delete;
  ~SDLPipeline();

  // Both shaders; they must stay alive until create has run.
  void setShaders(const SDLShader& vertex, const SDLShader& fragment);
  // The 2D vertex layout (pitch 20): position FLOAT2 at 0; with withTexCoord the texture
  // coordinate FLOAT2 at 8 (location 1); with withColor the colour UBYTE4_NORM at 16 (the
  // next location).
  void setLayout2D(bool withTexCoord, bool withColor);
  // The 3D vertex layout (pitch 24): position FLOAT3 at 0; with withTexCoord the texture
  // coordinate FLOAT2 at 12 (location 1); the colour UBYTE4_NORM at 20 (the next location).
  void setLayout3D(bool withTexCoord);
  // The glyph vertex layout (pitch 20): position FLOAT2 at 0, (u, v, layer) FLOAT3 at 8.
  void setGlyphLayout();
  // What every filter pipeline starts from: no depth test, stencil test EQUAL against
  // reference 0 keeping the stencil, one RGBA8 colour target writing every channel, blending
  // premultiplied colour (ONE, ONE_MINUS_SRC_ALPHA) when blend is set and replacing it
  // otherwise, one sample.
  void setFilterPreset(bool blend);
  // The depth test is on unless the compare is always and writes are off.
  void setDepth(SDL_GPUCompareOp compare, bool write);
  // The same stencil state for front and back faces; the test is on.
  void setStencil(SDL_GPUCompareOp compare, SDL_GPUStencilOp pass, std::uint8_t reference);
  // One RGBA8 colour target, with every colour write masked off unless writeColor.
  void setColorTarget(bool writeColor);
  // Another format for the colour target set by setColorTarget (a window's swapchain format).
  void setColorTargetFormat(SDL_GPUTextureFormat format);
  void setSingleSample();

  // Builds the pipeline; a pipeline with a depth-stencil target uses depthStencilFormat(device).
  // Without a vertex layout it takes no vertex input (its vertex shader works from the index).
  Result<Nothing> create(SDL_GPUDevice* device);
  void release();
  // Binds the pipeline to the pass and, with the stencil test on, sets the pass's reference.
  void bind(SDL_GPURenderPass* pass) const;

  SDL_GPUGraphicsPipeline* gpuPipeline() const noexcept { return m_gpuPipeline; }
  // The reference value to set when the pipeline is bound.
  std::uint8_t stencilReference() const noexcept { return m_stencilReference; }
  // The names of the shaders it was described with ("mesh2d_textured.vert").
  const std::string& vertexShaderName() const noexcept { return m_vertexShaderName; }
  const std::string& fragmentShaderName() const noexcept { return m_fragmentShaderName; }

private:
  void assertModifiable() const;
  void setVertexBuffer(std::uint32_t pitch);

  SDL_GPUGraphicsPipeline* m_gpuPipeline = nullptr;
  std::uint8_t m_stencilReference = 0;
  SDL_GPUDevice* m_device = nullptr;
  SDL_GPUVertexBufferDescription m_vertexBuffer{};
  std::vector<SDL_GPUVertexAttribute> m_vertexAttributes;
  std::vector<SDL_GPUColorTargetDescription> m_colorTargets;
  SDL_GPUGraphicsPipelineCreateInfo m_createInfo{};
  std::string m_vertexShaderName;
  std::string m_fragmentShaderName;
};

}  // namespace fyrne::gfx
