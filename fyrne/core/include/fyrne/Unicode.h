#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text in the framework is UTF-8. Ill-formed UTF-8 never fails an operation here: each maximal
// subpart of an ill-formed sequence reads as one U+FFFD and is written back as U+FFFD; only
// isValidUtf8 reports it. All helpers are pure functions over constant tables and may run on
// any thread. The converting ones throw std::bad_alloc when their result cannot be allocated.
namespace fyrne::unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// General_Category values, in the order of the property record's low five bits.
enum class GeneralCategory : std::uint8_t {
  kCn, kLu, kLl, kLt, kLm, kLo, kMn, kMc, kMe, kNd, kNl, kNo, kPc, kPd, kPs,
  kPe, kPi, kPf, kPo, kSm, kSc, kSk, kSo, kZs, kZl, kZp, kCc, kCf, kCs, kCo,
};

// One decoded code point and the position right after the bytes it was read from.
struct DecodedCodePoint {
  const char* next;
  char32_t codePoint;
};

// Decodes the code point at `position` (which must be before `end`); an ill-formed sequence
// gives U+FFFD and consumes its maximal subpart (one to three bytes).
DecodedCodePoint decodeUtf8CodePoint(const char* position, const char* end) noexcept;

// True when [begin, end) is well-formed UTF-8. Otherwise false, and `errorOffset` (when given)
// receives the offset of the lead byte of the first ill-formed sequence.
bool isValidUtf8(const char* begin, const char* end, std::size_t* errorOffset = nullptr) noexcept;
bool isValidUtf8(std::string_view text, std::size_t* errorOffset = nullptr) noexcept;

// The length of the longest prefix of `text` of at most `limit` bytes that does not end inside a
// character: a cut before a continuation byte moves back to its lead byte, at most three bytes
// (ill-formed text with a longer run is cut at `limit`).
std::size_t utf8PrefixLength(std::string_view text, std::size_t limit) noexcept;

// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);
std::u32string utf8ToUtf32(std::string_view text);
// Surrogate code points and values above U+10FFFF are written as U+FFFD.
std::string utf32ToUtf8(std::u32string_view text);

// Normalization Form C. A run of more than 30 non-starters is broken by U+034F COMBINING
// GRAPHEME JOINER, so the work per combining sequence stays bounded.
std::string normalizeNfc(std::string_view text);

// Full lowercase without language-specific rules; capital sigma becomes final sigma at the end
// of a word, and U+0130 becomes i followed by U+0307.
std::string toLower(std::string_view text);
// Full uppercase of one code point (one to three code points); surrogates and values above
// U+10FFFF give U+FFFD.
std::u32string toUpper(char32_t codePoint);
// The text with its first code point replaced by its full uppercase.
std::string capitalizeFirst(std::string_view text);

// Orders texts by their full case folding, code point by code point (not a locale collation):
// -1, 0 or 1. compareNoCase("Straße", "STRASSE") is 0.
int compareNoCase(std::string_view a, std::string_view b) noexcept;
// Finds the first caseless occurrence of `needle` in `text`: true with the byte offsets of the
// match's start and end (a text code point matched only in part by its folding counts whole).
// An empty needle matches at 0 with end 0.
bool searchNoCase(std::string_view text, std::string_view needle, std::size_t& start,
                  std::size_t& end) noexcept;

// Fields of a code point's property record; values above U+10FFFF read as U+FFFD.
GeneralCategory generalCategory(char32_t codePoint) noexcept;
bool isAlphabetic(char32_t codePoint) noexcept;
bool isWhiteSpace(char32_t codePoint) noexcept;
bool isNoncharacter(char32_t codePoint) noexcept;

}  // namespace fyrne::unicode

namespace fyrne {

// Replaces every occurrence of `from` by `to`, searching on after each inserted replacement
// (so "a" -> "aa" in "aa" gives "aaaa"). An empty `from` leaves the text as it is.
std::string replaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace fyrne
