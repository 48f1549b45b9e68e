#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fyrne/TimePoint.h"

namespace fyrne {

// The text forms of the core primitives, used by their conversions and wherever values meet
// text. Reading follows the C library's rules (leading white space, an optional sign, the
// longest number at the start; trailing characters are ignored) but never depends on the
// process locale. An empty text reads as 0.

// Decimal integers; absent without a number at the start or outside the type's range.
std::optional<int> parseInt32(std::string_view text) noexcept;
std::optional<long long> parseInt64(std::string_view text) noexcept;
// Unsigned decimal integers; a leading minus sign negates modulo 2^32 (2^64), as strtoul
// does: "-1" reads as the type's maximum. Absent when the digits exceed the type's range.
std::optional<unsigned int> parseUInt32(std::string_view text) noexcept;
std::optional<unsigned long long> parseUInt64(std::string_view text) noexcept;
// A count of bytes: as parseUInt64, but a negative number is refused instead of wrapping.
std::optional<unsigned long long> parseByteCount(std::string_view text) noexcept;
// Decimal or hexadecimal ("0x1p3") floating point, also inf and nan; absent without a number
// at the start or when the result is out of range.
std::optional<float> parseFloat32(std::string_view text) noexcept;
// As parseFloat32 at double precision, except that no number or an out-of-range result reads
// as 0.
double parseFloat64(std::string_view text) noexcept;
// Exactly "true" is true; every other text is false.
bool parseBool(std::string_view text) noexcept;

// "2024-03-01T12:30:05.000000042Z": the UTC date and time with exactly nine fractional digits.
std::string formatTimePoint(TimePoint time);
// Reads "%FT%TZ" (fractional seconds optional); absent when the text does not match, the date
// or time is impossible, or the text ends early. Characters after the "Z" are not examined.
std::optional<TimePoint> parseTimePoint(std::string_view text) noexcept;

}  // namespace fyrne
