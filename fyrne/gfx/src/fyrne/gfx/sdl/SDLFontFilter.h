#pragma once

#include <array>

#include "fyrne/gfx/sdl/SDLFilter.h"

namespace fyrne::gfx {

// Glyph quads sampled from font atlases (2D array textures): font.frag for one-channel atlases,
// font_color.frag for RGBA ones. Both pipelines blend, whatever the draw asks for.
class SDLFontFilter final : public SDLFilter {
public:
  Result<Nothing> create(SDL_GPUDevice* device, vfs::FileSystem& shaders) override;
  bool samplesTexture() const override { return true; }
  void destroy() override;
  const SDLPipeline& pipeline(bool blend, std::uint32_t textureFormat) const override;
  void pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                    Vector2<int> textureSize, float contentScale) const override;

private:
  std::array<SDLPipeline, 2> m_pipelines;  // font.frag, font_color.frag
};

}  // namespace fyrne::gfx
