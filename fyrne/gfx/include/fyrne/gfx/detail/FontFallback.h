#pragma once

#include <memory>

#include "fyrne/Result.h"

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

class FontEntry;

// The fonts installed on the system that draw the characters a loaded font lacks, found through
// fontconfig: the installed fonts sorted by how well they match the font's family, weight and
// slant (once per font, weight and slant), the first that has the character taken (a colour font
// first for a character shown as emoji). A font file is loaded once and kept, with its glyph
// atlases, until clear. The back end calls it under its lock.
class FontFallback {
public:
  // The back end must outlive the fallback fonts.
  explicit FontFallback(RenderBackend& backend);
  ~FontFallback();
  FontFallback(const FontFallback&) = delete;
  FontFallback& operator=(const FontFallback&) = delete;

  // The font for a code point that `font` lacks, or null when no installed font has it. `weight`
  // is an OpenType weight (400 regular, 700 bold).
  FontEntry* find(const FontEntry& font, char32_t codePoint, int weight, bool italic, bool preferColour);
  // Hands the changed atlas rows of the fallback fonts to the back end; goes on after a failure.
  void upload();
  // Releases every fallback font and forgets what was found.
  void clear();
  // Fallback fonts loaded so far.
  std::size_t fontCount() const noexcept;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::gfx::detail
