/*
 * Implements the font, blur, colour adjust and rounded rectangle filters. For each, create loads
 * the shaders and builds two pipelines, pipeline picks one of them for a draw, and pushUniforms
 * sends the matrix and the fragment block that the shaders read. The font filter picks by texture
 * format; the others pick by blending and share createBlendVariants. Pipelines must be created
 * before a draw can use them.
 */
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/sdl/FilterUniforms.h"
#include "fyrne/gfx/sdl/SDLBlurFilter.h"
#include "fyrne/gfx/sdl/SDLColorAdjustFilter.h"
#include "fyrne/gfx/sdl/SDLFontFilter.h"
#include "fyrne/gfx/sdl/SDLRoundedRectFilter.h"
#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

// ---- font ----------------------------------------------------------------------------------

Result<Nothing> SDLFontFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  // The shaders are locals: they are needed while the pipelines are built, not for drawing. One
  // vertex shader serves both pipelines.
  SDLShader vertex;
  SDLShader coverage;
  SDLShader color;
  if (auto r = loadShader(vertex, device, shaders, "font.vert", 0, "Failed to create font vertex shader: {}"); !r) {
    return r;
  }
  if (auto r = loadShader(coverage, device, shaders, "font.frag", 1, "Failed to create font fragment shader: {}"); !r) {
    return r;
  }
  if (auto r = loadShader(color, device, shaders, "font_color.frag", 1, "Failed to create font fragment shader: {}");
      !r) {
    return r;
  }
  // This order sets the meaning of the indices in m_pipelines: 0 is font.frag, 1 is
  // font_color.frag. pipeline depends on it.
  const SDLShader* fragments[] = {&coverage, &color};
  for (std::size_t i = 0; i < m_pipelines.size(); ++i) {
    SDLPipeline& pipeline = m_pipelines[i];
    pipeline.setFilterPreset(true);
    pipeline.setShaders(vertex, *fragments[i]);
    pipeline.setGlyphLayout();
    if (auto r = buildPipeline(pipeline, device, "Failed to create font pipeline: {}"); !r) {
      // A pipeline built in an earlier turn is kept; destroy releases it.
      return r;
    }
  }
  return {};
}

void SDLFontFilter::destroy() { releasePipelines(m_pipelines); }

// Format 1 is the one-channel case and gets index 0; every other value gets the colour pipeline.
// The blend flag is ignored because both pipelines were built with blending on.
const SDLPipeline& SDLFontFilter::pipeline(bool, std::uint32_t textureFormat) const {
  return m_pipelines[textureFormat == 1 ? 0 : 1];
}

// Both font fragment shaders take just the blend colour, so the shared matrix and colour push is
// enough.
void SDLFontFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                 Vector2<int>, float) const {
  pushMatrixAndColor(commands, mvp, color);
}

// ---- blur ----------------------------------------------------------------------------------

Result<Nothing> SDLBlurFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  // The fragment shader is named first and so loaded first; the 1 is its sampler for the texture
  // being blurred.
  return createBlendVariants(m_pipelines, device, shaders,
                             {"blur.frag", 1, "Failed to create blur fragment shader: {}"},
                             {"mesh2d_textured.vert", 0, "Failed to create blur vertex shader: {}"},
                             "Failed to create blur filter pipeline: {}");
}

void SDLBlurFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                 Vector2<int> textureSize, float contentScale) const {
  pushMatrix(commands, mvp);
  // The block holds steps in texture coordinates, so it depends on the texture of this draw and
  // cannot be computed once when the parameters are set.
  const BlurUniforms block = makeBlurUniforms(color, m_params, textureSize, contentScale);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

// ---- colour adjust -------------------------------------------------------------------------

Result<Nothing> SDLColorAdjustFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  // Uses the same vertex shader as the blur filter; only the fragment stage differs.
  return createBlendVariants(m_pipelines, device, shaders,
                             {"coloradjust.frag", 1, "Failed to create coloradjust fragment shader: {}"},
                             {"mesh2d_textured.vert", 0, "Failed to create coloradjust vertex shader: {}"},
                             "Failed to create coloradjust filter pipeline: {}");
}

void SDLColorAdjustFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                        Vector2<int>, float) const {
  pushMatrix(commands, mvp);
  // The draw colour travels in the same block as the adjustments, so this one push replaces the
  // colour push of pushMatrixAndColor.
  const ColorAdjustUniforms block = makeColorAdjustUniforms(color, m_params);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

// ---- rounded rectangle ---------------------------------------------------------------------

Result<Nothing> SDLRoundedRectFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
  // Neither stage has a sampler, as the shape comes from the uniforms alone. The vertex shader is
  // named first here; createBlendVariants tells the stages apart by the ".vert" ending.
  return createBlendVariants(m_pipelines, device, shaders,
                             {"roundedrect.vert", 0, "Failed to create rounded rect filter vertex shader: {}"},
                             {"roundedrect.frag", 0, "Failed to create rounded rect filter fragment shader: {}"},
                             "Failed to create rounded rect filter pipeline: {}");
}

// Compares the addresses of the type records, so the type has to match exactly. A null pointer or
// a value without a valid type is refused before that.
bool SDLRoundedRectFilter::accepts(const Any* params) const {
  return params != nullptr && params->type().isValid() && &params->type() == &typeInfo<RoundedRectFilterParams>();
}

// The draw colour becomes the fill. The content scale is needed for the softness, the texture size
// is not, since no texture is sampled.
void SDLRoundedRectFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                        Vector2<int>, float contentScale) const {
  pushMatrix(commands, mvp);
  const RoundedRectUniforms block = makeRoundedRectUniforms(color, m_params, contentScale);
  SDL_PushGPUFragmentUniformData(commands, 0, &block, sizeof(block));
}

}  // namespace fyrne::gfx
