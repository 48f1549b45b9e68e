// Text typed by the user or read from documents, laid out by the text layout: any bytes (valid
// UTF-8 or not) go through shaping, line breaking, the editing queries and drawing, under
// changing wrap modes, alignments, widths and white-space modes. The input's first line is the
// text; each further byte is one operation. The text keeps within its character limit, every
// offset the layout answers lies within the text on a code-point boundary, and the lines cover
// the text in order.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Check.h"
#include "SplitInput.h"
#include "fyrne/Unicode.h"
#include "fyrne/gfx/TextLayout.h"
#include "DejaVuBackend.h"
#include "support/RecordingRenderContext.h"

namespace {

using fuzzing::check;

std::shared_ptr<fyrne::gfx::testing::RecordingRenderBackend> g_backend;

constexpr std::uint32_t kMaxLength = 4096;

// An offset the layout answers: within the text and never inside a character. Inside a bad
// sequence of ill-formed text it may stand (the shaper decodes such bytes its own way).
void checkOffset(const fyrne::gfx::TextLayout& layout, std::size_t offset) {
  const std::string& text = layout.text();
  check(offset <= text.size());
  const char* const end = text.data() + text.size();
  const char* position = text.data();
  while (position < text.data() + offset) {
    const fyrne::unicode::DecodedCodePoint decoded = fyrne::unicode::decodeUtf8CodePoint(position, end);
    const bool wellFormed = decoded.codePoint != fyrne::unicode::kReplacementCharacter ||
                            std::string_view(position, static_cast<std::size_t>(decoded.next - position)) == "\xEF\xBF\xBD";
    check(decoded.next <= text.data() + offset || !wellFormed);
    position = decoded.next;
  }
}

void checkRange(const fyrne::gfx::TextLayout& layout, fyrne::gfx::TextRange range) {
  checkOffset(layout, range.begin);
  checkOffset(layout, range.end);
}

void checkLines(fyrne::gfx::TextLayout& layout) {
  check(layout.length() <= kMaxLength);
  std::size_t previousEnd = 0;
  for (const fyrne::gfx::TextLayout::Line& line : layout.lines()) {
    // A range may run either way (right-to-left text).
    const std::size_t first = std::min(line.range.begin, line.range.end);
    const std::size_t last = std::max(line.range.begin, line.range.end);
    check(last <= layout.text().size() && first >= previousEnd);
    previousEnd = last;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_backend = fuzzing::dejaVuBackend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  const auto [text, operations] = fuzzing::splitInput(data, size);
  fyrne::gfx::testing::RecordingRenderContext context(*g_backend);
  TextLayout layout(&context);
  layout.setFontSize(14.0F);
  layout.setMaxLength(kMaxLength);
  TextRange all{0, 0};
  layout.replace(text, all);
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const auto op = static_cast<std::uint8_t>(operations[i]);
    const std::size_t at = op % 17U;
    const float value = static_cast<float>(op) * 0.75F;
    switch (op % 12U) {
      case 0: layout.setWrap(static_cast<TextWrap>(op / 12U % 3U)); break;
      case 1: layout.setAlign(static_cast<HorizontalAlign>(op / 12U % 3U)); break;
      case 2: layout.setMaxWidth(value); break;
      case 3: layout.setWhiteSpaceMode(op / 12U % 2U == 0 ? 0 : 1); break;
      case 4: layout.setOverflow(op / 12U % 2U == 0 ? TextOverflow::kClip : TextOverflow::kEllipsis); break;
      case 5: layout.setSelection({at, layout.text().size() - at % (layout.text().size() + 1)}); break;
      case 6: layout.setUnderline({at / 2, at}); break;
      case 7: {
        TextRange range{at, at + op % 3U};
        layout.replace(operations.substr(i, op % 5U), range);
        checkLines(layout);
        break;
      }
      case 8: context.setContentScale(1.0F + static_cast<float>(op % 4U) * 0.25F); break;
      case 9: (void)layout.measure(value, op % 2U == 0, std::nullopt, false); break;
      case 10: (void)layout.drawVisible({{-500.0F, value - 40.0F}, {1000.0F, value}}); break;
      default: {
        const std::size_t offset = layout.indexAtPosition({value - 90.0F, value * 0.3F - 10.0F});
        checkOffset(layout, offset);
        (void)layout.caretRect(offset, 1.0F);
        checkRange(layout, layout.boundaryRange(offset, op % 3));
        checkRange(layout, layout.lineRange(offset));
        break;
      }
    }
  }
  checkLines(layout);
  (void)layout.drawVisible({{-5000.0F, -5000.0F}, {10000.0F, 10000.0F}});
  return 0;
}
