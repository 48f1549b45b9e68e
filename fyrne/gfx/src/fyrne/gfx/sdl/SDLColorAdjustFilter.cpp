/*
 * Draws textured quads through the colour adjust shaders, with one pipeline that blends and one
 * that does not, and hands the stored parameters to the fragment shader for a draw.
 */
#include "fyrne/gfx/sdl/SDLColorAdjustFilter.h"

#include "fyrne/gfx/sdl/FilterUniforms.h"

namespace fyrne::gfx {

Result<Nothing> SDLColorAdjustFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  return createBlendVariants(m_pipelines, device, shaders,
                             {"coloradjust.frag", 1, "Failed to create coloradjust fragment shader: {}"},
                             {"mesh2d_textured.vert", 0, "Failed to create coloradjust vertex shader: {}"},
                             "Failed to create coloradjust filter pipeline: {}");
}

// Texture size and content scale stay unnamed because the hue, saturation and lightness values do
// not depend on either.
void SDLColorAdjustFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                        Vector2<int>, float) const {
  pushMatrix(commands, mvp);
  const ColorAdjustUniforms block = makeColorAdjustUniforms(color, m_params);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

}  // namespace fyrne::gfx
