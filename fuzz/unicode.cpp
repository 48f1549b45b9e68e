// The Unicode helpers over arbitrary bytes: decoding and validation, the conversions, NFC,
// case mapping and folding, caseless comparison and search. The input holds two texts split
// at the first newline (the text and the needle).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "SplitInput.h"
#include "fyrne/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace unicode = fyrne::unicode;
  const auto [text, needle] = fuzzing::splitInput(data, size);

  for (const char* position = text.data(), *end = text.data() + text.size(); position < end;) {
    const unicode::DecodedCodePoint decoded = unicode::decodeUtf8CodePoint(position, end);
    (void)unicode::generalCategory(decoded.codePoint);
    (void)unicode::isAlphabetic(decoded.codePoint);
    (void)unicode::isWhiteSpace(decoded.codePoint);
    (void)unicode::isNoncharacter(decoded.codePoint);
    (void)unicode::toUpper(decoded.codePoint);
    position = decoded.next;
  }
  std::size_t errorOffset = 0;
  (void)unicode::isValidUtf8(text, &errorOffset);
  (void)unicode::utf32ToUtf8(unicode::utf8ToUtf32(text));
  (void)unicode::normalizeNfc(text);
  (void)unicode::toLower(text);
  (void)unicode::capitalizeFirst(text);
  (void)unicode::compareNoCase(text, needle);
  std::size_t start = 0;
  std::size_t end = 0;
  (void)unicode::searchNoCase(text, needle, start, end);

  // The raw bytes as UTF-16 and UTF-32 units too (surrogates, values above U+10FFFF).
  std::u16string units16(size / 2, u'\0');
  std::memcpy(units16.data(), data, units16.size() * 2);
  (void)unicode::utf16ToUtf8(units16);
  std::u32string units32(size / 4, U'\0');
  std::memcpy(units32.data(), data, units32.size() * 4);
  (void)unicode::utf32ToUtf8(units32);
  return 0;
}
