/*
 * Lays out UTF-8 text for drawing: update() splits the string into runs, shapes them with HarfBuzz
 * into m_glyphs, breaks the glyphs into lines and measures the bounds, but only when the layout is
 * stale. Setters and replace() mark it stale, and the queries for positions, ranges and sizes call
 * update() first. Glyph quads are built later, per line, when drawLines reaches a line whose mesh
 * is stale; the selection and underline meshes are cached in the same way. Offsets are bytes into
 * m_str, and so are glyph clusters, which ascend through m_glyphs in both directions.
 */
#include "fyrne/gfx/TextLayout.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/Unicode.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/detail/FontEntry.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "fyrne/gfx/detail/GraphemeBreaks.h"

namespace fyrne::gfx {
namespace {

using unicode::GeneralCategory;

// The bytes that shapeEllipsis hands to HarfBuzz; it asks for a font by the code point itself, so
// the two must name the same character.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Turns a backward range such as {7, 3} into {3, 7}. Selection and underline are stored as given
// and put in order only where they are used.
TextRange ordered(TextRange range) noexcept {
  return range.begin <= range.end ? range : TextRange{range.end, range.begin};
}

// Code points in [begin, end) of the text; a sequence cut by `end` counts as one.
std::uint32_t countCodePoints(const char* begin, const char* end) noexcept {
  std::uint32_t count = 0;
  while (begin < end) {
    begin = unicode::decodeUtf8CodePoint(begin, end).next;
    ++count;
  }
  return count;
}

// Tells whether a well-formed sequence begins at the offset. A continuation byte decodes to the
// replacement character, so in U+00E9 (C3 A9) the first byte passes and the second fails; a stray
// malformed byte fails as well.
bool startsCodePoint(const std::string& text, std::size_t offset) noexcept {
  const char* position = text.data() + offset;
  const auto decoded = unicode::decodeUtf8CodePoint(position, text.data() + text.size());
  // A well-formed sequence decodes to something else than U+FFFD, or is U+FFFD written out.
  return decoded.codePoint != unicode::kReplacementCharacter ||
         std::string_view(position, static_cast<std::size_t>(decoded.next - position)) == "\xEF\xBF\xBD";
}

// Multiplies channel by channel: a tint of 255 leaves a channel as it is, and 51 takes it to a
// fifth.
Color4<float> tinted(Color4<float> color, Color4<unsigned char> tint) noexcept {
  return {color.r * static_cast<float>(tint.r) / 255.0F, color.g * static_cast<float>(tint.g) / 255.0F,
          color.b * static_cast<float>(tint.b) / 255.0F, color.a * static_cast<float>(tint.a) / 255.0F};
}

// Boundary classes of boundaryRange's mode 2.
int characterClass(char32_t c) noexcept {
  // Blanks are 0, word characters 1, punctuation 2 and the rest, such as symbols, 3. Mode 2 only
  // compares the classes for equality, so "a+b" has a boundary on both sides of the plus.
  if (unicode::isWhiteSpace(c)) {
    return 0;
  }
  // The underscore is connector punctuation (Pc), so this test has to come before the punctuation
  // test.
  if (isWordChar(c)) {
    return 1;
  }
  // The comparison relies on the punctuation categories standing together in the enumeration, from
  // kPc to kPo.
  const auto category = static_cast<int>(unicode::generalCategory(c));
  if (category >= static_cast<int>(GeneralCategory::kPc) && category <= static_cast<int>(GeneralCategory::kPo)) {
    return 2;
  }
  return 3;
}

}  // namespace

// Letters, characters of the three number categories and the underscore make a word, so "x_1" is
// one word while "x-1" is two. Modes 0 and 1 of boundaryRange rest on this alone.
bool isWordChar(char32_t codePoint) noexcept {
  if (codePoint == U'_' || unicode::isAlphabetic(codePoint)) {
    return true;
  }
  const GeneralCategory category = unicode::generalCategory(codePoint);
  return category == GeneralCategory::kNd || category == GeneralCategory::kNl || category == GeneralCategory::kNo;
}

// Keeps plain pointers to the context and its backend, neither of which the destructor frees, so
// both have to outlive the layout.
TextLayout::TextLayout(RenderContext* gfx) : m_gfx(gfx), m_backend(gfx != nullptr ? &gfx->backend() : nullptr) {
  FYRNE_ASSERT(m_gfx != nullptr, "m_gfx != nullptr");
  FYRNE_ASSERT(m_backend != nullptr, "m_backend != nullptr");
  // Text and ellipsis are shaped in buffers of their own, both reused from one layout to the next.
  m_hbBuffer = hb_buffer_create();
  m_ellipsisBuffer = hb_buffer_create();
  FYRNE_ASSERT(m_hbBuffer != nullptr, "m_hbBuffer != nullptr");
  // Contextual alternates (calt) start switched off. A later setFeatures replaces the whole list,
  // so a caller who wants them to stay off has to name them again.
  const std::string_view disabled[] = {"calt"};
  setFeatures({}, disabled);
}

TextLayout::~TextLayout() {
  hb_buffer_destroy(m_ellipsisBuffer);
  hb_buffer_destroy(m_hbBuffer);
}

// Replaces the bytes of range by text, as far as m_maxLength code points allow, and returns the
// number of bytes inserted. On return range holds the narrowed stretch in offsets of the old
// string; the inserted bytes run from its begin to begin plus the result.
std::size_t TextLayout::replace(std::string_view text, TextRange& range) {
  range = ordered(range);
  if (range.begin == range.end && text.empty()) {
    return 0;
  }
  // An offset inside a character moves forward to its end, so no half character is erased, and an
  // offset past the text is clamped to its size.
  range.begin = snapToCodePoint(range.begin);
  range.end = snapToCodePoint(range.end);
  // Narrow the range and the new text to the bytes that differ, then widen both back to whole
  // code points: a character cut in two would be counted twice by the limit below, which could
  // then keep half of it.
  const auto continuation = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; };
  std::size_t front = 0;
  // Replacing "hello" by "help" drops the shared "hel" here and leaves "lo" against "p".
  while (range.begin < range.end && !text.empty() && text.front() == m_str[range.begin]) {
    ++range.begin;
    text.remove_prefix(1);
    ++front;
  }
  // Replacing U+00E9 (C3 A9) by U+00E8 (C3 A8) shares the byte C3, which leaves begin on a
  // continuation byte; stepping back restores C3 to both sides. Growing the view to the left is
  // valid only because front counts the bytes taken from it.
  while (front > 0 && range.begin < m_str.size() && continuation(m_str[range.begin])) {
    --range.begin;
    text = std::string_view(text.data() - 1, text.size() + 1);
    --front;
  }
  std::size_t back = 0;
  // Works on what the front loop left, so no byte is matched from both ends: "aa" replaced by "a"
  // keeps the first "a" and erases the second.
  while (range.begin < range.end && !text.empty() && text.back() == m_str[range.end - 1]) {
    --range.end;
    text.remove_suffix(1);
    ++back;
  }
  // The same at the tail: C3 A9 against C4 A9 shares only A9, so end steps over it again.
  while (back > 0 && range.end < m_str.size() && continuation(m_str[range.end])) {
    ++range.end;
    text = std::string_view(text.data(), text.size() + 1);
    --back;
  }
  const bool erased = range.begin < range.end;
  if (erased) {
    m_str.erase(range.begin, range.end - range.begin);
  }
  // Old and new text were the same, so layout and meshes stay valid.
  if (!erased && text.empty()) {
    return 0;
  }
  // The erased bytes are gone by now, so the limit applies to the text that stays plus the new
  // one. With a limit of 5, 4 remaining and 3 inserted, the excess is 2 and one code point is
  // kept.
  const std::uint64_t remaining = countCodePoints(m_str.data(), m_str.data() + m_str.size());
  const std::uint64_t inserted = countCodePoints(text.data(), text.data() + text.size());
  if (remaining + inserted > m_maxLength) {
    const std::uint64_t excess = remaining + inserted - m_maxLength;
    if (excess < inserted) {
      // Keep the first inserted - excess code points.
      const char* position = text.data();
      const char* const end = text.data() + text.size();
      for (std::uint64_t kept = 0; kept < inserted - excess; ++kept) {
        position = unicode::decodeUtf8CodePoint(position, end).next;
      }
      text = text.substr(0, static_cast<std::size_t>(position - text.data()));
    } else {
      // There is no room at all: the erasure stands and nothing is inserted.
      text = {};
    }
  }
  m_str.insert(range.begin, text);
  // m_length counts code points, while the returned size and the range are in bytes.
  m_length = countCodePoints(m_str.data(), m_str.data() + m_str.size());
  invalidateLayout();
  m_selectionMeshValid = false;
  m_underlineMeshValid = false;
  return text.size();
}

