/*
 * Reads, prints and compares version texts. scanVersion chains the two helpers over one shared
 * position, parseVersion replaces its failure with 0.0.0, and isLowerVersion compares two such
 * results number by number.
 */
#include "common/Version.h"

#include <fmt/format.h>

#include <charconv>
#include <system_error>

namespace qeth::common {
namespace {

// Reads a decimal 32-bit integer at `pos` and moves past it; false when there is none or it
// does not fit.
bool readNumber(std::string_view text, std::size_t& pos, int& out) {
  const char* first = text.data() + pos;
  const char* last = text.data() + text.size();
  // from_chars skips no white space and takes no plus sign, so " 1.2.3" fails at its first
  // character.
  const auto [end, error] = std::from_chars(first, last, out);
  if (error != std::errc{}) {
    return false;
  }
  pos += static_cast<std::size_t>(end - first);
  return true;
}

bool readDot(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

std::string Version::toString() const { return fmt::format("{}.{}.{}", major, minor, patch); }

std::optional<Version> scanVersion(std::string_view text) {
  Version version;
  std::size_t pos = 0;
  // The chain stops at the first failing part: "1.2" fails at the second dot, and the numbers
  // already read are dropped.
  if (readNumber(text, pos, version.major) && readDot(text, pos) && readNumber(text, pos, version.minor) &&
      readDot(text, pos) && readNumber(text, pos, version.patch)) {
    return version;
  }
  return std::nullopt;
}

Version parseVersion(std::string_view text) { return scanVersion(text).value_or(Version{}); }

// Text after the third number has no say: "2.0.2-beta" and "2.0.2" are equal, so neither is lower.
bool isLowerVersion(std::string_view lower, std::string_view higher) {
  return parseVersion(lower) < parseVersion(higher);
}

}  // namespace qeth::common
