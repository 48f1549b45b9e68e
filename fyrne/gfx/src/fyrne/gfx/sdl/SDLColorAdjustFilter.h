#pragma once

#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/sdl/SDLBlendVariantFilter.h"

namespace fyrne::gfx {

// A textured quad with its hue shifted and its saturation and value scaled.
class SDLColorAdjustFilter final : public SDLBlendVariantFilter<ColorAdjustFilterParams> {
public:
  Result<Nothing> create(SDL_GPUDevice* device, vfs::FileSystem& shaders) override;
  bool samplesTexture() const override { return true; }
  void pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                    Vector2<int> textureSize, float contentScale) const override;
};

}  // namespace fyrne::gfx