// Replaces the whole feature list; the names are OpenType tags, and each feature applies to all of
// the text. The lists are compared in order, so the same features in another order count as a
// change and cost a new layout.
void TextLayout::setFeatures(std::span<const std::string_view> enabled, std::span<const std::string_view> disabled) {
  std::vector<hb_feature_t> features;
  features.reserve(enabled.size() + disabled.size());
  const auto add = [&features](std::string_view name, std::uint32_t value) {
    features.push_back({hb_tag_from_string(name.data(), static_cast<int>(name.size())), value, HB_FEATURE_GLOBAL_START,
                        HB_FEATURE_GLOBAL_END});
  };
  for (std::string_view name : enabled) {
    add(name, 1);
  }
  for (std::string_view name : disabled) {
    add(name, 0);
  }
  const bool same = std::equal(features.begin(), features.end(), m_features.begin(), m_features.end(),
                               [](const hb_feature_t& a, const hb_feature_t& b) {
                                 return a.tag == b.tag && a.value == b.value && a.start == b.start && a.end == b.end;
                               });
  if (!same) {
    m_features = std::move(features);
    invalidateLayout();
  }
}

// Widths are kept to a tenth, so 100.04 is taken as 100.0. Without wrapping the lines do not
// depend on the width; only their shortening by the ellipsis does, and that lives in the line
// meshes.
void TextLayout::setMaxWidth(float width) {
  width = std::round(width * 10.0F) / 10.0F;
  if (width == m_maxWidth) {
    return;
  }
  m_maxWidth = width;
  if (m_wrap != TextWrap::kNone) {
    invalidateLayout();
  }
  if (m_overflow == TextOverflow::kEllipsis) {
    invalidateLineMeshes();
  }
}

// The factor and the fixed height of setLineHeight exclude each other, so setting one clears the
// other. The test runs before either member changes, as it has to see whether a fixed height was
// in force.
void TextLayout::setLineHeightFactor(std::optional<float> factor) {
  if (factor != m_lineHeightFactor || m_lineHeight.has_value()) {
    invalidateLayout();
  }
  m_lineHeight.reset();
  m_lineHeightFactor = factor;
}

// Passing nullopt clears both settings, which brings back the font's own line height.
void TextLayout::setLineHeight(std::optional<float> height) {
  if (height != m_lineHeight || m_lineHeightFactor.has_value()) {
    invalidateLayout();
  }
  m_lineHeightFactor.reset();
  m_lineHeight = height;
}

namespace {
// Stores a value and reports whether it changed.
template <typename T>
bool assign(T& member, const T& value) {
  if (member == value) {
    return false;
  }
  member = value;
  return true;
}
}  // namespace

void TextLayout::setFont(FontRef font) {
  if (assign(m_font, font)) {
    invalidateLayout();
  }
}

void TextLayout::setFontSize(float size) {
  if (assign(m_fontSize, size)) {
    invalidateLayout();
  }
}

void TextLayout::setFontWeight(std::optional<std::int32_t> weight) {
  if (assign(m_fontWeight, weight)) {
    invalidateLayout();
  }
}

void TextLayout::setAlign(HorizontalAlign align) {
  if (assign(m_align, align)) {
    invalidateLayout();
  }
}

void TextLayout::setWrap(TextWrap wrap) {
  if (assign(m_wrap, wrap)) {
    invalidateLayout();
  }
}

// Overflow changes which glyphs of a line are drawn, not where lines break, so rebuilding the
// meshes is enough.
void TextLayout::setOverflow(TextOverflow overflow) {
  if (assign(m_overflow, overflow)) {
    invalidateLineMeshes();
  }
}

void TextLayout::setWhiteSpaceMode(std::int32_t mode) {
  if (assign(m_whiteSpaceMode, mode)) {
    invalidateLayout();
  }
}

void TextLayout::setSelection(TextRange range) {
  if (assign(m_selection, range)) {
    m_selectionMeshValid = false;
  }
}

void TextLayout::setUnderline(TextRange range) {
  if (assign(m_underline, range)) {
    m_underlineMeshValid = false;
  }
}

// The colour is written into the vertices of the highlight mesh, so a new colour needs a new mesh.
void TextLayout::setSelectionColor(Color4<unsigned char> color) {
  if (assign(m_selectionColor, color)) {
    m_selectionMeshValid = false;
  }
}

void TextLayout::setUnderlineColor(Color4<unsigned char> color) {
  if (assign(m_underlineColor, color)) {
    m_underlineMeshValid = false;
  }
}

void TextLayout::invalidateLineMeshes() noexcept {
  for (Line& line : m_lines) {
    line.meshValid = false;
  }
}

// Falls back to a font picked by the backend for the current text when the first choice cannot be
// resolved. The pick is remembered in m_autoFont and tried first from then on, as long as no font
// is set. The result can still be null, so callers have to test it.
detail::FontEntry* TextLayout::resolveEntry() {
  // resolveFont replaces an empty reference by the default font: resolve copies.
  FontRef font = m_font.index != 0 ? m_font : m_autoFont;
  detail::FontEntry* entry = m_backend->resolveFont(font);
  if (entry == nullptr) {
    m_autoFont = m_backend->selectFontForText(m_str);
    font = m_autoFont;
    entry = m_backend->resolveFont(font);
  }
  return entry;
}

detail::FontVariationKey TextLayout::variationKey() const {
  detail::FontVariationKey key;
  key.size = m_fontSize;
  key.scale = m_gfx->contentScale();
  key.namedInstance = m_font.namedInstance;
  key.wght = m_fontWeight;
  return key;
}

detail::FontVariation* TextLayout::fontVariation() {
  detail::FontEntry* entry = resolveEntry();
  return entry != nullptr ? entry->variation(variationKey()) : nullptr;
}

// A fixed height wins over the font's height times the factor. The result is rounded to whole
// device pixels: 15.3 at scale 2 is 30.6, rounds to 31 and gives 15.5. With neither a font nor a
// fixed height it is 0.
float TextLayout::lineHeight() {
  float height = 0.0F;
  if (m_lineHeight) {
    height = *m_lineHeight;
  } else {
    const detail::FontVariation* variation = fontVariation();
    height = (variation != nullptr ? variation->lineHeight() : 0.0F) * m_lineHeightFactor.value_or(1.0F);
  }
  const float scale = m_gfx->contentScale();
  return std::round(height * scale) / scale;
}

// Moves forward, never back: with U+00E9 at bytes 4 and 5, offset 5 becomes 6. Malformed bytes are
// passed over too, and an offset beyond the text becomes its size.
std::size_t TextLayout::snapToCodePoint(std::size_t offset) const noexcept {
  while (offset < m_str.size() && !startsCodePoint(m_str, offset)) {
    ++offset;
  }
  return std::min(offset, m_str.size());
}

char32_t TextLayout::codePointAt(std::size_t offset) const noexcept {
  return unicode::decodeUtf8CodePoint(m_str.data() + offset, m_str.data() + m_str.size()).codePoint;
}

// Turns a shaped advance, in 1/64 of a device pixel, into layout units on whole device pixels: 690
// at scale 2 is 10.78, rounds to 11 and gives 5.5. Line breaking, drawing and hit tests share this
// rounding, so carets stand where the glyphs do.
float TextLayout::advance(std::uint32_t glyph) const {
  return std::round(static_cast<float>(m_glyphs[glyph].xAdvance) / 64.0F) / m_scale;
}

// The font of each character: the chosen font for every character it has, else a fallback font
// of the system, each fallback font entry getting a slot of its own.
class TextLayout::Fonts final : public detail::TextRuns::FontChooser {
public:
  Fonts(TextLayout& layout, detail::FontEntry& primary, const detail::FontVariationKey& key)
      : m_layout(layout), m_primary(primary), m_key(key) {
    // Whether to ask for an italic fallback is read from the style name of the named instance.
    // Without an instance, or with an index out of range, m_italic stays false.
    m_italic = key.namedInstance && *key.namedInstance < primary.styleNames.size() &&
               (primary.styleNames[*key.namedInstance].find("Italic") != std::string::npos ||
                primary.styleNames[*key.namedInstance].find("Oblique") != std::string::npos);
  }

