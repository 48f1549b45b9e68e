// Font files read by the render back end: FreeType and HarfBuzz parse them, and our code takes
// what they report (names, named instances, glyph bitmaps of every pixel mode, SVG glyph
// documents drawn by our hooks) into the font list, the variations and the glyph atlas.

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fyrne/gfx/detail/FontVariation.h"
#include "support/RecordingRenderBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  auto backend = std::make_shared<testing::RecordingRenderBackend>();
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
