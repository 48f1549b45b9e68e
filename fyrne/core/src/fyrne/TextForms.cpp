/*
 * Reads integers, floating-point numbers, booleans and time points from text, and writes time
 * points back as text. The integer parsers share one reader that yields a sign and a magnitude,
 * and two templates then apply the range of the target type. The floating-point parsers share a
 * reader built on std::from_chars. The numeric parsers ignore what follows the number, so "12abc"
 * reads as 12, and they take empty text as zero. No state is kept between calls.
 */
#include "fyrne/TextForms.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>
#include <type_traits>

namespace fyrne {
namespace {

// The white space of the "C" locale.
constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The sign is kept apart from the magnitude, so each caller can apply its own range and its own
// rule for negatives.
struct LeadingInteger {
  bool negative = false;
  unsigned long long magnitude = 0;
  bool overflow = false;  // the digits exceed 64 bits
};

// Leading white space, an optional sign and at least one decimal digit.
std::optional<LeadingInteger> readLeadingInteger(std::string_view text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) {
    ++i;
  }
  LeadingInteger result;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    result.negative = text[i] == '-';
    ++i;
  }
  const std::size_t firstDigit = i;
  constexpr auto kMax = std::numeric_limits<unsigned long long>::max();
  for (; i < text.size() && isDigit(text[i]); ++i) {
    const auto digit = static_cast<unsigned long long>(text[i] - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a 5 still fits and gives the 64-bit maximum, while a 6 sets
    // the overflow flag.
    if (result.magnitude > (kMax - digit) / 10) {
      result.overflow = true;
    } else if (!result.overflow) {
      result.magnitude = result.magnitude * 10 + digit;
    }
  }
  // Blank text or a lone sign ends here, unlike empty text, which the callers turn into zero
  // beforehand.
  if (i == firstDigit) {
    return std::nullopt;
  }
  return result;
}

// Gives no value when the number is missing or does not fit T.
template <typename T>
std::optional<T> parseSigned(std::string_view text) noexcept {
  if (text.empty()) {
    return T(0);
  }
  const auto parsed = readLeadingInteger(text);
  if (!parsed || parsed->overflow) {
    return std::nullopt;
  }
  constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<T>::max());
  if (!parsed->negative) {
    if (parsed->magnitude > kMax) {
      return std::nullopt;
    }
    return static_cast<T>(parsed->magnitude);
  }
  // The negative range reaches one further than the positive: for a 32-bit int, 2147483648 is
  // accepted here but rejected above.
  if (parsed->magnitude > kMax + 1) {
    return std::nullopt;
  }
  if (parsed->magnitude == 0) {
    return T(0);
  }
  // Negating magnitude - 1 and then subtracting 1 reaches the minimum without ever forming its
  // positive counterpart, which T cannot hold: 2147483648 becomes -2147483647 - 1.
  return static_cast<T>(-static_cast<T>(parsed->magnitude - 1) - 1);
}

// The magnitude must fit T before the sign is looked at. With wrapNegative, "-1" becomes the
// maximum of T; without it, a negative number gives no value, though "-0" still reads as 0.
template <typename T>
std::optional<T> parseUnsigned(std::string_view text, bool wrapNegative) noexcept {
  if (text.empty()) {
    return T(0);
  }
  const auto parsed = readLeadingInteger(text);
  if (!parsed || parsed->overflow || parsed->magnitude > std::numeric_limits<T>::max()) {
    return std::nullopt;
  }
  const auto magnitude = static_cast<T>(parsed->magnitude);
  if (!parsed->negative || magnitude == 0) {
    return magnitude;
  }
  if (!wrapNegative) {
    return std::nullopt;
  }
  return static_cast<T>(T(0) - magnitude);
}

enum class FloatRead { kOk, kNoNumber, kOutOfRange };

// Skips white space and a sign itself, because std::from_chars accepts neither leading blanks nor
// a plus. The value is meaningful only when kOk is returned.
template <typename F>
FloatRead readFloat(std::string_view text, F& value) noexcept {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // std::from_chars would take a minus of its own, so a second sign as in "+-5" has to be refused
  // here. The end test comes first, as it guards the dereference.
  if (first == last || *first == '+' || *first == '-') {
    return FloatRead::kNoNumber;
  }
  std::from_chars_result result{};
  if (last - first >= 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    // The hex format of std::from_chars expects no "0x" prefix, so it is stepped over.
    result = std::from_chars(first + 2, last, value, std::chars_format::hex);
    if (result.ec == std::errc::invalid_argument) {
      value = F(0);  // "0x" without hexadecimal digits reads as the 0 before the x
      result.ec = std::errc{};
    }
  } else {
    result = std::from_chars(first, last, value, std::chars_format::general);
  }
  if (result.ec == std::errc::invalid_argument) {
    return FloatRead::kNoNumber;
  }
  if (result.ec == std::errc::result_out_of_range) {
    return FloatRead::kOutOfRange;
  }
  if (negative) {
    value = -value;
  }
  return FloatRead::kOk;
}

// Reads 1 to maxDigits decimal digits at `pos`.
bool readNumber(std::string_view text, std::size_t& pos, int maxDigits, int& value) noexcept {
  value = 0;
  int count = 0;
  while (count < maxDigits && pos < text.size() && isDigit(text[pos])) {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++count;
  }
  return count > 0;
}