  // Returns a slot, an index into m_slotEntries where 0 is the chosen font. previous is the slot
  // used just before, or kNoFont when there is none; preferring it keeps marks with their letters
  // and runs long.
  std::uint32_t fontFor(char32_t codePoint, std::uint32_t previous) override {
    if (m_primary.cache().hasCodePoint(codePoint)) {
      // A mark or joiner stays with the character it belongs to when that font has it too.
      if (previous != 0 && previous != detail::TextRuns::kNoFont && clings(codePoint) && has(previous, codePoint)) {
        return previous;
      }
      return 0;
    }
    // The fallback font already in use is kept when it has the character, which spares a search
    // and a new run.
    if (previous != detail::TextRuns::kNoFont && previous != 0 && has(previous, codePoint)) {
      return previous;
    }
    // Controls, blanks and invisible format characters draw nothing of their own: they take no
    // fallback font and stay in the run they stand in.
    if (!visible(codePoint)) {
      return previous == detail::TextRuns::kNoFont ? 0 : previous;
    }
    // Characters shown as emoji by default are asked for as such, and an unset weight counts as
    // 400.
    const bool emoji = u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_EMOJI_PRESENTATION) != 0;
    detail::FontEntry* fallback = m_layout.m_backend->fallbackFont(m_primary, codePoint, m_key.wght.value_or(400),
                                                                   m_italic, emoji);
    // With no fallback the character goes to the chosen font, which has no glyph of its own for
    // it.
    return fallback == nullptr ? 0 : slotOf(*fallback);
  }

private:
  // The categories cover combining marks. The ranges add what they miss, such as the joiners
  // U+200C and U+200D, which are format characters, and the skin tones U+1F3FB to U+1F3FF, which
  // are symbols.
  static bool clings(char32_t c) noexcept {
    const unicode::GeneralCategory category = unicode::generalCategory(c);
    return category == GeneralCategory::kMn || category == GeneralCategory::kMc || category == GeneralCategory::kMe ||
           c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
  }
  // The variation selectors U+FE00 to U+FE0F are marks by category, so they have to be excluded by
  // range.
  static bool visible(char32_t c) noexcept {
    if (unicode::isWhiteSpace(c)) {
      return false;
    }
    const auto category = unicode::generalCategory(c);
    return category != GeneralCategory::kCc && category != GeneralCategory::kCf &&
           category != GeneralCategory::kZl && category != GeneralCategory::kZp && !(c >= 0xFE00 && c <= 0xFE0F);
  }
  // The slot must have been handed out already; the caller rules out kNoFont first.
  bool has(std::uint32_t slot, char32_t c) const noexcept {
    return m_layout.m_slotEntries[slot]->cache().hasCodePoint(c);
  }
  // An entry gets the same slot each time it is asked for. Within a layout slots are only
  // appended, so the numbers already stored in runs and glyphs stay right.
  std::uint32_t slotOf(detail::FontEntry& entry) {
    auto& entries = m_layout.m_slotEntries;
    const auto it = std::find(entries.begin(), entries.end(), &entry);
    if (it != entries.end()) {
      return static_cast<std::uint32_t>(it - entries.begin());
    }
    entries.push_back(&entry);
    return static_cast<std::uint32_t>(entries.size() - 1);
  }

  TextLayout& m_layout;
  detail::FontEntry& m_primary;
  detail::FontVariationKey m_key;
  bool m_italic = false;
};

