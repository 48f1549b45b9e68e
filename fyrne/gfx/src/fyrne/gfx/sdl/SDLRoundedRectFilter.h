#pragma once

#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/sdl/SDLBlendVariantFilter.h"

namespace fyrne::gfx {

// A rectangle with rounded corners, a border and a soft edge, computed per pixel; the draw
// colour is the fill.
class SDLRoundedRectFilter final : public SDLBlendVariantFilter<RoundedRectFilterParams> {
public:
  Result<Nothing> create(SDL_GPUDevice* device, vfs::FileSystem& shaders) override;
  // Only a value whose registered type is RoundedRectFilterParams, an optional of it included;
  // setParams still copies only a value or an engaged optional.
  bool accepts(const Any* params) const override;
  void pushUniforms(SDL_GPUCommandBuffer* commands, const Matrix4& mvp, const Color4<float>& color,
                    Vector2<int> textureSize, float contentScale) const override;
};

}  // namespace fyrne::gfx
