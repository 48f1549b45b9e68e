#include "fyrne/gfx/detail/BasicRenderBackend.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <mutex>

namespace fyrne::gfx::detail {

BasicRenderBackend::BasicRenderBackend() { m_fonts.emplace_back(); }

BasicRenderBackend::~BasicRenderBackend() = default;

// Loading and selecting fonts come with the font support; until then the font operations
// answer like the no-op back end.
Result<FontRef> BasicRenderBackend::loadFont(std::span<const std::uint8_t>) { return FontRef{}; }

void BasicRenderBackend::setDefaultFont(FontRef font) {
  std::lock_guard guard(m_lock);
  m_defaultFont = font;
}

FontEntry* BasicRenderBackend::resolveFont(FontRef&) { return nullptr; }

FontRef BasicRenderBackend::findFont(std::string_view) { return {}; }

void BasicRenderBackend::releaseFont(FontRef) {}

FontRef BasicRenderBackend::selectFontForText(std::string_view) { return {}; }

std::unique_ptr<FontEntry> BasicRenderBackend::createFontCache() {
  return std::make_unique<FontEntry>(shared_from_this());
}

Result<Nothing> BasicRenderBackend::initFontLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    return Error("Failed to initialize Freetype");
  }
  FT_Int spread = 2;
  FT_Property_Set(library, "sdf", "spread", &spread);
  m_ftLibrary = library;
  return {};
}

void BasicRenderBackend::shutdownFonts() {
  m_fonts.clear();
  m_fonts.emplace_back();
  if (m_ftLibrary != nullptr) {
    FT_Done_FreeType(m_ftLibrary);
    m_ftLibrary = nullptr;
  }
}

}  // namespace fyrne::gfx::detail