// Fills m_glyphs run after run, and m_slotVariations so that it runs parallel to m_slotEntries.
// Both m_runs and m_slotEntries have to be complete before, so update() splits the text first.
void TextLayout::shapeRuns(detail::FontVariation& primary) {
  m_glyphs.clear();
  m_slotVariations.assign(m_slotEntries.size(), nullptr);
  m_slotVariations[0] = &primary;
  // The fallback key leaves out the named instance, since that index counts the styles of the
  // chosen font.
  detail::FontVariationKey fallbackKey;
  fallbackKey.size = m_fontSize;
  fallbackKey.scale = m_gfx->contentScale();
  fallbackKey.wght = m_fontWeight;
  for (std::size_t slot = 1; slot < m_slotEntries.size(); ++slot) {
    m_slotVariations[slot] = m_slotEntries[slot]->variation(fallbackKey);
  }
  m_props = HB_SEGMENT_PROPERTIES_DEFAULT;
  m_glyphs.reserve(m_str.size());
  bool first = true;
  for (const detail::TextRun& run : m_runs.runs()) {
    detail::FontVariation* variation = m_slotVariations[run.font];
    std::uint32_t font = run.font;
    if (variation == nullptr) {
      // A fallback font without this size draws nothing better than the chosen font's boxes.
      variation = &primary;
      // The slot stored with the glyphs must follow the font that shaped them, as glyph numbers
      // mean nothing in another font.
      font = 0;
    }
    hb_buffer_clear_contents(m_hbBuffer);
    // HarfBuzz gets the whole string with the run as a window into it, so the text around the run
    // serves as context and the clusters come out as byte offsets into m_str, not into the run.
    hb_buffer_add_utf8(m_hbBuffer, m_str.data(), static_cast<int>(m_str.size()), run.begin,
                       static_cast<int>(run.end - run.begin));
    // Finer clusters let codePointBox find the glyph of an offset more exactly, and the searches
    // by cluster rely on the monotone order.
    hb_buffer_set_cluster_level(m_hbBuffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_set_direction(m_hbBuffer, run.rightToLeft() ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The common script is left unset, and the guess below, which fills in only what is missing,
    // takes it from the text.
    if (run.script != HB_SCRIPT_COMMON) {
      hb_buffer_set_script(m_hbBuffer, run.script);
    }
    hb_buffer_guess_segment_properties(m_hbBuffer);
    if (first) {
      // The ellipsis is shaped like the text's first run.
      hb_buffer_get_segment_properties(m_hbBuffer, &m_props);
      first = false;
    }
    hb_shape(variation->hbFont(), m_hbBuffer, m_features.data(), static_cast<unsigned>(m_features.size()));
    if (run.rightToLeft()) {
      // Logical order: clusters ascend through the glyphs in both directions.
      hb_buffer_reverse(m_hbBuffer);
    }
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_hbBuffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_hbBuffer, nullptr);
    for (unsigned i = 0; i < count; ++i) {
      m_glyphs.push_back({infos[i].codepoint, infos[i].cluster, positions[i].x_advance, positions[i].x_offset,
                          positions[i].y_offset, font});
    }
  }
}

// Brings lines, glyphs, bounds and ellipsis up to date, and returns at once when they are. If no
// font can be resolved it leaves no lines and the layout still stale, so the next call tries
// again; callers therefore test m_lines for being empty.
void TextLayout::update() {
  // The scale is asked for on each call. Advances are rounded to device pixels, so another scale
  // means other widths and possibly other line breaks.
  if (const float scale = m_gfx->contentScale(); scale != m_scale) {
    m_scale = scale;
    invalidateLayout();
    m_selectionMeshValid = false;
    m_underlineMeshValid = false;
  }
  if (m_layoutValid) {
    return;
  }
  m_lines.clear();
  detail::FontEntry* entry = resolveEntry();
  detail::FontVariation* variation = fontVariation();
  if (entry == nullptr || variation == nullptr) {
    return;
  }
  FYRNE_ASSERT(variation->hbFont() != nullptr, "hbFont != nullptr");
  // Slot 0 has to be in place before the split, since Fonts looks up earlier slots and appends
  // fallback fonts after it.
  m_slotEntries.assign(1, entry);
  Fonts fonts(*this, *entry, variationKey());
  m_runs.split(m_str, fonts);
  shapeRuns(*variation);

  const auto count = static_cast<std::uint32_t>(m_glyphs.size());
  const float height = lineHeight();
  std::uint32_t start = 0;
  std::uint32_t breakAt = 0;
  float width = 0.0F;
  float widthAtBreak = 0.0F;
  float y = 0.0F;
  // A line starts as if after a blank, so a leading blank is no place to break, and white-space
  // mode 1 drops it.
  bool wasWhiteSpace = true;
  bool lastLineDone = false;
  Rect<float> bounds;
  std::uint32_t i = 0;
  while (i < count) {
    const char32_t c = codePointAt(m_glyphs[i].cluster);
    const float a = advance(i);
    const bool white = unicode::isWhiteSpace(c);
    // The break is noted at the first blank of a stretch, with the width before it, so blanks at a
    // break do not count towards the line.
    if (white && !wasWhiteSpace) {
      breakAt = i;
      widthAtBreak = width;
    }
    // Mode 1 keeps only the first blank of a stretch, so two blanks between words measure as one.
    // buildLineMesh skips glyphs by the same test, and the two have to agree.
    if (m_whiteSpaceMode == 1 && wasWhiteSpace && white && c != U'\n') {
      ++i;
      continue;
    }
    wasWhiteSpace = white;
    std::uint32_t next = 0;
    // The newline belongs to neither line. The next one starts after it, so text ending in a
    // newline gets an empty last line from the call behind the loop.
    if (c == U'\n') {
      FYRNE_ASSERT(wasWhiteSpace, "wasWhiteSpace");
      emitLine(start, i, width, y, height, bounds);
      next = i + 1;
    } else if (m_wrap == TextWrap::kNone || width + a <= m_maxWidth) {
      width += a;
      ++i;
      continue;
    } else if (m_wrap == TextWrap::kBreakWord) {
      if (breakAt <= start) {
        // No blank on this line: the word overflows.
        width += a;
        ++i;
        continue;
      }
      // With glyphs 10 wide and a maximum of 50, "abc def" overflows at "e": the line ends at
      // glyph 3 with width 30, the blank is dropped, and the loop goes back to glyph 4 to measure
      // "d" again.
      emitLine(start, breakAt, widthAtBreak, y, height, bounds);
      next = breakAt + 1;
    } else if (i == start) {
      // A glyph wider than the maximum still gets a line of its own; otherwise next would equal
      // start and the loop would not advance.
      emitLine(start, i + 1, width + a, y, height, bounds);
      next = i + 1;
      if (next == count) {
        // The last glyph ended the text on a line of its own: no empty line follows.
        lastLineDone = true;
        i = next;
        break;
      }
    } else {
      emitLine(start, i, width, y, height, bounds);
      next = i;
    }
    y += height;
    start = breakAt = i = next;
    width = 0.0F;
    wasWhiteSpace = true;
  }
  FYRNE_ASSERT(i == count, "glyphIdx == glyphCount");
  if (!lastLineDone) {
    // Runs for empty text as well, which so has one empty line of full height for the caret.
    emitLine(start, count, width, y, height, bounds);
  }
  m_bounds = bounds.snapToGrid(0.1);
  m_layoutValid = true;
  // The highlights follow the new lines.
  m_selectionMeshValid = false;
  m_underlineMeshValid = false;
  // Comes last, as it needs the segment properties and slots that shapeRuns has set.
  shapeEllipsis();
}

// Appends a line for the glyphs [glyphStart, glyphEnd) and widens bounds by it. The line stands
// relative to x = 0: by alignment it starts there, is centred on it or ends at it.
void TextLayout::emitLine(std::uint32_t glyphStart, std::uint32_t glyphEnd, float width, float y, float height,
                          Rect<float>& bounds) {
  const auto count = static_cast<std::uint32_t>(m_glyphs.size());
  // Half a unit is added before rounding to device pixels: 30 becomes 31 at scale 1 and 30.5 at
  // scale 2.
  const float lineWidth = std::round((width + 0.5F) * m_scale) / m_scale;
  float x = 0.0F;
  if (m_align == HorizontalAlign::kCenter) {
    x = std::floor(-lineWidth * 0.5F);
  } else if (m_align == HorizontalAlign::kRight) {
    x = -lineWidth;
  }
  Line line;
  // The byte range runs from the cluster of the first glyph to that of the glyph after the last,
  // or to the text's end. "ab", a newline and "cd" give 0 to 2 and 3 to 5.
  line.range.begin = glyphStart < count ? m_glyphs[glyphStart].cluster : m_str.size();
  line.range.end = glyphEnd < count ? m_glyphs[glyphEnd].cluster : m_str.size();
  FYRNE_ASSERT(line.range.begin <= m_str.size(), "range.begin <= m_str.size()");
  FYRNE_ASSERT(line.range.end <= m_str.size(), "range.end <= m_str.size()");
  line.glyphStartIdx = glyphStart;
  line.glyphEndIdx = glyphEnd;
  line.rect = {{x, y}, {lineWidth, height}};
  line.rightToLeft = m_runs.rightToLeftAt(line.range.begin);
  // Lines in one direction keep pieces empty, and that is the mark by which placeGlyphs,
  // codePointBox and the highlight code take their simple path.
  if (line.range.begin < line.range.end && !m_runs.uniformAt(line.range.begin)) {
    std::vector<detail::VisualPiece> pieces;
    m_runs.visualOrder(line.range.begin, line.range.end, pieces);
    // The glyphs of each piece; clusters ascend through the line.
    const auto glyphAt = [&](std::uint32_t offset) {
      std::uint32_t g = glyphStart;
      while (g < glyphEnd && m_glyphs[g].cluster < offset) {
        ++g;
      }
      return g;
    };
    for (const detail::VisualPiece& piece : pieces) {
      const std::uint32_t begin = glyphAt(piece.begin);
      const std::uint32_t end = glyphAt(piece.end);
      if (begin < end) {
        line.pieces.push_back({begin, end, piece.rightToLeft});
      }
    }
    // A single piece that runs with the line is an ordinary line after all, so its pieces are
    // dropped again below.
    const bool mixed =
        line.pieces.size() > 1 || (line.pieces.size() == 1 && line.pieces[0].rightToLeft != line.rightToLeft);
    if (mixed) {
      // These positions count from the line's left edge, which codePointBox adds back.
      line.glyphX.assign(glyphEnd - glyphStart, 0.0F);
      placeGlyphs(
          line, glyphEnd, line.rightToLeft ? lineWidth : 0.0F, [](std::uint32_t) { return true; },
          [&](std::uint32_t g, float at) { line.glyphX[g - glyphStart] = at; });
    } else {
      line.pieces.clear();
    }
  }
  // The running bounds start as the empty rectangle at the origin.
  const float left = std::min(bounds.xy.x, x);
  const float top = std::min(bounds.xy.y, y);
  const float right = std::max(bounds.xy.x + bounds.wh.x, x + lineWidth);
  const float bottom = std::max(bounds.xy.y + bounds.wh.y, y + height);
  bounds = {{left, top}, {right - left, bottom - top}};
  m_lines.push_back(std::move(line));
}

// Shapes the ellipsis once per layout, so that buildLineMesh knows its width before it decides how
// much of a line fits.
void TextLayout::shapeEllipsis() {
  m_ellipsis.clear();
  m_ellipsisWidth = 0.0F;
  // The ellipsis is drawn in the chosen font when it has one, else in a fallback font.
  detail::FontEntry* entry = m_slotEntries.empty() ? nullptr : m_slotEntries[0];
  if (entry == nullptr) {
    return;
  }
  Fonts fonts(*this, *entry, variationKey());
  std::uint32_t slot = fonts.fontFor(U'\u2026', detail::TextRuns::kNoFont);
  // The ellipsis may bring in a fallback font that the text did not use. Its slot then lies past
  // those shapeRuns filled and gets its variation here.
  if (slot >= m_slotVariations.size()) {
    m_slotVariations.resize(m_slotEntries.size(), nullptr);
    detail::FontVariationKey key;
    key.size = m_fontSize;
    key.scale = m_gfx->contentScale();
    key.wght = m_fontWeight;
    m_slotVariations[slot] = m_slotEntries[slot]->variation(key);
  }
  detail::FontVariation* variation = m_slotVariations[slot];
  // Without this size in the fallback font the ellipsis is shaped in the chosen font, whose
  // variation shapeRuns has put in slot 0.
  if (variation == nullptr) {
    slot = 0;
    variation = m_slotVariations[0];
  }
  hb_buffer_reset(m_ellipsisBuffer);
  hb_buffer_add_utf8(m_ellipsisBuffer, kEllipsis.data(), static_cast<int>(kEllipsis.size()), 0,
                     static_cast<int>(kEllipsis.size()));
  // For empty text m_props holds neither direction nor script, and the guess below supplies them.
  hb_buffer_set_segment_properties(m_ellipsisBuffer, &m_props);
  hb_buffer_guess_segment_properties(m_ellipsisBuffer);
  hb_shape(variation->hbFont(), m_ellipsisBuffer, nullptr, 0);
  if (HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(m_ellipsisBuffer))) {
    hb_buffer_reverse(m_ellipsisBuffer);
  }
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_ellipsisBuffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_ellipsisBuffer, nullptr);
  for (unsigned i = 0; i < count; ++i) {
    m_ellipsis.push_back(
        {infos[i].codepoint, 0, positions[i].x_advance, positions[i].x_offset, positions[i].y_offset, slot});
    // Rounded as in advance(), so the sum matches the way the pen moves when these glyphs are
    // drawn.
    m_ellipsisWidth += std::round(static_cast<float>(positions[i].x_advance) / 64.0F) / m_scale;
  }
}

