#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/detail/ElementImpl.h"
#include "elements/TextEditorState.h"

namespace qeth::program::testing {

// A glyph a text element drew: from the element's text layout, where the window shows it, and
// how it compares with the .notdef glyph of the element's font (the box a font draws for a
// character it lacks).
struct DrawnGlyph {
  std::uint32_t cluster = 0;  // byte offset of its first character in the element's text
  std::uint32_t glyph = 0;    // its index in its font; 0 is the font's .notdef
  fyrne::gfx::Rect<float> box;  // its quad in window coordinates
  // The window shows the text's colour inside the box.
  bool inked = false;
  // How much the window's ink where the font's .notdef glyph would stand at this glyph's pen
  // position matches that glyph: shared ink over all ink of either, 0 to 1 (the box drawn there
  // gives about 1).
  float notdefLikeness = 0.0F;
};

// A text element's own colours on the window's pixels: the commonest pixel of its box is the
// background, the one farthest from it the text's; ink is what stands out from the background by
// more than a third of that.
class TextInk {
public:
  TextInk(const fyrne::gui::Element& text, const fyrne::gfx::Image& window) : m_window(window) {
    const fyrne::gfx::Rect<float> area = text.toScreen(text.getRect());
    std::map<std::uint32_t, int> counts;
    for (int y = static_cast<int>(area.xy.y); y < static_cast<int>(area.xy.y + area.wh.y); ++y) {
      for (int x = static_cast<int>(area.xy.x); x < static_cast<int>(area.xy.x + area.wh.x); ++x) {
        ++counts[pixelAt(x, y)];
      }
    }
    if (counts.empty()) {
      return;
    }
    m_background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                   })->first;
    for (const auto& [colour, count] : counts) {
      m_contrast = std::max(m_contrast, distance(colour, m_background));
    }
  }

  bool at(int x, int y) const { return distance(pixelAt(x, y), m_background) * 100 > m_contrast * 35; }
  // Whether any pixel of the window rectangle is ink.
  bool in(const fyrne::gfx::Rect<float>& area) const {
    for (int y = static_cast<int>(area.xy.y); y < static_cast<int>(area.xy.y + area.wh.y); ++y) {
      for (int x = static_cast<int>(area.xy.x); x < static_cast<int>(area.xy.x + area.wh.x); ++x) {
        if (at(x, y)) {
          return true;
        }
      }
    }
    return false;
  }

private:
  std::uint32_t pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_window.size.x || y >= m_window.size.y) {
      return m_background;
    }
    const std::uint8_t* p = m_window.data + (static_cast<std::size_t>(y) * m_window.size.x + x) * 4;
    return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  }
  static int distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
      sum += std::abs(static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU));
    }
    return sum;
  }

  const fyrne::gfx::Image& m_window;
  std::uint32_t m_background = 0;
  int m_contrast = 1;
};

// The text layout of a text or a text editing element; null for another element.
inline fyrne::gfx::TextLayout* textLayoutOf(const fyrne::gui::Element& element) {
  using fyrne::gui::detail::ElementImpl;
  if (auto* layout = ElementImpl::getState<fyrne::gfx::TextLayout>(element)) {
    return layout;
  }
  auto* editor = ElementImpl::getState<fyrne::gui::TextEditorState>(element);
  return editor != nullptr ? &editor->editor.layout() : nullptr;
}

