/*
 * Answers the RenderBackend interface with constants and keeps no state, so code that registers
 * filters, makes textures or loads fonts runs where nothing is drawn. The handles it gives out are
 * all alike and lead to nothing: a texture has no layers and a font no entry.
 */
#pragma once

#include "fyrne/gfx/RenderBackend.h"

namespace fyrne::gfx {

// The back end of hosts without video: every operation succeeds and produces nothing, so
// drawing code runs unchanged.
class DummyRenderBackend final : public RenderBackend {
public:
  void shutdown() override {}
  std::string_view name() const override { return "Dummy"; }
  bool isValid() const override { return true; }
  // Has no body here: DummyRenderContext holds a DummyRenderBackend by value, so its header
  // includes this one and cannot be included back.
  Result<std::unique_ptr<RenderContext>> createRenderContext(SDL_Window* window) override;
  Result<std::uint32_t> registerFilter(TypeId) override { return 0U; }
  // Every texture gets reference 0, so two created textures cannot be told apart by it.
  Result<TextureRef> createTexture(const ImageDataRef&) override { return TextureRef{0}; }
  Result<Nothing> updateTextureRows(TextureRef, const ImageDataRef&, std::uint32_t, std::uint32_t,
                                    std::uint32_t) override {
    return {};
  }
  Result<Nothing> updateTexture(TextureRef, const ImageDataRef&) override { return {}; }
  // Reads nothing: the destination stays as it is.
  Result<Nothing> readTexture(TextureRef, Image&) override { return {}; }
  void destroyTexture(TextureRef) override {}
  Vector2<int> textureSize(TextureRef) const override { return {}; }
  std::uint32_t textureLayerCount(TextureRef) const override { return 0; }
  std::int32_t textureFormat(TextureRef) const override { return kPixelFormatNone; }
  int maxTextureSide() const override { return kMaxTextureSide; }
  // Succeeds for any bytes, yet resolveFont() gives null for the result, so callers must still
  // check the entry.
  Result<FontRef> loadFont(std::span<const std::uint8_t>) override { return FontRef{}; }
  void setDefaultFont(FontRef) override {}
  detail::FontEntry* resolveFont(FontRef&) override { return nullptr; }
  FontRef findFont(std::string_view) override { return {}; }
  void releaseFont(FontRef) override {}
  FontRef selectFontForText(std::string_view) override { return {}; }
  FT_LibraryRec_* fontLibrary() const override { return nullptr; }
  RenderBackendDebugInfo debugInfo() const override { return {}; }
};

}  // namespace fyrne::gfx
