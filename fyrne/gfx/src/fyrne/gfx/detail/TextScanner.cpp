/*
 * Reads numbers, hexadecimal digits and fixed text from the front of a string, in the manner of
 * the C library's scanf but without locale or allocation. The readers share one position, m_pos,
 * which moves past what a successful read consumed. A failed read leaves the output value alone,
 * though white space skipped before it stays skipped. The list functions run a scanner over a span
 * until it is full or an element does not match, and return how many elements they filled.
 */
#include "fyrne/gfx/detail/TextScanner.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <limits>
#include <system_error>

namespace fyrne::gfx::detail {
namespace {

// The white space of the "C" locale.
constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr int hexDigit(char c) noexcept {
  if (isDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Whether a hexadecimal floating-point number starts here: "0x" followed by a digit, or by a
// point and a digit. A "0x" without digits is the number 0 followed by an "x".
bool startsHexFloat(const char* first, const char* last) noexcept {
  // The length test comes first so that the three characters can be indexed. "0x.8" needs a fourth
  // one; "0x." fails here, so the decimal path reads its 0 and stops before the "x".
  if (last - first < 3 || first[0] != '0' || (first[1] != 'x' && first[1] != 'X')) {
    return false;
  }
  return hexDigit(first[2]) >= 0 || (first[2] == '.' && last - first >= 4 && hexDigit(first[3]) >= 0);
}

template <typename T>
int scanListOf(std::string_view text, std::span<T> out) noexcept {
  TextScanner scanner(text);
  int count = 0;
  for (T& value : out) {
    // A comma must follow the previous number directly, while white space after the comma is
    // skipped by the next read: "1, 2" gives 2 elements, "1 ,2" gives 1. A trailing comma adds
    // nothing to the count.
    if (count > 0 && !scanner.literal(",")) {
      break;
    }
    bool read = false;
    if constexpr (std::is_same_v<T, float>) {
      read = scanner.readFloat(value);
    } else {
      read = scanner.readInt(value);
    }
    if (!read) {
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace

// Moves m_pos past the white space but not past the sign, and returns the position after the sign.
// The caller stores a new m_pos only on success, so a sign without a number stays unread.
std::size_t TextScanner::skipSpaceAndSign(bool& negative) noexcept {
  while (m_pos < m_text.size() && isSpace(m_text[m_pos])) {
    ++m_pos;
  }
  std::size_t pos = m_pos;
  negative = false;
  if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-')) {
    negative = m_text[pos] == '-';
    ++pos;
  }
  return pos;
}

bool TextScanner::readFloat(float& value) noexcept {
  bool negative = false;
  const std::size_t pos = skipSpaceAndSign(negative);
  const char* first = m_text.data() + pos;
  const char* last = m_text.data() + m_text.size();
  // The sign has been taken already. from_chars accepts a minus of its own, so without this test
  // "--1" would read as 1.
  if (first == last || *first == '+' || *first == '-') {
    return false;
  }
  float result = 0;
  const char* end = nullptr;
  if (startsHexFloat(first, last)) {
    // std::from_chars takes hexadecimal digits without the "0x", hence the 2 characters skipped.
    const std::from_chars_result read = std::from_chars(first + 2, last, result, std::chars_format::hex);
    if (read.ec != std::errc{}) {
      return false;
    }
    end = read.ptr;
  } else {
    // Out of range gives infinity or zero here, as in the C library.
    const fast_float::from_chars_result read = fast_float::from_chars(first, last, result);
    if (read.ec != std::errc{}) {
      return false;
    }
    end = read.ptr;
  }
  value = negative ? -result : result;
  m_pos = static_cast<std::size_t>(end - m_text.data());
  return true;
}

bool TextScanner::readInt(int& value) noexcept {
  bool negative = false;
  std::size_t pos = skipSpaceAndSign(negative);
  const std::size_t firstDigit = pos;
  // The magnitude of the most negative value; anything larger is out of range.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  long long magnitude = 0;
  bool overflow = false;
  for (; pos < m_text.size() && isDigit(m_text[pos]); ++pos) {
    // Once the limit is passed the magnitude is frozen, so the multiplication never starts from
    // more than kLimit and cannot overflow long long.
    if (!overflow) {
      magnitude = magnitude * 10 + (m_text[pos] - '0');
      overflow = magnitude > kLimit;
    }
  }
  if (pos == firstDigit || overflow || (!negative && magnitude == kLimit)) {
    return false;
  }
  value = static_cast<int>(negative ? -magnitude : magnitude);
  m_pos = pos;
  return true;
}

// Takes at most maxDigits digits and neither a sign nor a "0x". With maxDigits 2, "1F2" gives 31
// and leaves the "2" for the next read.
bool TextScanner::readHex(int maxDigits, unsigned int& value) noexcept {
  while (m_pos < m_text.size() && isSpace(m_text[m_pos])) {
    ++m_pos;
  }
  unsigned int result = 0;
  int count = 0;
  for (; count < maxDigits && m_pos < m_text.size(); ++count, ++m_pos) {
    const int digit = hexDigit(m_text[m_pos]);
    if (digit < 0) {
      break;
    }
    result = result * 16 + static_cast<unsigned int>(digit);
  }
  if (count == 0) {
    return false;
  }
  value = result;
  return true;
}

bool TextScanner::literal(std::string_view expected) noexcept {
  // substr cuts the length at the end of the text, so a short rest compares unequal. It throws for
  // a start past the end, so m_pos must never exceed the size. White space is not skipped here.
  if (m_text.substr(m_pos, expected.size()) != expected) {
    return false;
  }
  m_pos += expected.size();
  return true;
}

int scanList(std::string_view text, std::span<float> out) noexcept { return scanListOf(text, out); }

int scanList(std::string_view text, std::span<int> out) noexcept { return scanListOf(text, out); }

// The prefix must stand at the very start, else the result is 0. With the prefix "#", "#1A2B3"
// gives 26, 43 and 3: a last single digit counts as a value of its own.
int scanHexBytes(std::string_view text, std::string_view prefix, std::span<unsigned int> out) noexcept {
  TextScanner scanner(text);
  if (!scanner.literal(prefix)) {
    return 0;
  }
  int count = 0;
  for (unsigned int& value : out) {
    if (!scanner.readHex(2, value)) {
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace fyrne::gfx::detail
