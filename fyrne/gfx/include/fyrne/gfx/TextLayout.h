#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Result.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/Mesh.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/detail/FontVariationKey.h"
#include "fyrne/gfx/detail/TextRuns.h"

namespace fyrne::gfx {

class RenderBackend;
class RenderContext;

namespace detail {
class FontEntry;
class FontVariation;
class GraphemeBreaks;
}

// How lines break when they reach the maximum width.
enum class TextWrap : std::int32_t {
  kNone = 0,       // never: lines end only at line feeds
  kBreakWord = 1,  // at the last blank; a word wider than the line overflows
  kBreakAll = 2,   // between any two glyphs, at least one glyph per line
};

// What a line wider than the maximum width shows at its end.
enum class TextOverflow : std::int32_t {
  kClip = 0,
  kEllipsis = 1,  // the line is cut before the maximum width and ends with "…"
};

// Alphabetic, a number (categories Nd, Nl, No) or "_".
bool isWordChar(char32_t codePoint) noexcept;

// A pair of byte offsets into a text, in either order.
struct TextRange {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// UTF-8 text shaped with HarfBuzz in a font of the context's back end, broken into lines,
// aligned, and drawn through the context: one glyph mesh per line, built only for lines that
// are drawn, with a selection highlight and an underline. Before shaping, the text is split into
// runs by the bidirectional algorithm, by script and by font: the chosen font draws every
// character it has, fallback fonts of the system (the back end's fallbackFont) the others; each
// run is shaped in its own direction and the pieces of each line are laid out in visual order.
// Answers the text editor's queries (offset under a point, caret rectangle, word and line
// ranges) and measures itself for the flexbox layout. Everything is computed lazily and cached
// until a change invalidates it; every query lays the text out first. Positions are logical
// units; x of a line is relative to the alignment anchor (lines of centred text have negative
// x). Used by one thread at a time.
class TextLayout {
public:
  // A shaped glyph, in logical order: the glyphs of a run follow its clusters also when it runs
  // right to left.
  struct Glyph {
    std::uint32_t glyph = 0;  // index in its font
    std::uint32_t cluster = 0;  // byte offset of its first character
    std::int32_t xAdvance = 0;  // 26.6 device pixels
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::uint32_t font = 0;  // font slot: 0 the chosen font, others fallback fonts
  };
  // Glyphs of one line that run in one direction; a line's pieces stand in visual order, left
  // to right.
  struct Piece {
    std::uint32_t glyphBegin = 0;
    std::uint32_t glyphEnd = 0;
    bool rightToLeft = false;
  };
  // The line mesh's quads from `quadBegin` on draw from the atlas of one font slot.
  struct FontBatch {
    std::uint32_t quadBegin = 0;
    std::uint32_t font = 0;
  };

  struct Line {
    Rect<float> rect;
    // Bytes of the first glyph's cluster up to the cluster after the last glyph.
    TextRange range;
    // Glyphs of the shaping result, end exclusive.
    std::uint32_t glyphStartIdx = 0;
    std::uint32_t glyphEndIdx = 0;
    // The base direction of the line's paragraph.
    bool rightToLeft = false;
    // The pieces of a line that mixes directions, and each glyph's left edge from the line's x
    // (in logical order); both empty when the whole line runs in its base direction.
    std::vector<Piece> pieces;
    std::vector<float> glyphX;
    // The quads hold the glyphs in logical order (the ellipsis quads after all of them).
    GlyphMesh mesh;
    std::vector<FontBatch> batches;
    // Per glyph of the line and one past the last: how many quads the mesh holds before it
    // (skipped and cut-off glyphs have none; the ellipsis quads follow all of them).
    std::vector<std::uint32_t> quadStarts;
    bool meshValid = false;
  };

  // The context (and its back end) must outlive the layout.
  explicit TextLayout(RenderContext* gfx);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Replaces the bytes of `range` by `text` and returns how many bytes were inserted. The range
  // is clamped to the text and snapped forward to code-point boundaries, then narrowed to the
  // bytes that change, and written back. Insertion stops at the character limit.
  std::size_t replace(std::string_view text, TextRange& range);
  const std::string& text() const noexcept { return m_str; }
  // Code points in the text.
  std::uint32_t length() const noexcept { return m_length; }

