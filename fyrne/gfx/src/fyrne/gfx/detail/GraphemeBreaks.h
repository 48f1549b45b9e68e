#pragma once

#include <cstddef>
#include <string_view>

struct UBreakIterator;
struct UText;

namespace fyrne::gfx::detail {

// Where a user-perceived character (a grapheme cluster: a letter with its marks, an emoji
// sequence, a flag) starts, by ICU's character break rules. Opens ICU's iterator on first use.
class GraphemeBreaks {
public:
  GraphemeBreaks() = default;
  ~GraphemeBreaks();
  GraphemeBreaks(const GraphemeBreaks&) = delete;
  GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

  // The last grapheme boundary at or before the byte offset of the UTF-8 text (0 and the text's
  // size are boundaries).
  std::size_t boundaryAtOrBefore(std::string_view text, std::size_t offset);

private:
  UBreakIterator* m_iterator = nullptr;
  UText* m_text = nullptr;
  bool m_failed = false;
};

}  // namespace fyrne::gfx::detail
