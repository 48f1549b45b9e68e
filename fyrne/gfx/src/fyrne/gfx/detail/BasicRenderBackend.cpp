/*
 * Owns the loaded fonts and answers which one to use for an index, a name, a text or a missing
 * glyph, with the list guarded by m_lock. A FontRef is an index into that list; slot 0 stays null
 * and stands for the default font. Slots are emptied rather than erased, so the other indices keep
 * their meaning until shutdownFonts. initFontLibrary creates the FreeType library, and
 * shutdownFonts has to run before this base class is destroyed.
 */
#include "fyrne/gfx/detail/BasicRenderBackend.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <mutex>

#include "fyrne/Assert.h"
#include "fyrne/Unicode.h"

namespace fyrne::gfx::detail {

namespace {
// selectFontForText decides after this many counted code points.
constexpr int kSelectionSample = 8;
}  // namespace

// Fills slot 0 with null, so the first font loaded gets index 1.
BasicRenderBackend::BasicRenderBackend() { m_fonts.emplace_back(); }

BasicRenderBackend::~BasicRenderBackend() {
  // The fonts' atlases give their textures back through the concrete back end, which is gone
  // by now: its destructor must have released them.
  FYRNE_ASSERT(m_fonts.size() == 1 && m_fonts[0] == nullptr, "fonts released before the back end");
}

Result<FontRef> BasicRenderBackend::loadFont(std::span<const std::uint8_t> data) {
  std::lock_guard guard(m_lock);
  std::unique_ptr<FontEntry> entry = createFontCache();
  entry->cache().setSvgHooksEnabled(m_svgHooks);
  // A failed load returns before the push, so it uses up no index.
  if (auto loaded = entry->load(data); !loaded) {
    return loaded.error();
  }
  m_fonts.push_back(std::move(entry));
  const FontRef font{static_cast<std::uint32_t>(m_fonts.size() - 1), std::nullopt};
  // The first font loaded becomes the default unless setDefaultFont has already named one.
  if (m_defaultFont.index == 0) {
    m_defaultFont = font;
  }
  return font;
}

void BasicRenderBackend::setDefaultFont(FontRef font) {
  std::lock_guard guard(m_lock);
  m_defaultFont = font;
}

// Rewrites index 0 in the caller's reference to the default font, named instance included. An
// emptied slot or an index past the end gives null, and so does index 0 while there is no default.
FontEntry* BasicRenderBackend::resolveFont(FontRef& font) {
  std::lock_guard guard(m_lock);
  if (font.index == 0) {
    font = m_defaultFont;
  }
  return font.index < m_fonts.size() ? m_fonts[font.index].get() : nullptr;
}

// Looks for an exact family name in all fonts before trying prefixes, so a partial match early in
// the list cannot hide an exact one further on.
FontRef BasicRenderBackend::findFont(std::string_view name) {
  std::lock_guard guard(m_lock);
  for (std::uint32_t i = 0; i < m_fonts.size(); ++i) {
    if (m_fonts[i] != nullptr && m_fonts[i]->familyName() == name) {
      return {i, std::nullopt};
    }
  }
  for (std::uint32_t i = 0; i < m_fonts.size(); ++i) {
    if (m_fonts[i] == nullptr) {
      continue;
    }
    const std::string_view family = m_fonts[i]->familyName();
    if (name.size() >= family.size() && name.starts_with(family)) {
      // The family, one separator of any kind, then a style name.
      const std::string_view style = name.substr(std::min(name.size(), family.size() + 1));
      const std::vector<std::string>& styles = m_fonts[i]->styleNames;
      for (std::uint32_t s = 0; s < styles.size(); ++s) {
        if (styles[s] == style) {
          return {i, s};
        }
      }
    } else if (family.starts_with(name)) {
      return {i, std::nullopt};
    }
  }
  return {};
}

// Index 0, an unknown index and a font already released are ignored.
void BasicRenderBackend::releaseFont(FontRef font) {
  std::lock_guard guard(m_lock);
  if (font.index == 0 || font.index >= m_fonts.size() || m_fonts[font.index] == nullptr) {
    return;
  }
  m_fonts[font.index].reset();
}

// Gives each font a point per sampled code point it has a glyph for. Only a score above the best
// so far changes the choice, so the first font to reach a score wins a tie: if fonts 1 and 2 both
// have the first character, font 1 leads until font 2 alone has a later one. Without any hit the
// default stays.
FontRef BasicRenderBackend::selectFontForText(std::string_view text) {
  // Under the lock: a font loaded on a worker may grow the list during the walk.
  std::lock_guard guard(m_lock);
  if (text.empty()) {
    return m_defaultFont;
  }
  m_fontScratch.assign(m_fonts.size(), 0U);
  std::uint32_t best = 0;
  std::uint32_t chosen = m_defaultFont.index;
  int counted = 0;
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  while (position < end && counted < kSelectionSample) {
    const auto [next, codePoint] = unicode::decodeUtf8CodePoint(position, end);
    position = next;
    if (codePoint == 0) {
      break;
    }
    // White space and control characters do not use up the sample.
    if (unicode::isWhiteSpace(codePoint) || unicode::generalCategory(codePoint) == unicode::GeneralCategory::kCc) {
      continue;
    }
    ++counted;
    for (std::uint32_t i = 0; i < m_fonts.size(); ++i) {
      if (m_fonts[i] == nullptr || m_fonts[i]->ftFace() == nullptr) {
        continue;
      }
      // Glyph index 0 means the face lacks the character; the score is then not raised.
      if (FT_Get_Char_Index(m_fonts[i]->ftFace(), codePoint) != 0 && ++m_fontScratch[i] > best) {
        best = m_fontScratch[i];
        chosen = i;
      }
    }
  }
  return {chosen, std::nullopt};
}

FontEntry* BasicRenderBackend::fallbackFont(const FontEntry& font, char32_t codePoint, int weight, bool italic,
                                            bool preferColour) {
  std::lock_guard guard(m_lock);
  return m_fallback.find(font, codePoint, weight, italic, preferColour);
}

std::unique_ptr<FontEntry> BasicRenderBackend::createFontCache() {
  return std::make_unique<FontEntry>(*this);
}

// A failed upload is passed over, so the remaining fonts still get theirs.
void BasicRenderBackend::uploadFonts() {
  std::lock_guard guard(m_lock);
  for (const std::unique_ptr<FontEntry>& font : m_fonts) {
    if (font != nullptr) {
      (void)font->cache().upload();
    }
  }
  m_fallback.upload();
}

// Takes effect in loadFont; fonts already in the list are not touched here.
void BasicRenderBackend::setSvgHooksEnabled(bool enabled) {
  std::lock_guard guard(m_lock);
  m_svgHooks = enabled;
}

Result<Nothing> BasicRenderBackend::initFontLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    return Error("Failed to initialize Freetype");
  }
  FT_Int spread = 2;
  FT_Property_Set(library, "sdf", "spread", &spread);
  // Stored only after a successful start, so shutdownFonts finds null when there is nothing to
  // close.
  m_ftLibrary = library;
  return {};
}

// The fonts go before the library, because FT_Done_FreeType also destroys the faces still open in
// it. Putting the null slot back keeps index 0 reserved and meets the destructor's assertion. A
// second call finds no library and closes nothing.
void BasicRenderBackend::shutdownFonts() {
  std::lock_guard guard(m_lock);
  m_fonts.clear();
  m_fonts.emplace_back();
  m_fallback.clear();
  if (m_ftLibrary != nullptr) {
    FT_Done_FreeType(m_ftLibrary);
    m_ftLibrary = nullptr;
  }
}

}  // namespace fyrne::gfx::detail