// Walks the line's glyphs before end from the start edge, in the line's direction, and gives
// place() the left x of each one that keep() accepts. Rejected glyphs take no room. On a
// right-to-left line starting at 31, a glyph 10 wide is placed at 21. Returns where the pen
// stopped, which is where an ellipsis can follow.
template <typename Keep, typename Place>
float TextLayout::placeGlyphs(const Line& line, std::uint32_t end, float startEdge, Keep keep, Place place) const {
  const bool rtl = line.rightToLeft;
  float pen = startEdge;
  const auto visit = [&](std::uint32_t g) {
    if (!keep(g)) {
      return;
    }
    const float a = advance(g);
    float at = pen;
    if (rtl) {
      at -= a;
      pen = at;
    } else {
      pen = at + a;
    }
    place(g, at);
  };
  if (line.pieces.empty()) {
    // One direction: logical order is the order from the start edge.
    for (std::uint32_t g = line.glyphStartIdx; g < end; ++g) {
      visit(g);
    }
    return pen;
  }
  // The pieces stand left to right; from the start edge of a right-to-left line they come last
  // first. Inside a piece that runs against the line, the logical order is reversed.
  const std::size_t pieceCount = line.pieces.size();
  for (std::size_t k = 0; k < pieceCount; ++k) {
    const Piece& piece = line.pieces[rtl ? pieceCount - 1 - k : k];
    const std::uint32_t low = piece.glyphBegin;
    // Glyphs from end on are left out; a piece wholly beyond it becomes empty.
    const std::uint32_t high = std::min(piece.glyphEnd, end);
    if (piece.rightToLeft == rtl) {
      for (std::uint32_t g = low; g < high; ++g) {
        visit(g);
      }
    } else {
      for (std::uint32_t g = high; g > low; --g) {
        visit(g - 1);
      }
    }
  }
  return pen;
}

// Moves a cut back to the start of the user-perceived character it falls in, so that a letter does
// not lose its accent to the ellipsis. A cut at the line's end stays, and the result never lies
// before the line's first glyph.
std::uint32_t TextLayout::graphemeCut(const Line& line, std::uint32_t cut) {
  if (cut >= line.glyphEndIdx) {
    return cut;
  }
  // Made on first use, since only a shortened line gets this far.
  if (m_graphemes == nullptr) {
    m_graphemes = std::make_unique<detail::GraphemeBreaks>();
  }
  const std::size_t boundary = m_graphemes->boundaryAtOrBefore(m_str, m_glyphs[cut].cluster);
  while (cut > line.glyphStartIdx && m_glyphs[cut - 1].cluster >= boundary) {
    --cut;
  }
  return cut;
}

// Finds how many glyphs fit, places them, then adds their quads and, on a shortened line, the
// ellipsis. Quads are added in logical order even on mixed lines, which lets lineQuadRange turn a
// byte range into one stretch of quads.
void TextLayout::buildLineMesh(Line& line, detail::FontVariation& primary) {
  line.mesh.clear();
  line.batches.clear();
  line.meshValid = true;
  // Holds for each glyph the number of quads before it, plus one closing entry. With a skipped
  // blank between two drawn glyphs it reads 0, 1, 1, 2.
  line.quadStarts.assign(line.glyphEndIdx - line.glyphStartIdx + 1U, 0U);
  if (line.glyphStartIdx == line.glyphEndIdx) {
    return;
  }
  FYRNE_ASSERT(line.glyphEndIdx <= m_glyphs.size(), "line.glyphEndIdx <= glyphCount");

  const bool rtl = line.rightToLeft;
  float available = line.rect.wh.x;
  float startEdge = rtl ? line.rect.xy.x + line.rect.wh.x : line.rect.xy.x;
  if (m_overflow == TextOverflow::kEllipsis && line.rect.wh.x > m_maxWidth) {
    // Leaves room for the ellipsis: a maximum of 100 and an ellipsis of 12 give 88. If the
    // ellipsis is wider than the maximum this is negative, and no glyph with a width fits.
    available = m_maxWidth - m_ellipsisWidth;
    // A shortened line stays inside the maximum width placed by the alignment, its text from the
    // start edge of its direction and the ellipsis at the other end.
    float boxX = line.rect.xy.x;
    if (m_align == HorizontalAlign::kCenter) {
      boxX = std::floor(-m_maxWidth * 0.5F);
    } else if (m_align == HorizontalAlign::kRight) {
      boxX = -m_maxWidth;
    }
    startEdge = rtl ? boxX + m_maxWidth : boxX;
  }
  // Where the text has to stop, opposite the start edge. For a line that is not shortened this is
  // the far edge of its rectangle, which emitLine derived from the same advances.
  const float limit = rtl ? startEdge - available : startEdge + available;

  // In logical order: the blanks white-space mode 1 skips, and the first glyph that does not fit;
  // a line in one direction places its glyphs on the way.
  const std::uint32_t first = line.glyphStartIdx;
  const bool oneDirection = line.pieces.empty();
  // Both arrays are reused from line to line and indexed from the line's first glyph. m_placedX is
  // not cleared, so only entries of glyphs placed below hold a position of this line.
  m_skipped.assign(line.glyphEndIdx - first, 0);
  m_placedX.resize(line.glyphEndIdx - first);
  std::uint32_t cut = line.glyphEndIdx;
  bool wasWhiteSpace = true;
  float pen = startEdge;
  for (std::uint32_t g = first; g < line.glyphEndIdx; ++g) {
    FYRNE_ASSERT(m_glyphs[g].cluster < m_str.size(), "gInfo.cluster < m_str.size()");
    const char32_t c = codePointAt(m_glyphs[g].cluster);
    const bool white = unicode::isWhiteSpace(c);
    if (m_whiteSpaceMode == 1 && wasWhiteSpace && white && c != U'\n') {
      m_skipped[g - first] = 1;
      continue;
    }
    wasWhiteSpace = white;
    const float a = advance(g);
    float at = pen;
    if (rtl) {
      at -= a;
      if (at < limit) {
        cut = g;
        break;
      }
      pen = at;
    } else {
      if (at + a > limit) {
        cut = g;
        break;
      }
      pen = at + a;
    }
    m_placedX[g - first] = at;
  }
  // The loop stops at the first glyph that crosses the limit; narrower ones after it are not
  // tried.
  const bool shortened = cut < line.glyphEndIdx;
  const std::uint32_t kept = graphemeCut(line, cut);
  // On a mixed line dropping glyphs moves the others, so the kept ones are placed anew; the loop
  // above has only decided how many fit.
  if (!oneDirection) {
    // The kept glyphs from the start edge in visual order.
    pen = placeGlyphs(
        line, kept, startEdge, [&](std::uint32_t g) { return m_skipped[g - first] == 0; },
        [&](std::uint32_t g, float at) { m_placedX[g - first] = at; });
  } else {
    // Back to the start of a character: the pen stands where its first placed glyph did.
    for (std::uint32_t g = kept; g < cut; ++g) {
      // Skipped blanks have no position, so the first placed glyph counts. On a right-to-left line
      // m_placedX is its left edge, and the pen stood one advance to the right of that.
      if (m_skipped[g - first] == 0) {
        pen = m_placedX[g - first] + (rtl ? advance(g) : 0.0F);
        break;
      }
    }
  }
  cut = kept;
  const float top = line.rect.xy.y;
  const float unit = 64.0F;
  const float ascender = primary.ascender();
  // Starts a new batch whenever the font slot changes, since drawQuads draws a batch with one
  // atlas. A batch notes only its first quad, four vertices making one quad.
  const auto addQuad = [&](const Glyph& shaped, float at) {
    detail::FontVariation* variation = shaped.font == 0 ? &primary : m_slotVariations[shaped.font];
    if (line.batches.empty() || line.batches.back().font != shaped.font) {
      line.batches.push_back({static_cast<std::uint32_t>(line.mesh.vertices.size() / 4), shaped.font});
    }
    const detail::GlyphInfo& glyph = variation->glyph(shaped.glyph);
    const float xOffset = std::round(static_cast<float>(shaped.xOffset) / unit) / m_scale;
    // HarfBuzz counts this offset upwards while the layout's y grows downwards, hence the minus
    // below.
    const float yOffset = std::round(static_cast<float>(shaped.yOffset) / unit) / m_scale;
    // Every font's glyphs stand on the chosen font's baseline.
    const float baseline = top + ascender - variation->ascender();
    GlyphVertex topLeft{{at + xOffset + glyph.quad.left, baseline - yOffset + glyph.quad.top},
                        {glyph.uv.left, glyph.uv.top, glyph.layer}};
    GlyphVertex bottomRight{{topLeft.position.x + glyph.quad.right - glyph.quad.left,
                             topLeft.position.y + glyph.quad.bottom - glyph.quad.top},
                            {glyph.uv.right, glyph.uv.bottom, glyph.layer}};
    line.mesh.addQuad(topLeft, bottomRight);
  };
  std::uint32_t quads = 0;
  std::uint32_t g = first;
  for (; g < cut; ++g) {
    line.quadStarts[g - first] = quads;
    if (m_skipped[g - first] != 0) {
      continue;
    }
    addQuad(m_glyphs[g], m_placedX[g - first]);
    ++quads;
  }
  // Glyphs cut off by the ellipsis have no quads.
  for (; g <= line.glyphEndIdx; ++g) {
    line.quadStarts[g - first] = quads;
  }
  if (!shortened) {
    return;
  }
  // The ellipsis ends the kept text, with twice the available width from the start edge.
  const float ellipsisLimit = rtl ? startEdge - 2.0F * available : startEdge + 2.0F * available;
  // These quads come after the ones quadStarts counts, so only a range that reaches the line's end
  // includes them.
  for (const Glyph& shaped : m_ellipsis) {
    const float a = std::round(static_cast<float>(shaped.xAdvance) / unit) / m_scale;
    float at = pen;
    if (rtl) {
      at -= a;
      if (at < ellipsisLimit) {
        break;
      }
    } else if (at + a > ellipsisLimit) {
      break;
    }
    // A slot without a variation has nothing to draw, but the pen still moves on.
    if (shaped.font < m_slotVariations.size() && (shaped.font == 0 || m_slotVariations[shaped.font] != nullptr)) {
      addQuad(shaped, at);
    }
    pen = rtl ? at : at + a;
  }
}

