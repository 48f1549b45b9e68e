/*
 * Collects the state of an SDL GPU graphics pipeline in one create-info structure, then turns it
 * into a GPU object in a single call. The constructor fills in defaults, the set-up steps
 * overwrite parts of them, and create attaches the vertex and colour arrays just before it calls
 * SDL. Order matters among the steps: setColorTarget comes before setColorTargetFormat, and
 * setFilterPreset overwrites depth, stencil and blend state set earlier. After release the
 * description is still there, so the object can be set up and created again.
 */
#include "fyrne/gfx/sdl/SDLPipeline.h"

#include <SDL3/SDL_error.h>

#include "fyrne/Assert.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

// SDL promises that a device supports at least one of these two formats as a depth-stencil target,
// so the second needs no query. A depth texture used with these pipelines must have the same
// format, which makes this the place to ask for it.
SDL_GPUTextureFormat depthStencilFormat(SDL_GPUDevice* device) {
  constexpr SDL_GPUTextureUsageFlags kUsage = SDL_GPU_TEXTUREUSAGE_DEPTH_STENCIL_TARGET;
  if (SDL_GPUTextureSupportsFormat(device, SDL_GPU_TEXTUREFORMAT_D24_UNORM_S8_UINT, SDL_GPU_TEXTURETYPE_2D, kUsage)) {
    return SDL_GPU_TEXTUREFORMAT_D24_UNORM_S8_UINT;
  }
  return SDL_GPU_TEXTUREFORMAT_D32_FLOAT_S8_UINT;
}

SDLPipeline::SDLPipeline() {
  m_createInfo.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
  SDL_GPURasterizerState& rasterizer = m_createInfo.rasterizer_state;
  rasterizer.fill_mode = SDL_GPU_FILLMODE_FILL;
  // Both windings are drawn, so a mirrored transform does not make a mesh vanish.
  rasterizer.cull_mode = SDL_GPU_CULLMODE_NONE;
  rasterizer.front_face = SDL_GPU_FRONTFACE_COUNTER_CLOCKWISE;
  rasterizer.enable_depth_bias = false;
  // With depth clip off, SDL clamps depth instead of cutting away geometry outside the near and
  // far range.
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
  // The setters leave both masks alone, so stencil compares and writes use all 8 bits, values 0 to
  // 255.
  depth.compare_mask = 0xFF;
  depth.write_mask = 0xFF;
  depth.enable_stencil_test = false;
  // Provisional: create replaces this with a format the device supports once a depth-stencil
  // target is in use.
  m_createInfo.target_info.depth_stencil_format = SDL_GPU_TEXTUREFORMAT_D24_UNORM_S8_UINT;
  m_createInfo.target_info.has_depth_stencil_target = false;
}

// Releasing needs the device, so the owner has to call release while the device still exists. A
// pipeline whose create failed holds no handle and passes.
SDLPipeline::~SDLPipeline() { FYRNE_ASSERT(m_gpuPipeline == nullptr); }

void SDLPipeline::assertModifiable() const {
  FYRNE_ASSERT(m_gpuPipeline == nullptr, "Pipeline can't be modified once created");
}

// Stores the raw shader handles, so both shaders must stay loaded until create has run; SDL lets
// them go afterwards.
void SDLPipeline::setShaders(const SDLShader& vertex, const SDLShader& fragment) {
  assertModifiable();
  m_createInfo.vertex_shader = vertex.gpuShader();
  m_createInfo.fragment_shader = fragment.gpuShader();
  m_vertexShaderName = vertex.name();
  m_fragmentShaderName = fragment.name();
}

// Clearing the attributes lets a later layout call replace an earlier one instead of adding to it.
// The modifiable check is left to the callers.
void SDLPipeline::setVertexBuffer(std::uint32_t pitch) {
  m_vertexBuffer = {};
  m_vertexBuffer.slot = 0;
  m_vertexBuffer.pitch = pitch;
  m_vertexBuffer.input_rate = SDL_GPU_VERTEXINPUTRATE_VERTEX;
  m_vertexAttributes.clear();
}

// Locations are handed out without gaps while offsets stay fixed. With a colour but no texture
// coordinate, the colour is at location 1 and still at offset 16, so the same 20-byte vertices (8
// + 8 + 4) serve each variant and the vertex shader must number its inputs to match.
void SDLPipeline::setLayout2D(bool withTexCoord, bool withColor) {
  assertModifiable();
  setVertexBuffer(20);
  m_vertexAttributes.push_back({0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 0});
  std::uint32_t location = 1;
  if (withTexCoord) {
    m_vertexAttributes.push_back({location++, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 8});
  }
  if (withColor) {
    m_vertexAttributes.push_back({location, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 16});
  }
}

// The 24 bytes are three position floats (12), two texture coordinate floats (8) and four colour
// bytes. The colour moves from location 2 to 1 when the texture coordinate is left out.
void SDLPipeline::setLayout3D(bool withTexCoord) {
  assertModifiable();
  setVertexBuffer(24);
  m_vertexAttributes.push_back({0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 0});
  std::uint32_t location = 1;
  if (withTexCoord) {
    m_vertexAttributes.push_back({location++, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 12});
  }
  m_vertexAttributes.push_back({location, 0, SDL_GPU_VERTEXELEMENTFORMAT_UBYTE4_NORM, 20});
}

