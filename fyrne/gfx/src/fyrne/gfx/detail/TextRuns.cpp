/*
 * Cuts UTF-8 text into runs of one bidi level, one font and one script, and reorders a line of it
 * from logical to visual order. split must come first: it fills parallel arrays with one entry per
 * code point (byte offset, character type, level) and a list of paragraphs, each resolved by
 * resolveLevels. The queries take byte offsets, turn them into code point indexes with a binary
 * search and look up the paragraph that holds them. visualOrder reads the stored levels and types
 * but works on a copy of the line's levels, so lines can be laid out repeatedly from one split.
 */
#include "fyrne/gfx/detail/TextRuns.h"

#include <fribidi.h>

#include <algorithm>
#include <type_traits>

#include "fyrne/Assert.h"
#include "fyrne/Unicode.h"

namespace fyrne::gfx::detail {

// The member arrays are handed to FriBidi by pointer without conversion, so their element types
// must match its own.
static_assert(std::is_same_v<FriBidiCharType, std::uint32_t>);
static_assert(std::is_same_v<FriBidiLevel, std::int8_t> || sizeof(FriBidiLevel) == 1);
static_assert(std::is_same_v<FriBidiStrIndex, int>);

namespace {

// Characters that can raise a level above the paragraph's: without one, a paragraph is left to
// right at level 0 throughout.
bool needsBidi(FriBidiCharType type) noexcept {
  // Arabic digits count because they resolve to level 2 even in a left-to-right paragraph;
  // European digits stay at level 0 there.
  return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) || type == FRIBIDI_TYPE_AN;
}

bool realScript(hb_script_t script) noexcept {
  return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// ASCII letters are Latin, every other ASCII character common to all scripts.
hb_script_t scriptOf(hb_unicode_funcs_t* funcs, char32_t codePoint) noexcept {
  if (codePoint < 0x80) {
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61. The neighbours stay
    // outside the range: '@' gives 0x60 and '[' gives 0x7B.
    const char32_t lower = codePoint | 0x20U;
    return lower >= U'a' && lower <= U'z' ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON;
  }
  return hb_unicode_script(funcs, codePoint);
}

}  // namespace

void TextRuns::split(std::string_view text, FontChooser& fonts) {
  // Offsets are stored in 32 bits and FriBidi takes lengths as int.
  FYRNE_ASSERT(text.size() < 0x7FFFFFFFU, "text.size() < 2^31");
  m_codePoints.clear();
  m_offsets.clear();
  m_types.clear();
  m_levels.clear();
  m_paragraphs.clear();
  m_runs.clear();

  const char* const begin = text.data();
  const char* const end = begin + text.size();
  m_offsets.reserve(text.size() + 1);
  m_codePoints.reserve(text.size());
  m_types.reserve(text.size());
  Paragraph paragraph;
  bool paragraphNeedsBidi = false;
  for (const char* position = begin; position < end;) {
    const auto [next, codePoint] = unicode::decodeUtf8CodePoint(position, end);
    const FriBidiCharType type = fribidi_get_bidi_type(codePoint);
    m_offsets.push_back(static_cast<std::uint32_t>(position - begin));
    m_codePoints.push_back(codePoint);
    m_types.push_back(type);
    paragraphNeedsBidi = paragraphNeedsBidi || needsBidi(type);
    position = next;
    // The newline belongs to the paragraph it ends: "a\nb" gives the code point ranges [0, 2) and
    // [2, 3).
    if (codePoint == U'\n') {
      paragraph.last = static_cast<std::uint32_t>(m_codePoints.size());
      resolveLevels(paragraph, paragraphNeedsBidi);
      paragraph = Paragraph{paragraph.last, paragraph.last};
      paragraphNeedsBidi = false;
    }
  }
  // A closing entry, so that m_offsets[i + 1] is the end of code point i for the last one too.
  m_offsets.push_back(static_cast<std::uint32_t>(text.size()));
  paragraph.last = static_cast<std::uint32_t>(m_codePoints.size());
  // The rest after the last newline, empty for an empty text or one ending in a newline.
  // m_paragraphs therefore has at least one entry after a split.
  resolveLevels(paragraph, paragraphNeedsBidi);

  hb_unicode_funcs_t* unicodeFuncs = hb_unicode_funcs_get_default();
  for (const Paragraph& p : m_paragraphs) {
    std::uint32_t previousFont = kNoFont;
    for (std::uint32_t i = p.first; i < p.last; ++i) {
      const char32_t codePoint = m_codePoints[i];
      const auto level = static_cast<std::uint8_t>(m_levels[i]);
      const hb_script_t script = scriptOf(unicodeFuncs, codePoint);
      const std::uint32_t font = fonts.fontFor(codePoint, previousFont);
      previousFont = font;
      // Fetched anew for each character, since push_back may move the runs. The last run may come
      // from the previous paragraph, so a run can continue across a newline.
      TextRun* run = m_runs.empty() ? nullptr : &m_runs.back();
      // Characters of no script of their own (blanks, digits, punctuation, marks) stay in the run
      // before them; the first script a run meets becomes its own.
      const bool sameScript =
          run != nullptr && (!realScript(script) || !realScript(run->script) || run->script == script);
      if (run != nullptr && run->level == level && run->font == font && sameScript) {
        // In "1a", with one font, '1' opens a common run and 'a' turns it Latin, leaving the
        // single run [0, 2).
        if (!realScript(run->script) && realScript(script)) {
          run->script = script;
        }
        run->end = m_offsets[i + 1];
        continue;
      }
      m_runs.push_back({m_offsets[i], m_offsets[i + 1], level, realScript(script) ? script : HB_SCRIPT_COMMON, font});
    }
  }
}

void TextRuns::resolveLevels(Paragraph& paragraph, bool needsBidi) {
  const auto length = static_cast<int>(paragraph.last - paragraph.first);
  // Paragraphs arrive in text order, so this appends zeros for the new one and leaves earlier
  // levels alone.
  m_levels.resize(paragraph.last, 0);
  if (needsBidi && length > 0) {
    std::vector<FriBidiBracketType> brackets(static_cast<std::size_t>(length));
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    fribidi_get_bracket_types(reinterpret_cast<const FriBidiChar*>(m_codePoints.data() + paragraph.first), length,
                              m_types.data() + paragraph.first, brackets.data());
    // A neutral base lets FriBidi find the direction from the text; the call writes the result
    // back into base.
    FriBidiParType base = FRIBIDI_PAR_ON;
    FriBidiLevel* levels = reinterpret_cast<FriBidiLevel*>(m_levels.data() + paragraph.first);
    if (fribidi_get_par_embedding_levels_ex(m_types.data() + paragraph.first, brackets.data(), length, &base, levels) ==
        0) {
      // FriBidi could not allocate: the paragraph stays left to right.
      std::fill(m_levels.begin() + paragraph.first, m_levels.end(), std::int8_t{0});
      base = FRIBIDI_PAR_LTR;
    }
    paragraph.rightToLeft = FRIBIDI_IS_RTL(base);
    const std::int8_t baseLevel = paragraph.rightToLeft ? 1 : 0;
    paragraph.uniform = std::all_of(m_levels.begin() + paragraph.first, m_levels.begin() + paragraph.last,
                                    [baseLevel](std::int8_t level) { return level == baseLevel; });
  }
  m_paragraphs.push_back(paragraph);
}

// Needs a finished split, as the search steps back over the closing offset. With offsets 0, 1, 3,
// 4 for "aéb", byte 2 finds 3 as the first larger start and gives index 1. The text's end gives
// the last code point.
std::size_t TextRuns::codePointAt(std::size_t offset) const noexcept {
  // The code point that holds the byte.
  const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end() - 1, static_cast<std::uint32_t>(offset));
  return it == m_offsets.begin() ? 0 : static_cast<std::size_t>(it - m_offsets.begin()) - 1;
}