// Finds the first line that ends at or after the offset. Where two lines share an offset, as 0 to
// 5 and 5 to 7 share 5, the earlier one is taken. Offsets past the last line give the last line.
std::size_t TextLayout::lineIndexAt(std::size_t offset) const {
  FYRNE_ASSERT(!m_lines.empty(), "!m_lines.empty()");
  const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), offset, [](const Line& line, std::size_t value) {
    return std::max(line.range.begin, line.range.end) < value;
  });
  return it == m_lines.end() ? m_lines.size() - 1 : static_cast<std::size_t>(it - m_lines.begin());
}

const TextLayout::Line& TextLayout::lineAt(std::size_t offset) const { return m_lines[lineIndexAt(offset)]; }

// Gives the place of one code point, dividing a glyph that stands for several into equal shares:
// in a ligature of three code points, 30 wide, each gets 10, and the second starts 10 from the
// leading edge. The line must have a glyph; callers deal with empty lines first.
TextLayout::CodePointBox TextLayout::codePointBox(const Line& line, std::size_t offset) const {
  // The last glyph whose cluster starts at or before the offset; clusters ascend.
  std::uint32_t j = line.glyphStartIdx;
  while (j + 1 < line.glyphEndIdx && m_glyphs[j + 1].cluster <= offset) {
    ++j;
  }
  // A mark without width has no box of its own, so the nearest glyph before it that has one is
  // used.
  while (j > line.glyphStartIdx && advance(j) == 0.0F) {
    --j;
  }
  const std::size_t clusterBegin = m_glyphs[j].cluster;
  const std::size_t clusterEnd = j + 1 < line.glyphEndIdx ? m_glyphs[j + 1].cluster : line.range.end;
  const char* const text = m_str.data();
  // At least one, as glyphs that share a cluster would otherwise lead to a division by zero.
  const std::uint32_t spanned = std::max(countCodePoints(text + clusterBegin, text + clusterEnd), 1U);
  const float a = advance(j);
  const float perCodePoint = a / static_cast<float>(spanned);
  const float into = static_cast<float>(countCodePoints(text + clusterBegin, text + offset)) * perCodePoint;
  if (line.pieces.empty()) {
    float before = 0.0F;
    for (std::uint32_t g = line.glyphStartIdx; g < j; ++g) {
      before += advance(g);
    }
    const float x = before + into;
    // Here the first code point stands at the right, so x is measured back from the right edge.
    if (line.rightToLeft) {
      return {line.rect.xy.x + line.rect.wh.x - x - perCodePoint, perCodePoint, true};
    }
    return {line.rect.xy.x + x, perCodePoint, false};
  }
  const auto piece = std::find_if(line.pieces.begin(), line.pieces.end(),
                                  [j](const Piece& p) { return j >= p.glyphBegin && j < p.glyphEnd; });
  // On a mixed line the piece decides the direction, not the line.
  const bool rtl = piece != line.pieces.end() ? piece->rightToLeft : line.rightToLeft;
  const float left = line.rect.xy.x + line.glyphX[j - line.glyphStartIdx];
  if (rtl) {
    return {left + a - into - perCodePoint, perCodePoint, true};
  }
  return {left + into, perCodePoint, false};
}

// An offset outside the line gives a zero-width rectangle at its start or end edge. On an empty
// line begin equals end, so codePointBox is never reached.
Rect<float> TextLayout::glyphRect(const Line& line, std::size_t offset) const {
  const bool rtl = line.rightToLeft;
  const float startEdge = rtl ? line.rect.xy.x + line.rect.wh.x : line.rect.xy.x;
  const float endEdge = rtl ? line.rect.xy.x : line.rect.xy.x + line.rect.wh.x;
  const float y = line.rect.xy.y;
  const float h = line.rect.wh.y;
  if (offset < line.range.begin) {
    return {{startEdge, y}, {0.0F, h}};
  }
  if (offset >= line.range.end) {
    return {{endEdge, y}, {0.0F, h}};
  }
  const CodePointBox box = codePointBox(line, offset);
  return {{box.x, y}, {box.width, h}};
}

// Uses CodePointBox for a position and a direction only; the width is 0.
TextLayout::CodePointBox TextLayout::caretEdge(const Line& line, std::size_t offset) const {
  // At the leading edge of the character at the offset, or after the line's last character at
  // its trailing edge.
  if (offset < line.range.end) {
    const CodePointBox box = codePointBox(line, std::max(offset, line.range.begin));
    return {box.rightToLeft ? box.x + box.width : box.x, 0.0F, box.rightToLeft};
  }
  // Only lines with pieces come this way, so there is a last character; the loop walks back over
  // its bytes.
  std::size_t last = line.range.end - 1;
  while (last > line.range.begin && !startsCodePoint(m_str, last)) {
    --last;
  }
  const CodePointBox box = codePointBox(line, last);
  return {box.rightToLeft ? box.x : box.x + box.width, 0.0F, box.rightToLeft};
}

// Tries each caret position of the line, its end included, because on a mixed line x does not
// change steadily with the offset, so a binary search would go astray. On a tie the earlier offset
// wins.
std::size_t TextLayout::indexInMixedLine(const Line& line, float x) const {
  // The offset whose caret stands nearest: a click left of a character's middle lands before
  // it in a left-to-right run and after it in a right-to-left one.
  std::size_t best = line.range.begin;
  float bestDistance = std::numeric_limits<float>::infinity();
  const char* const text = m_str.data();
  const char* const end = text + line.range.end;
  for (const char* position = text + line.range.begin;;
       position = unicode::decodeUtf8CodePoint(position, text + m_str.size()).next) {
    const auto offset = static_cast<std::size_t>(position - text);
    // Where two carets meet, the one that extends towards the point.
    const CodePointBox edge = caretEdge(line, offset);
    const float distance = std::abs(edge.x + (edge.rightToLeft ? -0.01F : 0.01F) - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = offset;
    }
    if (position >= end) {
      break;
    }
  }
  return best;
}

// Maps a point to a byte offset: above the first line gives 0, below the last the text's end, and
// otherwise the nearest character edge on the line at that height.
std::size_t TextLayout::indexAtPosition(Vector2<float> point) {
  update();
  if (m_lines.empty()) {
    return 0;
  }
  const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), point.y, [](const Line& line, float y) {
    return line.rect.xy.y + line.rect.wh.y < y;
  });
  const Line& line = it == m_lines.end() ? m_lines.back() : *it;
  if (point.y > line.rect.xy.y + line.rect.wh.y) {
    return m_str.size();
  }
  if (point.y < line.rect.xy.y) {
    return 0;
  }
  if (!line.pieces.empty()) {
    return snapToCodePoint(indexInMixedLine(line, point.x));
  }
  const bool rtl = line.rightToLeft;
  std::size_t q = line.range.begin;
  std::size_t remaining = line.range.end - line.range.begin;
  // A binary search over bytes, possible because x runs steadily one way on such a line. In
  // left-to-right text, with a box from 10 to 20, a point at 17 is nearer the right edge, so the
  // search goes on after s. s may fall inside a character; the final snap moves the result to a
  // character start.
  while (remaining > 0) {
    const std::size_t s = q + remaining / 2;
    const Rect<float> r = glyphRect(line, s);
    const float toLeft = std::abs(point.x - r.xy.x);
    const float toRight = std::abs(point.x - (r.xy.x + r.wh.x));
    // Past the code point at s when the point is nearer its trailing edge.
    if (rtl ? toLeft < toRight : toLeft > toRight) {
      q = s + 1;
      remaining = remaining - remaining / 2 - 1;
    } else {
      remaining /= 2;
    }
  }
  return snapToCodePoint(q);
}
// Finds the boundaries around an offset within its line. Mode 0 stops at word starts, mode 1 at
// word ends, mode 2 at each change of characterClass. For "foo bar" and offset 5 the result is 4
// to 7 in modes 0 and 2, and 3 to 7 in mode 1. Where there is no boundary, the line's own end
// stands in.
TextRange TextLayout::boundaryRange(std::size_t offset, int mode) {
  update();
  const std::size_t d = snapToCodePoint(offset);
  if (m_lines.empty()) {
    return {d, d};
  }
  const Line& line = lineAt(d);
  std::size_t left = line.range.begin;
  std::size_t right = line.range.end;
  const char* const text = m_str.data();
  const char* position = text + line.range.begin;
  const char* const end = text + line.range.end;
  int previous = 0;
  bool first = true;
  while (position < end) {
    const auto p = static_cast<std::size_t>(position - text);
    const auto [next, c] = unicode::decodeUtf8CodePoint(position, end);
    position = next;
    const int cls = mode == 2 ? characterClass(c) : static_cast<int>(isWordChar(c));
    bool boundary = false;
    if (!first) {
      boundary = mode == 0 ? (previous == 0 && cls == 1) : mode == 1 ? (previous == 1 && cls == 0) : cls != previous;
    }
    previous = cls;
    first = false;
    if (!boundary) {
      continue;
    }
    // left moves on to the latest boundary before the offset. One exactly at the offset counts
    // just in mode 2, where it starts the stretch the offset is in; in mode 0 an offset at a word
    // start so finds the previous one.
    if (p < d || (mode == 2 && p == d)) {
      left = p;
    } else if (p > d) {
      right = p;
      break;
    }
  }
  FYRNE_ASSERT(left <= right, "leftOffset <= rightOffset");
  return {left, right};
}