// Two floats, then three floats at offset 8, which end exactly at the stride of 20.
void SDLPipeline::setGlyphLayout() {
  assertModifiable();
  setVertexBuffer(20);
  m_vertexAttributes.push_back({0, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT2, 0});
  m_vertexAttributes.push_back({1, 0, SDL_GPU_VERTEXELEMENTFORMAT_FLOAT3, 8});
}

// Blending expects colours already multiplied by alpha: half-transparent red arrives as 0.5 with
// alpha 0.5, and over a red of 1.0 gives 0.5 + 1.0 x (1 - 0.5) = 1.0. Without blending the factors
// are one and zero, which is a plain overwrite. The stencil test passes where the stored value
// equals the reference, 0 unless changed.
void SDLPipeline::setFilterPreset(bool blend) {
  setDepth(SDL_GPU_COMPAREOP_ALWAYS, false);
  setStencil(SDL_GPU_COMPAREOP_EQUAL, SDL_GPU_STENCILOP_KEEP, 0);
  setColorTarget(true);
  SDL_GPUColorTargetBlendState& state = m_colorTargets.front().blend_state;
  state.enable_blend = blend;
  state.src_color_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
  state.src_alpha_blendfactor = SDL_GPU_BLENDFACTOR_ONE;
  state.dst_color_blendfactor = blend ? SDL_GPU_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_GPU_BLENDFACTOR_ZERO;
  state.dst_alpha_blendfactor = state.dst_color_blendfactor;
  state.color_blend_op = SDL_GPU_BLENDOP_ADD;
  state.alpha_blend_op = SDL_GPU_BLENDOP_ADD;
  setSingleSample();
}

void SDLPipeline::setDepth(SDL_GPUCompareOp compare, bool write) {
  assertModifiable();
  SDL_GPUDepthStencilState& depth = m_createInfo.depth_stencil_state;
  depth.compare_op = compare;
  depth.enable_depth_write = write;
  depth.enable_depth_test = !(compare == SDL_GPU_COMPAREOP_ALWAYS && !write);
  // Set even when the test ends up off, because a pipeline has to agree with its render pass on
  // whether a depth-stencil target is attached.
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

// A second call keeps the blend factors of the existing target but puts the format back to RGBA8.
// The zero mask counts just when enable_color_write_mask is on; otherwise SDL writes all channels.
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

void SDLPipeline::setColorTargetFormat(SDL_GPUTextureFormat format) {
  assertModifiable();
  FYRNE_ASSERT(!m_colorTargets.empty(), "setColorTarget comes first");
  m_colorTargets.front().format = format;
}

void SDLPipeline::setSingleSample() {
  assertModifiable();
  m_createInfo.multisample_state.sample_count = SDL_GPU_SAMPLECOUNT_1;
}

Result<Nothing> SDLPipeline::create(SDL_GPUDevice* device) {
  FYRNE_ASSERT(m_gpuPipeline == nullptr, "Pipeline was already created");
  // A pitch of 0 means no layout was set, as for a shader that derives its positions from the
  // vertex index.
  const bool hasVertexInput = m_vertexBuffer.pitch != 0;
  m_createInfo.vertex_input_state.vertex_buffer_descriptions = hasVertexInput ? &m_vertexBuffer : nullptr;
  m_createInfo.vertex_input_state.num_vertex_buffers = hasVertexInput ? 1 : 0;
  // The array pointers are taken here and not in the setters, since a push_back could move the
  // storage.
  m_createInfo.vertex_input_state.vertex_attributes = m_vertexAttributes.data();
  m_createInfo.vertex_input_state.num_vertex_attributes = static_cast<std::uint32_t>(m_vertexAttributes.size());
  if (m_createInfo.target_info.has_depth_stencil_target) {
    m_createInfo.target_info.depth_stencil_format = depthStencilFormat(device);
  }
  m_createInfo.target_info.color_target_descriptions = m_colorTargets.data();
  m_createInfo.target_info.num_color_targets = static_cast<std::uint32_t>(m_colorTargets.size());
  SDL_GPUGraphicsPipeline* pipeline = SDL_CreateGPUGraphicsPipeline(device, &m_createInfo);
  // On failure the handle stays null, so the pipeline remains modifiable and can be destroyed
  // without a release.
  if (pipeline == nullptr) {
    return Error("Failed to create pipeline: {}", SDL_GetError());
  }
  m_gpuPipeline = pipeline;
  m_device = device;
  return {};
}

// The stencil reference is render pass state in SDL and not part of the pipeline, so it has to be
// set again with each bind.
void SDLPipeline::bind(SDL_GPURenderPass* pass) const {
  SDL_BindGPUGraphicsPipeline(pass, m_gpuPipeline);
  if (m_createInfo.depth_stencil_state.enable_stencil_test) {
    SDL_SetGPUStencilReference(pass, m_stencilReference);
  }
}

void SDLPipeline::release() {
  if (m_gpuPipeline != nullptr && m_device != nullptr) {
    SDL_ReleaseGPUGraphicsPipeline(m_device, m_gpuPipeline);
  }
  // Clearing the handle makes a second release do nothing, and satisfies the destructor.
  m_gpuPipeline = nullptr;
}

}  // namespace fyrne::gfx
