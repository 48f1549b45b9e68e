#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace qeth::common {

// A version of three numbers, ordered by major, then minor, then patch.
struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;

  // "major.minor.patch" in plain decimal.
  std::string toString() const;

  friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads "major.minor.patch" from the start of the text; whatever follows the third number is
// ignored ("2.0.2-beta" gives 2.0.2). None for a missing dot, a missing, unreadable or
// out-of-range number, or an empty text.
std::optional<Version> scanVersion(std::string_view text);

// As `scanVersion`, but a text without a version gives 0.0.0: callers get no error, only the
// zero version.
Version parseVersion(std::string_view text);

// Whether the version text `lower` reads as an older version than `higher`, both read with
// `parseVersion` (so "1.2.10" is below "1.10.0", and an unreadable text counts as 0.0.0).
bool isLowerVersion(std::string_view lower, std::string_view higher);

}  // namespace qeth::common
