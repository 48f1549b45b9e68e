#include "fyrne/gfx/sdl/SDLPipeline.h"

#include <SDL3/SDL_error.h>

#include "fyrne/Assert.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

namespace {
constexpr std::uint32_t kVertexStride = 20;
}

SDLPipeline::SDLPipeline() {
  m_createInfo.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
  SDL_GPURasterizerState& rasterizer = m_createInfo.rasterizer_state;
  rasterizer.fill_mode = SDL_GPU_FILLMODE_FILL;
  rasterizer.cull_mode = SDL_GPU_CULLMODE_NONE;
  rasterizer.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
  rasterizer.enable_depth_bias = false;
  rasterizer.enable_depth_clip = false;
  m_createInfo.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
  SDL_GPUDepthStencilState& depth = m_createInfo.depth_stencil_state;
  depth.compare_op = SDL_GPU_COMPAREOP_ALWAYS;
  depth.enable_depth_test = false;
  depth.enable_depth_write = false;
  SDL_GPUStencilOpState stencil{};
  stencil.fail_op = SDL_GPU_STENCILOP_KEEP;
  stencil.pass_op = SDL_GPU_STENCILOP_KEEP;
  stencil.depth_fail_op = SDL_GPU_STENCILOP_KEEP;
  stencil.compare_op = SDL_GPU_COMPAREOP_EQUAL;
  depth.front_stencil_state = stencil;
  depth.back_stencil_state = stencil;
  depth.compare_mask = 0xFF;
  depth.write_mask = 0xFF;
  depth.enable_stencil_test = false;
  m_createInfo.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D24_UNORM_S8_UINT;
  m_createInfo.target_info.has_depth_stencil_target = false;
}

SDLPipeline::~SDLPipeline() { FYRNE_ASSERT(m_gpuPipeline == nullptr); }

void SDLPipeline::assertModifiable() const {
  FYRNE_ASSERT(m_gpuPipeline == nullptr, "Pipeline can't be modified once created");
}

void SDLPipeline::setShaders(const SDLShader& vertex, const SDLShader& fragment, bool withTexCoord, bool withColor) {
  assertModifiable();
  m_createInfo.vertex_shader = vertex.gpuShader();
  m_createInfo.fragment_shader = fragment.gpuShader();
  m_vertexBuffer = {};
  m_vertexBuffer.slot = 0;
  m_vertexBuffer.pitch = kVertexStride;
  m_vertexBuffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
  m_vertexAttributes.clear();
  m_vertexAttributes.push_back({0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 0});
  std::uint32_t location = 1;
  if (withTexCoord) {
    m_vertexAttributes.push_back({location++, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 8});
  }
  if (withColor) {
    m_vertexAttributes.push_back({location, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 16});
  }
}

void SDLPipeline::setDepth(SDL_GPUCompareOp compare, bool write) {
  assertModifiable();
  SDL_GPUDepthStencilState& depth = m_createInfo.depth_stencil_state;
  depth.compare_op = compare;
  depth.enable_depth_write = write;
  depth.enable_depth_test = !(compare == SDL_GPU_COMPAREOP_ALWAYS && !write);
  m_createInfo.target_info.has_depth_stencil_target = true;
}

void SDLPipeline::setStencil(SDL_GPUCompareOp compare, SDL_GPUStencilOp pass, std::uint8_t reference) {
  assertModifiable();
  SDL_GPUDepthStencilState& depth = m_createInfo.depth_stencil_state;
  depth.front_stencil_state.fail_op = SDL_GPU_STENCILOP_KEEP;
  depth.front_stencil_state.pass_op = pass;
  depth.front_stencil_state.compare_op = compare;
  depth.back_stencil_state = depth.front_stencil_state;
  depth.enable_stencil_test = true;
  m_createInfo.target_info.has_depth_stencil_target = true;
  m_stencilReference = reference;
}

void SDLPipeline::setColorTarget(bool writeColor) {
  assertModifiable();
  if (m_colorTargets.empty()) {
    m_colorTargets.push_back({});
  }
  SDL_GPUColorTargetDescription& target = m_colorTargets.front();
  target.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
  target.blend_state.color_write_mask = 0;
  target.blend_state.enable_color_write_mask = !writeColor;
}

void SDLPipeline::setSingleSample() {
  assertModifiable();
  m_createInfo.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
}

Result<Nothing> SDLPipeline::create(SDL_GPUDevice* device) {
  FYRNE_ASSERT(m_gpuPipeline == nullptr, "Pipeline was already created");
  m_createInfo.vertex_input_state.vertex_buffer_descriptions = &m_vertexBuffer;
  m_createInfo.vertex_input_state.num_vertex_buffers = 1;
  m_createInfo.vertex_input_state.vertex_attributes = m_vertexAttributes.data();
  m_createInfo.vertex_input_state.num_vertex_attributes = static_cast<std::uint32_t>(m_vertexAttributes.size());
  m_createInfo.target_info.color_target_descriptions = m_colorTargets.data();
  m_createInfo.target_info.num_color_targets = static_cast<std::uint32_t>(m_colorTargets.size());
  SDL_GPUGraphicsPipeline* pipeline = SDL_CreateGPUGraphicsPipeline(device, &m_createInfo);
  if (pipeline == nullptr) {
    return Error("Failed to create pipeline: {}", SDL_GetError());
  }
  m_gpuPipeline = pipeline;
  m_device = device;
  return {};
}

void SDLPipeline::release() {
  if (m_gpuPipeline != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUGraphicsPipeline(m_device, m_gpuPipeline);
  }
  m_gpuPipeline = nullptr;
}

}  // namespace fyrne::gfx
