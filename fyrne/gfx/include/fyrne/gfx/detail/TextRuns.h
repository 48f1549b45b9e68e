#pragma once

#include <hb.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fyrne::gfx::detail {

// Bytes of a text with one bidirectional embedding level, one script and one font: what is
// shaped at once, in its own direction.
struct TextRun {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  // Odd levels run right to left.
  std::uint8_t level = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  // The font slot the chooser gave its characters.
  std::uint32_t font = 0;

  bool rightToLeft() const noexcept { return (level & 1U) != 0; }
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Bytes of one line that run in one direction; a line's pieces stand in visual order.
struct VisualPiece {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool rightToLeft = false;

  friend bool operator==(const VisualPiece&, const VisualPiece&) = default;
};

// Splits a UTF-8 text into runs by the Unicode bidirectional algorithm (FriBidi), by script and
// by font, and puts the pieces of a line into visual order. Paragraphs end after each line feed;
// a paragraph's base direction comes from its first strong character (left to right without
// one). A byte sequence that is not UTF-8 counts as one U+FFFD. The arrays keep their capacity
// between texts.
class TextRuns {
public:
  // The font of each character, chosen in logical order.
  class FontChooser {
  public:
    virtual ~FontChooser() = default;
    // `previous` is the slot of the character before it in its paragraph, or kNoFont.
    virtual std::uint32_t fontFor(char32_t codePoint, std::uint32_t previous) = 0;
  };
  static constexpr std::uint32_t kNoFont = 0xFFFFFFFFU;

  void split(std::string_view text, FontChooser& fonts);

  // In logical order; together they cover the text.
  const std::vector<TextRun>& runs() const noexcept { return m_runs; }
  // The base direction of the paragraph that holds the byte (the last paragraph past the end).
  bool rightToLeftAt(std::size_t offset) const noexcept;
  // The pieces of the line of bytes [begin, end), which must lie in one paragraph, in visual
  // order from left to right. White space at the line's end takes the paragraph's direction.
  void visualOrder(std::size_t begin, std::size_t end, std::vector<VisualPiece>& pieces);
  // Whether every character of the paragraph holding the byte runs in its base direction: its
  // lines are then one piece each.
  bool uniformAt(std::size_t offset) const noexcept;

private:
  struct Paragraph {
    std::uint32_t first = 0;  // code point indexes, end exclusive
    std::uint32_t last = 0;
    bool rightToLeft = false;
    bool uniform = true;
  };

  std::size_t codePointAt(std::size_t offset) const noexcept;
  const Paragraph& paragraphOf(std::size_t codePoint) const noexcept;
  void resolveLevels(Paragraph& paragraph, bool needsBidi);

  std::vector<char32_t> m_codePoints;
  // Byte offset of each code point, and the text's size after the last.
  std::vector<std::uint32_t> m_offsets;
  std::vector<std::uint32_t> m_types;
  std::vector<std::int8_t> m_levels;
  std::vector<std::int8_t> m_lineLevels;
  std::vector<int> m_map;
  std::vector<Paragraph> m_paragraphs;
  std::vector<TextRun> m_runs;
};

}  // namespace fyrne::gfx::detail
