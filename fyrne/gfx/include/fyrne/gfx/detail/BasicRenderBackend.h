#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/detail/FontEntry.h"
#include "fyrne/gfx/detail/FontFallback.h"
#include "fyrne/platform/CriticalSection.h"

namespace fyrne::gfx::detail {

// The part of the concrete back ends shared by all: the re-entrant lock, the FreeType library
// and the font list, whose slot 0 is always empty so that real fonts have indexes from 1.
// Released fonts leave empty slots; slots are never reused. The fallback fonts for characters
// the loaded fonts lack stay outside the list, kept until shutdownFonts.
//
// m_lock guards the font list, the default font and the selection counters (and, in the
// concrete back ends, textures, filters and frame uploads). It is re-entrant: releasing a font
// destroys its atlas textures through destroyTexture, which takes it again.
class BasicRenderBackend : public RenderBackend {
public:
  BasicRenderBackend();
  ~BasicRenderBackend() override;

  Result<FontRef> loadFont(std::span<const std::uint8_t> data) override;
  void setDefaultFont(FontRef font) override;
  FontEntry* resolveFont(FontRef& font) override;
  FontRef findFont(std::string_view name) override;
  void releaseFont(FontRef font) override;
  FontRef selectFontForText(std::string_view text) override;
  FontEntry* fallbackFont(const FontEntry& font, char32_t codePoint, int weight, bool italic,
                          bool preferColour) override;
  FT_LibraryRec_* fontLibrary() const override { return m_ftLibrary; }

  // A new, empty font entry bound to this back end.
  virtual std::unique_ptr<FontEntry> createFontCache();

  // Hands the changed glyph-atlas rows of every font (the fallback fonts too) to the texture
  // side; errors are dropped.
  // Runs first in the frame's update, before the pending textures are uploaded.
  void uploadFonts();

  // Whether fonts with OpenType-SVG glyphs get the SVG rendering hooks (on by default; off only
  // to show how such glyphs fail without them). Applies to fonts loaded afterwards.
  void setSvgHooksEnabled(bool enabled);

  CriticalSection& lock() noexcept { return m_lock; }

protected:
  // Creates the FreeType library (the signed-distance-field spread set to 2).
  Result<Nothing> initFontLibrary();
  // Releases the fonts and the library; the font list is left with its empty slot 0. Every
  // concrete back end calls it from its destructor, while its texture side still works.
  void shutdownFonts();

  mutable CriticalSection m_lock{LockRank::kRenderBackend, "BasicRenderBackend::m_lock"};
  FT_LibraryRec_* m_ftLibrary = nullptr;
  FontRef m_defaultFont;
  std::vector<std::unique_ptr<FontEntry>> m_fonts;
  FontFallback m_fallback{*this};
  // Scratch of selectFontForText: hits per font slot, kept between calls.
  std::vector<std::uint32_t> m_fontScratch;
  bool m_svgHooks = true;
};

}  // namespace fyrne::gfx::detail