  // OpenType features: each enabled tag on, then each disabled tag off, over the whole text.
  void setFeatures(std::span<const std::string_view> enabled, std::span<const std::string_view> disabled);
  // Rounded to a multiple of 0.1.
  void setMaxWidth(float width);
  void setLineHeightFactor(std::optional<float> factor);
  void setLineHeight(std::optional<float> height);
  void setFont(FontRef font);
  void setFontSize(float size);
  void setFontWeight(std::optional<std::int32_t> weight);
  void setAlign(HorizontalAlign align);
  void setWrap(TextWrap wrap);
  void setOverflow(TextOverflow overflow);
  // 1: blanks at the start of a line take no room and draw nothing.
  void setWhiteSpaceMode(std::int32_t mode);
  void setMaxLength(std::uint32_t maxLength) noexcept { m_maxLength = maxLength; }
  void setSelection(TextRange range);
  void setUnderline(TextRange range);
  // Multiply the context colour (per channel, / 255) for plain and selected text.
  void setTextColor(Color4<unsigned char> color) noexcept { m_textColor = color; }
  void setSelectedTextColor(Color4<unsigned char> color) noexcept { m_selectedTextColor = color; }
  // Vertex colours of the highlights.
  void setSelectionColor(Color4<unsigned char> color);
  void setUnderlineColor(Color4<unsigned char> color);

  float maxWidth() const noexcept { return m_maxWidth; }
  TextWrap wrap() const noexcept { return m_wrap; }
  TextOverflow overflow() const noexcept { return m_overflow; }
  HorizontalAlign align() const noexcept { return m_align; }
  TextRange selection() const noexcept { return m_selection; }
  TextRange underline() const noexcept { return m_underline; }

  // Lays the text out when a change invalidated it.
  void update();
  // The variation of the chosen font (or of the font that covers the text best), or null.
  detail::FontVariation* fontVariation();
  // The shaped glyphs in logical order (laid out first).
  const std::vector<Glyph>& glyphs();
  // The variation a font slot of the last layout draws with (slot 0: fontVariation()), or null.
  detail::FontVariation* slotVariation(std::uint32_t slot);
  // In logical units, on whole device pixels.
  float lineHeight();
  // The offset moved forward to the next code-point boundary, at most the text size.
  std::size_t snapToCodePoint(std::size_t offset) const noexcept;
  // The line whose range reaches the offset (the last line past the end); there must be lines.
  const Line& lineAt(std::size_t offset) const;
  // The caret position at an offset in a line and the width of one code point there.
  Rect<float> glyphRect(const Line& line, std::size_t offset) const;
  std::size_t indexAtPosition(Vector2<float> point);
  // The boundaries around an offset within its line: mode 0 word starts, 1 word ends, 2 changes
  // between blanks, word characters, punctuation and anything else.
  TextRange boundaryRange(std::size_t offset, int mode);
  // The empty rectangle without lines.
  Rect<float> caretRect(std::size_t offset, float caretWidth);
  TextRange lineRange(std::size_t offset);
  // The union of the line rectangles, snapped to 0.1.
  Rect<float> bounds();
  // The bounds of the last layout as they stand, without laying out again (empty before the
  // first layout or without lines).
  Rect<float> lastBounds() const noexcept { return m_lines.empty() ? Rect<float>{} : m_bounds; }
  // The size under flexbox constraints, rounded to whole units. Leaves the wrap mode and the
  // maximum width as they were.
  Vector2<float> measure(std::optional<float> width, bool widthExact, std::optional<float> height, bool heightExact);
  // The laid-out lines (laid out first).
  const std::vector<Line>& lines();

  // Draws the lines that reach into the clip rectangle.
  Result<Nothing> drawVisible(Rect<float> clip);
  // Draws lines first to last, inclusive: highlights first, then the glyphs.
  Result<Nothing> drawLines(std::size_t first, std::size_t last);

private:
  class Fonts;
  // A code point's box on its line: its left edge and width, and its direction.
  struct CodePointBox {
    float x = 0.0F;
    float width = 0.0F;
    bool rightToLeft = false;
  };

