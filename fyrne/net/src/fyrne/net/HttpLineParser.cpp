#include "HttpLineParser.h"

#include <charconv>
#include <limits>

namespace fyrne::net {
namespace {

bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}

char asciiLower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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
  if (start < cr) {
    header.value = std::string(line.substr(start, cr - start));
  }
  return header;
}

std::optional<long long> parseContentLength(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
    value.remove_suffix(1);
  }
  if (value.empty() || !isDigit(value.front())) {
    return std::nullopt;
  }
  long long length = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
  if (error != std::errc{} || end != value.data() + value.size()) {
    return std::nullopt;
  }
  return length;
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

}  // namespace fyrne::net
