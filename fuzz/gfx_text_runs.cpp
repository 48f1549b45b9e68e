// The text layout's run splitter on any bytes (valid UTF-8 or not, line feeds, bidirectional
// controls and isolates): the runs cover the text in order without gaps and change only where
// the level, the script or the font changes; every line cut out of a paragraph comes back in
// visual order as pieces that cover it exactly once. The input's bytes are the text; each code
// point's font is a function of it, as a layout's would be.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Check.h"
#include "fyrne/Unicode.h"
#include "fyrne/gfx/detail/TextRuns.h"

namespace {

using fyrne::gfx::detail::TextRuns;

// Latin and blanks in font 0, everything else in one of three others; marks stay with the font
// before them.
class Fonts final : public TextRuns::FontChooser {
public:
  std::uint32_t fontFor(char32_t codePoint, std::uint32_t previous) override {
    if (codePoint < 0x250) {
      return 0;
    }
    if (codePoint >= 0x300 && codePoint < 0x370 && previous != TextRuns::kNoFont) {
      return previous;
    }
    return 1 + static_cast<std::uint32_t>(codePoint % 3U);
  }
};

// Whether the byte begins a code point as the splitter decodes the text.
std::vector<bool> codePointStarts(std::string_view text) {
  std::vector<bool> starts(text.size() + 1, false);
  const char* const end = text.data() + text.size();
  for (const char* position = text.data(); position < end;) {
    starts[static_cast<std::size_t>(position - text.data())] = true;
    position = fyrne::unicode::decodeUtf8CodePoint(position, end).next;
  }
  starts[text.size()] = true;
  return starts;
}

// The pieces of the line [begin, end) cover it once, each piece non-empty and on code points.
void checkLine(TextRuns& runs, std::string_view text, const std::vector<bool>& starts, std::size_t begin,
               std::size_t end) {
  std::vector<fyrne::gfx::detail::VisualPiece> pieces;
  runs.visualOrder(begin, end, pieces);
  if (begin >= end) {
    fuzzing::check(pieces.empty());
    return;
  }
  std::vector<int> covered(end - begin, 0);
  for (const auto& piece : pieces) {
    fuzzing::check(piece.begin >= begin && piece.end <= end && piece.begin < piece.end);
    fuzzing::check(starts[piece.begin] && starts[piece.end]);
    for (std::size_t b = piece.begin; b < piece.end; ++b) {
      ++covered[b - begin];
    }
  }
  for (int count : covered) {
    fuzzing::check(count == 1);
  }
  // A paragraph in one direction is one piece in that direction.
  if (runs.uniformAt(begin)) {
    fuzzing::check(pieces.size() == 1 && pieces[0].rightToLeft == runs.rightToLeftAt(begin));
  }
  (void)text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Fonts fonts;
  TextRuns runs;
  runs.split(text, fonts);
  const std::vector<bool> starts = codePointStarts(text);

  std::size_t next = 0;
  const fyrne::gfx::detail::TextRun* previous = nullptr;
  for (const auto& run : runs.runs()) {
    fuzzing::check(run.begin == next && run.begin < run.end && starts[run.begin] && starts[run.end]);
    fuzzing::check(run.level <= 126);
    if (previous != nullptr) {
      fuzzing::check(previous->level != run.level || previous->font != run.font || previous->script != run.script);
    }
    previous = &run;
    next = run.end;
  }
  fuzzing::check(next == text.size());

  // Each paragraph's line (without its line feed), and the same line cut in two at a code point
  // the input's length picks.
  std::size_t paragraph = 0;
  while (paragraph <= text.size()) {
    std::size_t lineEnd = text.find('\n', paragraph);
    const std::size_t nextParagraph = lineEnd == std::string_view::npos ? text.size() + 1 : lineEnd + 1;
    if (lineEnd == std::string_view::npos) {
      lineEnd = text.size();
    }
    checkLine(runs, text, starts, paragraph, lineEnd);
    std::size_t cut = paragraph + (lineEnd - paragraph) * (size % 7U) / 7U;
    while (!starts[cut]) {
      ++cut;
    }
    checkLine(runs, text, starts, paragraph, cut);
    checkLine(runs, text, starts, cut, lineEnd);
    paragraph = nextParagraph;
  }
  return 0;
}