const TextRuns::Paragraph& TextRuns::paragraphOf(std::size_t codePoint) const noexcept {
  const auto it = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), codePoint,
                                   [](std::size_t value, const Paragraph& p) { return value < p.last; });
  // Reached for an empty text, whose index 0 lies past its one empty paragraph.
  return it == m_paragraphs.end() ? m_paragraphs.back() : *it;
}

bool TextRuns::rightToLeftAt(std::size_t offset) const noexcept {
  return !m_paragraphs.empty() && paragraphOf(codePointAt(offset)).rightToLeft;
}

bool TextRuns::uniformAt(std::size_t offset) const noexcept {
  return m_paragraphs.empty() || paragraphOf(codePointAt(offset)).uniform;
}

void TextRuns::visualOrder(std::size_t begin, std::size_t end, std::vector<VisualPiece>& pieces) {
  pieces.clear();
  if (begin >= end || m_paragraphs.empty()) {
    return;
  }
  const std::size_t first = codePointAt(begin);
  const std::size_t last = std::max(codePointAt(end - 1) + 1, first + 1);
  const Paragraph& paragraph = paragraphOf(first);
  FYRNE_ASSERT(last <= paragraph.last, "a line lies in one paragraph");
  if (paragraph.uniform) {
    pieces.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), paragraph.rightToLeft});
    return;
  }
  const auto length = static_cast<int>(last - first);
  // A copy, because fribidi_reorder_line resets the levels of blanks at the line's end to the
  // paragraph's level.
  m_lineLevels.assign(m_levels.begin() + static_cast<std::ptrdiff_t>(first),
                      m_levels.begin() + static_cast<std::ptrdiff_t>(last));
  m_map.resize(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    // Starts as the identity; FriBidi permutes it so that m_map[v] is the logical index shown at
    // position v.
    m_map[static_cast<std::size_t>(i)] = i;
  }
  const FriBidiParType base = paragraph.rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  auto* levels = reinterpret_cast<FriBidiLevel*>(m_lineLevels.data());
  if (fribidi_reorder_line(0, m_types.data() + first, length, 0, base, levels, nullptr, m_map.data()) == 0) {
    pieces.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), paragraph.rightToLeft});
    return;
  }
  // The visual position of each character of the line.
  std::vector<int> visual(static_cast<std::size_t>(length));
  for (int v = 0; v < length; ++v) {
    visual[static_cast<std::size_t>(m_map[static_cast<std::size_t>(v)])] = v;
  }
  // A maximal run of one level in logical order stays together in visual order: key each by
  // its leftmost position.
  std::vector<std::pair<int, VisualPiece>> keyed;
  int start = 0;
  for (int i = 1; i <= length; ++i) {
    if (i < length && m_lineLevels[static_cast<std::size_t>(i)] == m_lineLevels[static_cast<std::size_t>(start)]) {
      continue;
    }
    // Clipped to the requested bytes, as begin or end may fall inside a code point.
    const auto pieceBegin = std::max<std::uint32_t>(m_offsets[first + static_cast<std::size_t>(start)],
                                                    static_cast<std::uint32_t>(begin));
    const auto pieceEnd = std::min<std::uint32_t>(m_offsets[first + static_cast<std::size_t>(i)],
                                                  static_cast<std::uint32_t>(end));
    // A right-to-left piece has its last character leftmost, so both ends are compared. Two Hebrew
    // letters and "12" in a right-to-left paragraph have levels 1 1 2 2 and visual positions 3 2 0
    // 1: the letters get key 2, the digits key 0 and come first.
    const int key = std::min(visual[static_cast<std::size_t>(start)], visual[static_cast<std::size_t>(i - 1)]);
    keyed.push_back({key, {pieceBegin, pieceEnd, (m_lineLevels[static_cast<std::size_t>(start)] & 1) != 0}});
    start = i;
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [key, piece] : keyed) {
    pieces.push_back(piece);
  }
}

}  // namespace fyrne::gfx::detail