// Moves pos only on a match, which lets a caller probe for an optional character.
bool readChar(std::string_view text, std::size_t& pos, char expected) noexcept {
  if (pos < text.size() && text[pos] == expected) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::optional<int> parseInt32(std::string_view text) noexcept { return parseSigned<int>(text); }
std::optional<long long> parseInt64(std::string_view text) noexcept { return parseSigned<long long>(text); }
std::optional<unsigned int> parseUInt32(std::string_view text) noexcept {
  return parseUnsigned<unsigned int>(text, true);
}
std::optional<unsigned long long> parseUInt64(std::string_view text) noexcept {
  return parseUnsigned<unsigned long long>(text, true);
}
// Differs from parseUInt64 only in refusing negative numbers instead of wrapping them.
std::optional<unsigned long long> parseByteCount(std::string_view text) noexcept {
  return parseUnsigned<unsigned long long>(text, false);
}

std::optional<float> parseFloat32(std::string_view text) noexcept {
  if (text.empty()) {
    return 0.0f;
  }
  float value = 0.0f;
  if (readFloat(text, value) != FloatRead::kOk) {
    return std::nullopt;
  }
  return value;
}

// Failure also gives 0.0, so a caller cannot tell it from a real zero.
double parseFloat64(std::string_view text) noexcept {
  double value = 0.0;
  if (text.empty() || readFloat(text, value) != FloatRead::kOk) {
    return 0.0;
  }
  return value;
}

// The match is exact: "True", "1" or " true" give false.
bool parseBool(std::string_view text) noexcept { return text == "true"; }

std::string formatTimePoint(TimePoint time) {
  using namespace std::chrono;
  // Split in whole integers first: the clock's nanosecond count is near its limits for times
  // before 1678 or after 2262, where converting the day back to nanoseconds would overflow.
  const long long count = time.time_since_epoch().count();
  long long totalSeconds = count / 1'000'000'000;
  long long nanoseconds = count % 1'000'000'000;
  // Division truncates toward zero, so times before the epoch need a borrow. A count of -1 becomes
  // second -1 with 999999999 nanoseconds, and below that day -1 with second 86399:
  // 1969-12-31T23:59:59.999999999Z.
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    --totalSeconds;
  }
  long long dayNumber = totalSeconds / 86400;
  long long secondOfDay = totalSeconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --dayNumber;
  }
  const year_month_day date{sys_days{days{dayNumber}}};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:09}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), secondOfDay / 3600,
                     secondOfDay / 60 % 60, secondOfDay % 60, nanoseconds);
}

// Accepts what formatTimePoint writes, and also shorter fields and a missing fraction. Text after
// the Z is ignored.
std::optional<TimePoint> parseTimePoint(std::string_view text) noexcept {
  using namespace std::chrono;
  std::size_t pos = 0;
  int yearValue = 0;
  int monthValue = 0;
  int dayValue = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  if (!readNumber(text, pos, 4, yearValue) || !readChar(text, pos, '-') || !readNumber(text, pos, 2, monthValue) ||
      !readChar(text, pos, '-') || !readNumber(text, pos, 2, dayValue) || !readChar(text, pos, 'T') ||
      !readNumber(text, pos, 2, hours) || !readChar(text, pos, ':') || !readNumber(text, pos, 2, minutes) ||
      !readChar(text, pos, ':') || !readNumber(text, pos, 2, seconds)) {
    return std::nullopt;
  }
  long long fraction = 0;
  if (readChar(text, pos, '.')) {
    // Up to nine fractional digits: the nanoseconds.
    int digits = 0;
    for (; digits < 9 && pos < text.size() && isDigit(text[pos]); ++digits, ++pos) {
      fraction = fraction * 10 + (text[pos] - '0');
    }
    // Scales a short fraction to nanoseconds: ".5" becomes 500000000.
    for (; digits < 9; ++digits) {
      fraction *= 10;
    }
  }
  // A tenth fractional digit is left unread above and so fails here.
  if (!readChar(text, pos, 'Z')) {
    return std::nullopt;
  }
  const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                            day{static_cast<unsigned>(dayValue)}};
  // Must precede the conversion to days, which is only meaningful for a real date; February 30
  // stops here, as does a leap second written as 60.
  if (!date.ok() || hours > 23 || minutes > 59 || seconds > 59) {
    return std::nullopt;
  }
  const long long daysSinceEpoch = sys_days{date}.time_since_epoch().count();
  const long long secondsSinceEpoch = daysSinceEpoch * 86400 + hours * 3600 + minutes * 60 + seconds;
  // Wide enough for every date of four digits; the clock's 64-bit count holds only 1677 to 2262.
  const __int128 nanoseconds = static_cast<__int128>(secondsSinceEpoch) * 1'000'000'000 + fraction;
  if (nanoseconds < std::numeric_limits<long long>::min() || nanoseconds > std::numeric_limits<long long>::max()) {
    return std::nullopt;
  }
  return TimePoint{std::chrono::nanoseconds{static_cast<long long>(nanoseconds)}};
}

}  // namespace fyrne