// The caret extends from the leading edge of its character, rightwards in left-to-right text and
// leftwards otherwise. Without lines the rectangle is empty.
Rect<float> TextLayout::caretRect(std::size_t offset, float caretWidth) {
  update();
  if (m_lines.empty()) {
    return {};
  }
  const Line& line = lineAt(offset);
  const float y = line.rect.xy.y;
  const float h = line.rect.wh.y;
  if (line.pieces.empty()) {
    const Rect<float> r = glyphRect(line, offset);
    if (line.rightToLeft) {
      return {{r.xy.x + r.wh.x - caretWidth, y}, {caretWidth, h}};
    }
    return {r.xy, {caretWidth, h}};
  }
  // Mixed directions: the caret extends from its edge in its character's direction.
  const CodePointBox edge = caretEdge(line, offset);
  return {{edge.rightToLeft ? edge.x - caretWidth : edge.x, y}, {caretWidth, h}};
}

TextRange TextLayout::lineRange(std::size_t offset) {
  update();
  return m_lines.empty() ? TextRange{} : lineAt(offset).range;
}

Rect<float> TextLayout::bounds() {
  update();
  return lastBounds();
}

const std::vector<TextLayout::Line>& TextLayout::lines() {
  update();
  return m_lines;
}

const std::vector<TextLayout::Glyph>& TextLayout::glyphs() {
  update();
  return m_glyphs;
}

// Slot 0 is resolved afresh, while the others come from the last shaping. An unknown slot, or a
// fallback font without this size, gives null.
detail::FontVariation* TextLayout::slotVariation(std::uint32_t slot) {
  update();
  if (slot == 0) {
    return fontVariation();
  }
  return slot < m_slotVariations.size() ? m_slotVariations[slot] : nullptr;
}
// Measures by laying out under borrowed settings. Without a width the text is measured unwrapped;
// with one, the present wrap mode applies. An exact width only caps the result, so short text
// still reports its own width, while an exact height is returned as given and any other height is
// ignored. Both results are rounded to whole units.
Vector2<float> TextLayout::measure(std::optional<float> width, bool widthExact, std::optional<float> height,
                                   bool heightExact) {
  const float maxWidth = m_maxWidth;
  const TextWrap wrap = m_wrap;
  float w = 0.0F;
  if (widthExact) {
    FYRNE_ASSERT(width.has_value(), "width.has_value()");
    setMaxWidth(*width);
    update();
    w = std::min(*width, m_lines.empty() ? 0.0F : m_bounds.wh.x);
  } else if (width) {
    setMaxWidth(*width);
    update();
    w = m_lines.empty() ? 0.0F : m_bounds.wh.x;
  } else {
    setWrap(TextWrap::kNone);
    update();
    w = m_lines.empty() ? 0.0F : m_bounds.wh.x;
  }
  float h = 0.0F;
  if (heightExact) {
    FYRNE_ASSERT(height.has_value(), "height.has_value()");
    h = *height;
  } else {
    h = m_lines.empty() ? 0.0F : m_bounds.wh.y;
  }
  // Putting the settings back can make the layout stale again, so the next query then lays the
  // text out anew.
  setWrap(wrap);
  setMaxWidth(maxWidth);
  return {std::round(w), std::round(h)};
}

// Spans the part of the range on a line of one direction. The rectangle starts at its right edge
// and has a negative width, so x is the right side and x plus width the left.
Rect<float> TextLayout::rangeRect(const Line& line, std::size_t min, std::size_t max) const {
  const bool rtl = line.rightToLeft;
  const float startEdge = rtl ? line.rect.xy.x + line.rect.wh.x : line.rect.xy.x;
  const float endEdge = rtl ? line.rect.xy.x : line.rect.xy.x + line.rect.wh.x;
  const auto edgeAt = [&](std::size_t offset) {
    const Rect<float> r = glyphRect(line, offset);
    return rtl ? r.xy.x + r.wh.x : r.xy.x;
  };
  const float startX = min < line.range.begin ? startEdge : edgeAt(min);
  const float endX = max > line.range.end ? endEdge : edgeAt(max);
  float high = std::max(startX, endX);
  float low = std::min(startX, endX);
  // An empty span, as when the range begins just at the line's end, is widened by one unit away
  // from the aligned edge, or by one on each side when centred, so that it has an area to draw.
  if (high == low) {
    if (m_align == HorizontalAlign::kLeft) {
      high += 1.0F;
    } else if (m_align == HorizontalAlign::kRight) {
      low -= 1.0F;
    } else {
      high += 1.0F;
      low -= 1.0F;
    }
  }
  return {{high, line.rect.xy.y}, {low - high, line.rect.wh.y}};
}

// Collects the horizontal stretches the range covers, character by character, since on a mixed
// line one byte range can stand in several places.
void TextLayout::mixedRangeExtents(const Line& line, std::size_t min, std::size_t max,
                                   std::vector<std::pair<float, float>>& extents) const {
  extents.clear();
  const char* const text = m_str.data();
  const char* const textEnd = text + m_str.size();
  const std::size_t from = std::max(min, line.range.begin);
  const std::size_t to = std::min(max, line.range.end);
  for (const char* position = text + from; position < text + to;
       position = unicode::decodeUtf8CodePoint(position, textEnd).next) {
    const CodePointBox box = codePointBox(line, static_cast<std::size_t>(position - text));
    if (box.width > 0.0F) {
      extents.emplace_back(box.x, box.x + box.width);
    }
  }
  std::sort(extents.begin(), extents.end());
  std::size_t kept = 0;
  for (const auto& extent : extents) {
    // Sorted by left edge, stretches merge when they touch within 0.01, which absorbs float error:
    // (0, 10), (10, 20), (30, 40) becomes (0, 20), (30, 40). kept never runs ahead of the read
    // position, so no unread entry is overwritten.
    if (kept > 0 && extent.first <= extents[kept - 1].second + 0.01F) {
      extents[kept - 1].second = std::max(extents[kept - 1].second, extent.second);
    } else {
      extents[kept++] = extent;
    }
  }
  extents.resize(kept);
}

// Serves both the selection, which fills the line's height, and the underline, one unit high from
// the chosen font's baseline down. The lines have to be current already; drawLines calls update()
// first.
void TextLayout::updateHighlightMesh(Mesh2D& mesh, TextRange range, bool underline, Color4<unsigned char> color) {
  mesh.clear();
  range = ordered(range);
  if (range.begin == range.end || m_lines.empty()) {
    return;
  }
  float baseline = 0.0F;
  if (underline) {
    const detail::FontVariation* variation = fontVariation();
    baseline = variation != nullptr ? variation->ascender() : 0.0F;
  }
  std::vector<std::pair<float, float>> extents;
  const std::size_t last = lineIndexAt(range.end);
  for (std::size_t i = lineIndexAt(range.begin); i <= last; ++i) {
    const Line& line = m_lines[i];
    if (line.range.begin > range.end || line.range.end < range.begin) {
      continue;
    }
    const float top = underline ? line.rect.xy.y + baseline : line.rect.xy.y;
    const float bottom = underline ? top + 1.0F : line.rect.xy.y + line.rect.wh.y;
    using V = Mesh2D::VertexType;
    if (!line.pieces.empty()) {
      // Mixed directions: one rectangle per stretch of the range that stands together.
      mixedRangeExtents(line, range.begin, range.end, extents);
      // A range that covers no character with a width on this line is still marked, one unit wide,
      // at the caret of its begin.
      if (extents.empty()) {
        const float x = caretRect(range.begin, 1.0F).xy.x;
        extents.emplace_back(x, x + 1.0F);
      }
      for (const auto& [left, right] : extents) {
        mesh.addQuad(V{{right, top}, {0, 0}, color}, V{{left, bottom}, {0, 0}, color});
      }
      continue;
    }
    const Rect<float> r = rangeRect(line, range.begin, range.end);
    mesh.addQuad(V{{r.xy.x, top}, {0, 0}, color}, V{{r.xy.x + r.wh.x, bottom}, {0, 0}, color});
  }
}

