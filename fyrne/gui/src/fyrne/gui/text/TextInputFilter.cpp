/*
 * Walks the input code point by code point and encodes the ones that may stay into a new string.
 */
#include "text/TextInputFilter.h"

#include <fyrne/Unicode.h>
#include <fyrne/Utf8Encoding.h>

namespace fyrne::gui::detail {

std::string filterTextInput(std::string_view text, bool singleLine) {
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* const end = p + text.size();
  char bytes[4];
  while (p != end) {
    const unicode::DecodedCodePoint decoded = unicode::decodeUtf8CodePoint(p, end);
    p = decoded.next;
    char32_t cp = decoded.codePoint;
    // A value past the last code point has no encoding, so U+FFFD stands in for it.
    if (cp > 0x10FFFF) {
      cp = 0xFFFD;
    }
    if (unicode::generalCategory(cp) == unicode::GeneralCategory::kCc && (cp != U'\n' || singleLine)) {
      continue;
    }
    out.append(bytes, unicode::encodeUtf8(std::u32string_view(&cp, 1), bytes));
  }
  return out;
}

}  // namespace fyrne::gui::detail
