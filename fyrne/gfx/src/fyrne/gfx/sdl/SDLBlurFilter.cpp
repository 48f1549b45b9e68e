/*
 * Draws textured quads through the blur shaders, building a blended and an unblended pipeline and
 * pushing the matrix and the blur block for a draw.
 */
#include "fyrne/gfx/sdl/SDLBlurFilter.h"

#include "fyrne/gfx/sdl/FilterUniforms.h"

namespace fyrne::gfx {

Result<Nothing> SDLBlurFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  return createBlendVariants(m_pipelines, device, shaders,
                             {"blur.frag", 1, "Failed to create blur fragment shader: {}"},
                             {"mesh2d_textured.vert", 0, "Failed to create blur vertex shader: {}"},
                             "Failed to create blur filter pipeline: {}");
}

// The texture size matters here because the shader steps in texture coordinates, so the same blur
// distance becomes a smaller step on a larger texture.
void SDLBlurFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                 Vector2<int> textureSize, float contentScale) const {
  pushMatrix(commands, mvp);
  const BlurUniforms block = makeBlurUniforms(color, m_params, textureSize, contentScale);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

}  // namespace fyrne::gfx
