/*
 * Supplies what is specific to this filter on top of the shared blend variant base: create() names
 * the shader pair and fills m_pipelines, accepts() checks the record's type, and pushUniforms()
 * turns the inherited m_params into shader input.
 */
#include "fyrne/gfx/sdl/SDLRoundedRectFilter.h"

#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/sdl/FilterUniforms.h"

namespace fyrne::gfx {

Result<Nothing> SDLRoundedRectFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  return createBlendVariants(m_pipelines, device, shaders,
                             {"roundedrect.vert", 0, "Failed to create rounded rect filter vertex shader: {}"},
                             {"roundedrect.frag", 0, "Failed to create rounded rect filter fragment shader: {}"},
                             "Failed to create rounded rect filter pipeline: {}");
}

bool SDLRoundedRectFilter::accepts(const Any* params) const {
  // The record itself only; setParams also takes an engaged optional of it.
  return params != nullptr && params->isExactly<RoundedRectFilterParams>();
}

void SDLRoundedRectFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                        Vector2<int>, float contentScale) const {
  pushMatrix(commands, mvp);
  // The block can live on the stack because SDL copies pushed uniform data during the call. The
  // texture size stays unnamed because nothing here depends on it.
  const RoundedRectUniforms block = makeRoundedRectUniforms(color, m_params, contentScale);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

}  // namespace fyrne::gfx