  detail::FontEntry* resolveEntry();
  detail::FontVariationKey variationKey() const;
  float advance(std::uint32_t glyph) const;
  char32_t codePointAt(std::size_t offset) const noexcept;
  std::size_t lineIndexAt(std::size_t offset) const;
  void invalidateLayout() noexcept { m_layoutValid = false; }
  void invalidateLineMeshes() noexcept;
  void shapeRuns(detail::FontVariation& primary);
  void emitLine(std::uint32_t glyphStart, std::uint32_t glyphEnd, float width, float y, float height,
                Rect<float>& bounds);
  void shapeEllipsis();
  // Calls place(glyph, x) for the glyphs of the line before `end` that keep(glyph) accepts, from
  // the start edge on in the line's base direction; returns the pen after the last.
  template <typename Keep, typename Place>
  float placeGlyphs(const Line& line, std::uint32_t end, float startEdge, Keep keep, Place place) const;
  void buildLineMesh(Line& line, detail::FontVariation& primary);
  // The first glyph at or before `cut` that starts a user-perceived character.
  std::uint32_t graphemeCut(const Line& line, std::uint32_t cut);
  CodePointBox codePointBox(const Line& line, std::size_t offset) const;
  // Where the caret of an offset stands on a line that mixes directions (x; width 0).
  CodePointBox caretEdge(const Line& line, std::size_t offset) const;
  std::size_t indexInMixedLine(const Line& line, float x) const;
  // The quads of the line's glyphs whose clusters lie in [begin, end); up to the mesh's end
  // (the ellipsis included) when `end` reaches the line's end.
  std::pair<std::uint32_t, std::uint32_t> lineQuadRange(const Line& line, std::size_t begin, std::size_t end) const;
  void drawQuads(const Line& line, std::uint32_t quadBegin, std::uint32_t quadEnd, Color4<float> color,
                 detail::FontVariation& primary, Result<Nothing>& result);
  // The x extent of [min, max] within a line, as (larger x, signed width to the smaller).
  Rect<float> rangeRect(const Line& line, std::size_t min, std::size_t max) const;
  // The x extents [left, right) of the code points of [min, max) within a line that mixes
  // directions, merged where they touch.
  void mixedRangeExtents(const Line& line, std::size_t min, std::size_t max,
                         std::vector<std::pair<float, float>>& extents) const;
  void updateHighlightMesh(Mesh2D& mesh, TextRange range, bool underline, Color4<unsigned char> color);

  RenderContext* m_gfx;
  RenderBackend* m_backend;
  FontRef m_font;
  FontRef m_autoFont;
  float m_fontSize = 0.0F;
  std::optional<std::int32_t> m_fontWeight;
  std::optional<float> m_lineHeight;
  std::optional<float> m_lineHeightFactor;
  float m_maxWidth = 0.0F;
  TextWrap m_wrap = TextWrap::kNone;
  TextOverflow m_overflow = TextOverflow::kClip;
  std::int32_t m_whiteSpaceMode = 0;
  HorizontalAlign m_align = HorizontalAlign::kLeft;
  Color4<unsigned char> m_textColor{255, 255, 255, 255};
  Color4<unsigned char> m_selectedTextColor{0, 0, 0, 255};
  Color4<unsigned char> m_selectionColor{255, 255, 255, 64};
  Color4<unsigned char> m_underlineColor{255, 255, 255, 255};
  std::string m_str;
  std::uint32_t m_length = 0;
  std::uint32_t m_maxLength = 0x100000;
  std::vector<hb_feature_t> m_features;
  TextRange m_selection;
  TextRange m_underline;
  hb_buffer_t* m_hbBuffer = nullptr;
  hb_buffer_t* m_ellipsisBuffer = nullptr;
  float m_ellipsisWidth = 0.0F;
  std::vector<Glyph> m_ellipsis;
  hb_segment_properties_t m_props = HB_SEGMENT_PROPERTIES_DEFAULT;
  detail::TextRuns m_runs;
  std::vector<Glyph> m_glyphs;
  // The variation of each font slot of the last layout (slot 0 stands for the chosen font), and
  // the fallback font entries the slots were made for.
  std::vector<detail::FontVariation*> m_slotVariations;
  std::vector<detail::FontEntry*> m_slotEntries;
  std::unique_ptr<detail::GraphemeBreaks> m_graphemes;
  // Scratch of the line meshes: each glyph's x and whether white-space mode 1 skips it.
  std::vector<float> m_placedX;
  std::vector<char> m_skipped;
  std::vector<Line> m_lines;
  Mesh2D m_selectionMesh;
  Mesh2D m_underlineMesh;
  bool m_layoutValid = false;
  bool m_selectionMeshValid = false;
  bool m_underlineMeshValid = false;
  float m_scale = 1.0F;
  Rect<float> m_bounds;
};

}  // namespace fyrne::gfx
