/*
 * Draws glyphs with one of two blending pipelines that share a vertex shader and the glyph vertex
 * layout. The texture format of a draw selects the fragment shader.
 */
#include "fyrne/gfx/sdl/SDLFontFilter.h"

#include "fyrne/gfx/sdl/SDLShader.h"

namespace fyrne::gfx {

Result<Nothing> SDLFontFilter::create(SDL_GPUDevice* device, vfs::FileSystem& shaders) {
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
  // The order has to match pipeline, which takes index 0 for format 1 and index 1 for the rest.
  const SDLShader* fragments[] = {&coverage, &color};
  for (std::size_t i = 0; i < m_pipelines.size(); ++i) {
    SDLPipeline& pipeline = m_pipelines[i];
    // Blending is on for both, which is why pipeline can ignore its blend argument.
    pipeline.setFilterPreset(true);
    pipeline.setShaders(vertex, *fragments[i]);
    pipeline.setGlyphLayout();
    if (auto r = buildPipeline(pipeline, device, "Failed to create font pipeline: {}"); !r) {
      return r;
    }
  }
  return {};
}

// Also clears up after a create that failed between the two pipelines.
void SDLFontFilter::destroy() { releasePipelines(m_pipelines); }

const SDLPipeline& SDLFontFilter::pipeline(bool, std::uint32_t textureFormat) const {
  return m_pipelines[textureFormat == 1 ? 0 : 1];
}

void SDLFontFilter::pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                                 Vector2<int>, float) const {
  pushMatrixAndColor(commands, mvp, color);
}

}  // namespace fyrne::gfx