// The glyphs a left-aligned text or text editing element drew in its last frame, in the order of
// its text (none for another element, or before it was drawn), as `window` (the window's
// pixels) shows them.
inline std::vector<DrawnGlyph> drawnGlyphs(const fyrne::gui::Element& text, const fyrne::gfx::Image& window) {
  using fyrne::gfx::Vector2;
  std::vector<DrawnGlyph> found;
  fyrne::gfx::TextLayout* layout = textLayoutOf(text);
  fyrne::gfx::detail::FontVariation* font = layout != nullptr ? layout->slotVariation(0) : nullptr;
  if (font == nullptr || window.format != fyrne::gfx::kPixelFormatRGBA8) {
    return found;
  }
  const fyrne::gfx::detail::GlyphInfo notdef = font->glyph(0);
  const fyrne::gfx::Image& atlas = font->atlas().image();
  const TextInk colours(text, window);
  const auto inkAt = [&](int x, int y) { return colours.at(x, y); };

  const auto& glyphs = layout->glyphs();
  for (const fyrne::gfx::TextLayout::Line& line : layout->lines()) {
    if (!line.meshValid) {
      continue;
    }
    for (std::uint32_t g = line.glyphStartIdx; g < line.glyphEndIdx; ++g) {
      const std::uint32_t quad = line.quadStarts[g - line.glyphStartIdx];
      if (line.quadStarts[g - line.glyphStartIdx + 1] == quad || (quad + 1) * 4 > line.mesh.vertices.size()) {
        continue;  // skipped or cut off
      }
      const auto& a = line.mesh.vertices[quad * 4].position;
      const auto& b = line.mesh.vertices[quad * 4 + 2].position;
      const Vector2<float> topLeft = text.toScreen(Vector2<float>{std::min(a.x, b.x), std::min(a.y, b.y)});
      const Vector2<float> bottomRight = text.toScreen(Vector2<float>{std::max(a.x, b.x), std::max(a.y, b.y)});
      DrawnGlyph drawn;
      drawn.cluster = glyphs[g].cluster;
      drawn.glyph = glyphs[g].glyph;
      drawn.box = {topLeft, {bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}};
      // Where the font's .notdef glyph would stand at this glyph's pen position: the drawn quad
      // less the glyph's own bearing, plus the box's.
      fyrne::gfx::detail::FontVariation* own = layout->slotVariation(glyphs[g].font);
      const fyrne::gfx::detail::GlyphInfo info =
          own != nullptr ? own->glyph(glyphs[g].glyph) : fyrne::gfx::detail::GlyphInfo{};
      const float pen = std::min(a.x, b.x) - info.quad.left;
      const float lineTop = line.rect.xy.y;
      const Vector2<float> notdefTopLeft =
          text.toScreen(Vector2<float>{pen + notdef.quad.left, lineTop + notdef.quad.top});
      const Vector2<float> notdefBottomRight =
          text.toScreen(Vector2<float>{pen + notdef.quad.right, lineTop + notdef.quad.bottom});
      // The .notdef glyph's coverage there, pixel by pixel, against the window's ink.
      const int columns = static_cast<int>(std::lround((notdef.uv.right - notdef.uv.left) * 1024.0F));
      const int rows = static_cast<int>(std::lround((notdef.uv.bottom - notdef.uv.top) * 1024.0F));
      const int left = static_cast<int>(std::lround(notdef.uv.left * 1024.0F));
      const int top = static_cast<int>(std::lround(notdef.uv.top * 1024.0F)) + static_cast<int>(notdef.layer) * 1024;
      const float stepX = (notdefBottomRight.x - notdefTopLeft.x) / static_cast<float>(std::max(columns, 1));
      const float stepY = (notdefBottomRight.y - notdefTopLeft.y) / static_cast<float>(std::max(rows, 1));
      int shared = 0;
      int either = 0;
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          const int x = static_cast<int>(notdefTopLeft.x + (static_cast<float>(column) + 0.5F) * stepX);
          const int y = static_cast<int>(notdefTopLeft.y + (static_cast<float>(row) + 0.5F) * stepY);
          const bool ink = inkAt(x, y);
          const bool box = atlas.data[static_cast<std::size_t>(top + row) * atlas.size.x + left + column] > 90;
          shared += ink && box ? 1 : 0;
          either += ink || box ? 1 : 0;
        }
      }
      // Whether the window shows the text's colour inside the glyph's own quad.
      int inked = 0;
      for (int y = static_cast<int>(drawn.box.xy.y); y < static_cast<int>(drawn.box.xy.y + drawn.box.wh.y) + 1; ++y) {
        for (int x = static_cast<int>(drawn.box.xy.x); x < static_cast<int>(drawn.box.xy.x + drawn.box.wh.x) + 1; ++x) {
          inked += inkAt(x, y) ? 1 : 0;
        }
      }
      drawn.inked = inked > 0;
      drawn.notdefLikeness = either > 0 ? static_cast<float>(shared) / static_cast<float>(either) : 0.0F;
      found.push_back(drawn);
    }
  }
  return found;
}

}  // namespace qeth::program::testing