// Turns a byte range into a quad range by way of glyphs and quadStarts, so the line's mesh has to
// be built first. A range reaching the line's end takes all remaining quads, so the ellipsis gets
// the colour of the last part.
std::pair<std::uint32_t, std::uint32_t> TextLayout::lineQuadRange(const Line& line, std::size_t begin,
                                                                  std::size_t end) const {
  FYRNE_ASSERT(line.meshValid, "line.meshValid");
  const auto count = static_cast<std::uint32_t>(m_glyphs.size());
  FYRNE_ASSERT(line.glyphStartIdx <= count, "line.glyphStartIdx <= glyphCount");
  FYRNE_ASSERT(line.glyphEndIdx <= count, "line.glyphEndIdx <= glyphCount");
  // The first glyph of the line whose cluster is at or after an offset; clusters ascend.
  const auto firstAt = [&](std::size_t offset) {
    std::uint32_t g = line.glyphStartIdx;
    while (g < line.glyphEndIdx && m_glyphs[g].cluster < offset) {
      ++g;
    }
    return g - line.glyphStartIdx;
  };
  const std::uint32_t quadBegin = line.quadStarts[firstAt(begin)];
  const auto allQuads = static_cast<std::uint32_t>(line.mesh.vertices.size() / 4);
  const std::uint32_t quadEnd = end >= line.range.end ? allQuads : line.quadStarts[firstAt(end)];
  return {quadBegin, std::max(quadBegin, quadEnd)};
}

// Draws the quads [quadBegin, quadEnd) batch by batch. A failure does not stop the rest, and the
// first error is the one kept in result.
void TextLayout::drawQuads(const Line& line, std::uint32_t quadBegin, std::uint32_t quadEnd, Color4<float> color,
                           detail::FontVariation& primary, Result<Nothing>& result) {
  const auto keep = [&result](Result<Nothing> drawn) {
    if (!drawn && result) {
      result = std::move(drawn);
    }
  };
  const auto allQuads = static_cast<std::uint32_t>(line.mesh.vertices.size() / 4);
  for (std::size_t b = 0; b < line.batches.size(); ++b) {
    const std::uint32_t batchBegin = std::max(quadBegin, line.batches[b].quadBegin);
    // A batch ends where the next begins, and the last one with the mesh. With batches at quads 0
    // and 5 of 8, a request for 3 to 7 is drawn as 3 to 5 and 5 to 7.
    const std::uint32_t batchEnd =
        std::min(quadEnd, b + 1 < line.batches.size() ? line.batches[b + 1].quadBegin : allQuads);
    if (batchBegin >= batchEnd) {
      continue;
    }
    const std::uint32_t slot = line.batches[b].font;
    detail::FontVariation* variation = slot == 0 ? &primary : m_slotVariations[slot];
    // The atlas makes its texture with its first glyph.
    const TextureRef atlas = variation->atlas().textureRef();
    // Colour glyphs keep their colours and take the text's opacity only.
    const bool colourGlyphs = variation->atlas().image().format == kPixelFormatRGBA8;
    m_gfx->setColor(colourGlyphs ? Color4<float>{1.0F, 1.0F, 1.0F, color.a} : color);
    // Only when one batch makes up the whole mesh and all of it is wanted can it be drawn without
    // copying a part.
    if (batchBegin == 0 && batchEnd == allQuads) {
      keep(m_gfx->drawGlyphMesh(line.mesh, atlas));
      continue;
    }
    GlyphMesh part;
    // A quad has four vertices and six indices. The indices are shifted to suit the copy: for a
    // part starting at quad 3, index 12 becomes 0.
    part.vertices.assign(line.mesh.vertices.begin() + batchBegin * 4, line.mesh.vertices.begin() + batchEnd * 4);
    part.indices.assign(line.mesh.indices.begin() + batchBegin * 6, line.mesh.indices.begin() + batchEnd * 6);
    for (std::uint32_t& index : part.indices) {
      index -= batchBegin * 4;
    }
    keep(m_gfx->drawGlyphMesh(part, atlas));
  }
}

// Draws just the lines that the clip's height reaches, found by their bottom edges; a clip above
// or below the text still picks the first or the last line. The clip's height must not be
// negative, as drawLines asserts first <= last.
Result<Nothing> TextLayout::drawVisible(Rect<float> clip) {
  update();
  if (m_lines.empty()) {
    // Without lines only a missing font is an error.
    if (fontVariation() == nullptr) {
      return Error("Failed to get Font Variation");
    }
    return {};
  }
  const auto firstReaching = [this](float y) {
    const auto it = std::lower_bound(m_lines.begin(), m_lines.end(), y, [](const Line& line, float value) {
      return line.rect.xy.y + line.rect.wh.y < value;
    });
    return it == m_lines.end() ? m_lines.size() - 1 : static_cast<std::size_t>(it - m_lines.begin());
  };
  return drawLines(firstReaching(clip.xy.y), firstReaching(clip.xy.y + clip.wh.y));
}

// Draws the lines from first to last, both included, and builds what is stale on the way: the
// highlight meshes, which span all lines, then each line's mesh as it is reached, so lines not
// drawn cost no quads. It goes on after an error and returns the first one.
Result<Nothing> TextLayout::drawLines(std::size_t first, std::size_t last) {
  detail::FontVariation* variation = fontVariation();
  if (variation == nullptr) {
    return Error("Failed to get Font Variation");
  }
  update();
  FYRNE_ASSERT(first <= last && last < m_lines.size(), "first <= last && last < m_lines.size()");
  if (!m_selectionMeshValid) {
    updateHighlightMesh(m_selectionMesh, m_selection, false, m_selectionColor);
    m_selectionMeshValid = true;
  }
  if (!m_underlineMeshValid) {
    updateHighlightMesh(m_underlineMesh, m_underline, true, m_underlineColor);
    m_underlineMeshValid = true;
  }
  // drawQuads changes the context's colour, so the state is saved and the base colour read before
  // the first change.
  m_gfx->pushState();
  const Color4<float> base = m_gfx->color();
  Result<Nothing> result;
  const auto keep = [&result](Result<Nothing> drawn) {
    if (!drawn && result) {
      result = std::move(drawn);
    }
  };
  // Both highlights are drawn before the text, so the glyphs come out on top of them.
  if (!m_underlineMesh.vertices.empty()) {
    keep(m_gfx->drawMesh(m_underlineMesh, TextureRef{}));
  }
  if (!m_selectionMesh.vertices.empty()) {
    keep(m_gfx->drawMesh(m_selectionMesh, TextureRef{}));
  }
  const Color4<float> textColor = tinted(base, m_textColor);
  const Color4<float> selectedColor = tinted(base, m_selectedTextColor);
  const TextRange selection = ordered(m_selection);
  const auto drawPart = [&](const Line& line, std::size_t begin, std::size_t end, Color4<float> color) {
    const auto [quadBegin, quadEnd] = lineQuadRange(line, begin, end);
    drawQuads(line, quadBegin, quadEnd, color, *variation, result);
  };
  for (std::size_t i = first; i <= last; ++i) {
    Line& line = m_lines[i];
    if (!line.meshValid) {
      buildLineMesh(line, *variation);
    }
    // An empty selection, or one that only touches an end of the line, leaves the line in one
    // colour.
    const bool intersects = selection.begin < selection.end && selection.begin < line.range.end &&
                            selection.end > line.range.begin;
    if (!intersects) {
      drawQuads(line, 0, static_cast<std::uint32_t>(line.mesh.vertices.size() / 4), textColor, *variation, result);
      continue;
    }
    // A partly selected line is drawn in up to three parts: for a line from 0 to 7 with 2 to 4
    // selected, these are 0 to 2, 2 to 4 and 4 to 7. The parts are made of whole quads, so a
    // ligature takes one colour.
    if (selection.begin > line.range.begin) {
      drawPart(line, line.range.begin, selection.begin, textColor);
    }
    drawPart(line, std::max(selection.begin, line.range.begin), std::min(selection.end, line.range.end), selectedColor);
    if (selection.end < line.range.end) {
      drawPart(line, selection.end, line.range.end, textColor);
    }
  }
  m_gfx->popState();
  return result;
}

}  // namespace fyrne::gfx
