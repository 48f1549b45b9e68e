// Font files read by the render back end: FreeType and HarfBuzz parse them, and our code takes
// what they report (names, named instances, glyph bitmaps of every pixel mode, SVG glyph
// documents drawn by our hooks) into the font list, the variations and the glyph atlas.
//
// The back end keeps no texture pixels: copying each new font's 1024 x 1024 atlas layer into a
// recorded texture (and again on upload) took most of the time per input. It checks instead
// that every upload hands over rows that lie inside the atlas image.

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "Check.h"
#include "fyrne/gfx/detail/BasicRenderBackend.h"
#include "fyrne/gfx/detail/FontVariation.h"

namespace {

using namespace fyrne::gfx;

// Textures are numbers; only the views handed over are checked.
class AtlasCheckingBackend final : public detail::BasicRenderBackend {
public:
  AtlasCheckingBackend() { (void)initFontLibrary(); }
  ~AtlasCheckingBackend() override { shutdownFonts(); }

  void shutdown() override { shutdownFonts(); }
  std::string_view name() const override { return "AtlasChecking"; }
  bool isValid() const override { return true; }
  fyrne::Result<std::unique_ptr<RenderContext>> createRenderContext(SDL_Window*) override {
    return fyrne::Error("Not supported");
  }
  fyrne::Result<std::uint32_t> registerFilter(fyrne::TypeId) override { return 0U; }

  fyrne::Result<TextureRef> createTexture(const ImageDataRef& image) override {
    fuzzing::check(image.rowStride() > 0);
    return TextureRef{++m_lastTexture};
  }
  fyrne::Result<fyrne::Nothing> updateTextureRows(TextureRef texture, const ImageDataRef& image,
                                                  std::uint32_t firstRow, std::uint32_t rowCount,
                                                  std::uint32_t layerCount) override {
    fuzzing::check(texture.value != 0 && texture.value <= m_lastTexture && image.rowStride() > 0 && rowCount > 0);
    fuzzing::check(static_cast<unsigned long long>(firstRow) + rowCount <= static_cast<unsigned long long>(image.size.y));
    fuzzing::check(layerCount > 0 && image.size.y % static_cast<int>(layerCount) == 0);
    return {};
  }
  fyrne::Result<fyrne::Nothing> updateTexture(TextureRef texture, const ImageDataRef& image) override {
    return updateTextureRows(texture, image, 0, static_cast<std::uint32_t>(image.size.y), 1);
  }
  fyrne::Result<fyrne::Nothing> readTexture(TextureRef, Image&) override { return fyrne::Error("Not kept"); }
  void destroyTexture(TextureRef) override {}
  Vector2<int> textureSize(TextureRef) const override { return {}; }
  std::uint32_t textureLayerCount(TextureRef) const override { return 0; }
  std::int32_t textureFormat(TextureRef) const override { return kPixelFormatNone; }
  int maxTextureSide() const override { return kMaxTextureSide; }
  RenderBackendDebugInfo debugInfo() const override { return {}; }

private:
  std::uint32_t m_lastTexture = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto backend = std::make_shared<AtlasCheckingBackend>();
  auto font = backend->loadFont(std::span<const std::uint8_t>(data, size));
  if (font) {
    (void)backend->findFont("Seed Bold");
    (void)backend->selectFontForText("Ab \xD9\x85");
    FontRef ref = *font;
    detail::FontEntry* entry = backend->resolveFont(ref);
    detail::FontVariationKey key;
    key.size = 24.0F;
    key.scale = 1.5F;
    key.namedInstance = entry->styleNames.empty() ? std::nullopt : std::optional<std::uint32_t>(0);
    key.wght = 700;
    if (detail::FontVariation* sized = entry->variation(key)) {
      hb_buffer_t* buffer = hb_buffer_create();
      hb_buffer_add_utf8(buffer, "AVATAR office fi", -1, 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(sized->hbFont(), buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
      for (unsigned i = 0; i < count; ++i) {
        (void)sized->glyph(glyphs[i].codepoint);
      }
      hb_buffer_destroy(buffer);
      (void)entry->cache().upload();
    }
  }
  backend->shutdown();
  return 0;
}
