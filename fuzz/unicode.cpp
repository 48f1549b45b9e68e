// The Unicode helpers over arbitrary bytes: decoding and validation, the conversions, NFC,
// case mapping and folding, caseless comparison and search. The input holds two texts split
// at the first newline (the text and the needle). NFC is idempotent, every conversion writes
// well-formed UTF-8 (well-formed text converts back to itself), validation names the first
// bad byte, caseless comparison is an order, and the search finds a well-formed needle the text holds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Check.h"
#include "SplitInput.h"
#include "fyrne/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace unicode = fyrne::unicode;
  using fuzzing::check;
  const auto [text, needle] = fuzzing::splitInput(data, size);

  for (const char* position = text.data(), *end = text.data() + text.size(); position < end;) {
    const unicode::DecodedCodePoint decoded = unicode::decodeUtf8CodePoint(position, end);
    check(decoded.next > position && decoded.next <= end && decoded.codePoint <= 0x10FFFF);
    (void)unicode::generalCategory(decoded.codePoint);
    (void)unicode::isAlphabetic(decoded.codePoint);
    (void)unicode::isWhiteSpace(decoded.codePoint);
    (void)unicode::isNoncharacter(decoded.codePoint);
    (void)unicode::toUpper(decoded.codePoint);
    position = decoded.next;
  }

  std::size_t errorOffset = 0;
  if (unicode::isValidUtf8(text, &errorOffset)) {
    check(unicode::utf32ToUtf8(unicode::utf8ToUtf32(text)) == text);
  } else {
    check(errorOffset < text.size() && unicode::isValidUtf8(text.substr(0, errorOffset)));
  }
  check(unicode::isValidUtf8(unicode::utf32ToUtf8(unicode::utf8ToUtf32(text))));
  for (const std::size_t limit : {std::size_t{0}, text.size() / 2, text.size()}) {
    const std::size_t prefix = unicode::utf8PrefixLength(text, limit);
    check(prefix <= limit && prefix + 3 >= limit);
  }

  const std::string nfc = unicode::normalizeNfc(text);
  check(unicode::isValidUtf8(nfc) && unicode::normalizeNfc(nfc) == nfc);
  check(unicode::isValidUtf8(unicode::toLower(text)) && unicode::isValidUtf8(unicode::capitalizeFirst(text)));

  check(unicode::compareNoCase(text, text) == 0);
  check(unicode::compareNoCase(text, needle) == -unicode::compareNoCase(needle, text));
  std::size_t start = 0;
  std::size_t end = 0;
  const bool found = unicode::searchNoCase(text, needle, start, end);
  if (found) {
    check(start <= end && end <= text.size());
  }
  // A well-formed needle's bytes in the text are its code points there, whatever surrounds them.
  if (const std::size_t exact = text.find(needle); exact != std::string_view::npos && unicode::isValidUtf8(needle)) {
    check(found && start <= exact);
  }

  // The raw bytes as UTF-16 and UTF-32 units too (surrogates, values above U+10FFFF).
  std::u16string units16(size / 2, u'\0');
  std::memcpy(units16.data(), data, units16.size() * 2);
  check(unicode::isValidUtf8(unicode::utf16ToUtf8(units16)));
  std::u32string units32(size / 4, U'\0');
  std::memcpy(units32.data(), data, units32.size() * 4);
  check(unicode::isValidUtf8(unicode::utf32ToUtf8(units32)));
  return 0;
}
