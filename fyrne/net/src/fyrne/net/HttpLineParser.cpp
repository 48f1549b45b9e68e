/*
 * Turns raw HTTP header text into typed values, giving an empty optional for input it cannot read.
 * Status and header lines are recognised separately, each needing a carriage return somewhere in
 * the line. The length and range functions take a header's value and share one digit reader, which
 * reports both the count and the text left over, so each caller decides what may follow the
 * number. Nothing is kept between calls.
 */
#include "HttpLineParser.h"

#include <charconv>
#include <limits>
#include <utility>

namespace fyrne::net {
namespace {

bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

// Maps A to Z alone, whatever the locale; other bytes, including non-ASCII ones, pass through
// unchanged.
char asciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The decimal digits at the start of `text`, within a signed 64-bit count (from_chars alone
// would also take a sign), and the text after them.
std::optional<std::pair<long long, std::string_view>> leadingCount(std::string_view text) {
  if (text.empty() || !isDigit(text.front())) {
    return std::nullopt;
  }
  long long count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The first character is known to be a digit, so the only error left is a count beyond the
  // signed 64-bit range, such as 9223372036854775808.
  if (error != std::errc{}) {
    return std::nullopt;
  }
  return std::pair(count, text.substr(static_cast<std::size_t>(end - text.data())));
}

}  // namespace

std::optional<StatusLine> parseStatusLine(std::string_view line) {
  if (line.size() < 4 || !line.starts_with("HTTP")) {
    return std::nullopt;
  }
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.find('\r') == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t position = blank + 1;
  while (position < line.size() && (line[position] == ' ' || line[position] == '\t')) {
    ++position;
  }
  if (position == line.size() || !isDigit(line[position])) {
    return std::nullopt;
  }
  long long status = 0;
  for (; position < line.size() && isDigit(line[position]); ++position) {
    status = status * 10 + (line[position] - '0');
    // Checked after every digit, so the next multiplication by ten cannot overflow the 64-bit
    // accumulator and the final cast to int keeps the value.
    if (status > std::numeric_limits<int>::max()) {
      return std::nullopt;
    }
  }
  return StatusLine{std::string(line.substr(0, blank)), static_cast<int>(status)};
}

std::optional<HeaderLine> parseHeaderLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  const std::size_t cr = line.find('\r');
  if (line.empty() || colon == std::string_view::npos || cr == std::string_view::npos) {
    return std::nullopt;
  }
  HeaderLine header;
  header.name.reserve(colon);
  for (char c : line.substr(0, colon)) {
    header.name.push_back(asciiLower(c));
  }
  std::size_t start = colon + 1;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
    ++start;
  }
  // With "Name:\r" start equals cr and the value stays empty. A carriage return before the colon
  // puts start past cr, where the unsigned subtraction would wrap.
  if (start < cr) {
    header.value = std::string(line.substr(start, cr - start));
  }
  return header;
}

std::optional<long long> parseContentLength(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
    value.remove_suffix(1);
  }
  const auto length = leadingCount(value);
  // Leftover text refuses the value: "12 " gives 12 after the trimming, "12a" gives none.
  if (!length || !length->second.empty()) {
    return std::nullopt;
  }
  return length->first;
}

std::optional<long long> parseContentRangeTotal(std::string_view value) {
  constexpr std::string_view kUnit = "bytes ";
  if (value.size() < kUnit.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kUnit.size(); ++i) {
    if (asciiLower(value[i]) != kUnit[i]) {
      return std::nullopt;
    }
  }
  const std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  return parseContentLength(value.substr(slash + 1));
}

std::optional<long long> parseContentRangeStart(std::string_view value) {
  constexpr std::string_view kUnit = "bytes";
  if (!value.starts_with(kUnit)) {
    return std::nullopt;
  }
  value.remove_prefix(kUnit.size());
  while (!value.empty() && (value.front() == ' ' || value.front() == '=')) {
    value.remove_prefix(1);
  }
  const auto start = leadingCount(value);
  // For "bytes 100-199/500" the count is 100 and the rest "-199/500".
  if (!start || !start->second.starts_with('-')) {
    return std::nullopt;
  }
  return start->first;
}

}  // namespace fyrne::net
