#pragma once

#include <fmt/format.h>

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace fyrne {

// An amount of data in bytes: sizes of downloads, archives and installs, and transfer rates
// in bytes per second. A plain 8-byte value; it never holds a negative amount.
struct ByteSize {
  // The units a count is shown in: the byte unit and powers of 1024, the byte unit and
  // powers of 1000, and the two automatic units that pick the unit suiting the count.
  // The values are stored and exchanged with scripts, so they never change.
  enum class DisplayUnit : std::int32_t {
    kBytesBinary = 0,
    kKiB = 1,
    kMiB = 2,
    kGiB = 3,
    kTiB = 4,
    kPiB = 5,
    kBytesDecimal = 8,
    kkB = 9,
    kMB = 10,
    kGB = 11,
    kTB = 12,
    kPB = 13,
    kAutoBinary = 16,
    kAutoDecimal = 32,
  };

  // The counts a unit covers, [first, second); first is also the unit's size in bytes.
  using Range = std::pair<unsigned long long, unsigned long long>;

  // The number of bytes.
  unsigned long long value = 0;

  constexpr ByteSize() noexcept = default;

  // From an unsigned count of any width.
  template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>)
  constexpr explicit ByteSize(T count) noexcept : value(count) {}

  // From a signed count. Sizes reported by the cloud service arrive signed and unchecked, so
  // a negative number is not a programming error here: it becomes 0 and a warning is logged,
  // rather than reading back as a count of 2^63 or more.
  template <std::signed_integral T>
  constexpr explicit ByteSize(T count) noexcept
      : value(count >= 0 ? static_cast<unsigned long long>(count) : rejectNegative()) {}

  friend constexpr bool operator==(ByteSize, ByteSize) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(ByteSize, ByteSize) noexcept = default;

  // The range of `unit`; the automatic units and numbers that are no unit give (0, 0).
  static constexpr Range rangeFor(DisplayUnit unit) noexcept;
  // Same as rangeFor, under the other name some callers use.
  static constexpr Range unitRange(DisplayUnit unit) noexcept { return rangeFor(unit); }

  // The unit suffix: "B", "KiB" .. "PiB", "kB" .. "PB". Asserts for an automatic unit or a
  // number that is no unit.
  static std::string_view suffixFor(DisplayUnit unit);

  // The smallest unit of the binary (or, with `decimal`, the decimal) family whose range
  // holds the count; kBytesBinary for 2^64-1, which lies in no range.
  constexpr DisplayUnit guessUnit(bool decimal) const noexcept;

  // The count in `unit` with at least `precision` significant digits ("1.5 KiB"), or in whole
  // units when `precision` is 0 or the unit is a byte unit ("1 KiB", "1536 B").
  std::string toString(DisplayUnit unit, int precision) const;

  // The count divided by the unit's size; byte units and automatic units give the count.
  double toNumber(DisplayUnit unit) const noexcept;

private:
  // Logs the rejected negative count and yields the stored replacement, 0.
  static unsigned long long rejectNegative() noexcept;
};

constexpr ByteSize::Range ByteSize::rangeFor(DisplayUnit unit) noexcept {
  constexpr unsigned long long kMax = ~0ULL;
  constexpr unsigned long long kKi = 1ULL << 10;
  constexpr unsigned long long kK = 1000ULL;
  switch (unit) {
    case DisplayUnit::kBytesBinary: return {0, kKi};
    case DisplayUnit::kKiB: return {kKi, kKi << 10};
    case DisplayUnit::kMiB: return {kKi << 10, kKi << 20};
    case DisplayUnit::kGiB: return {kKi << 20, kKi << 30};
    case DisplayUnit::kTiB: return {kKi << 30, kKi << 40};
    case DisplayUnit::kPiB: return {kKi << 40, kMax};
    case DisplayUnit::kBytesDecimal: return {0, kK};
    case DisplayUnit::kkB: return {kK, kK * kK};
    case DisplayUnit::kMB: return {kK * kK, kK * kK * kK};
    case DisplayUnit::kGB: return {kK * kK * kK, kK * kK * kK * kK};
    case DisplayUnit::kTB: return {kK * kK * kK * kK, kK * kK * kK * kK * kK};
    case DisplayUnit::kPB: return {kK * kK * kK * kK * kK, kMax};
    case DisplayUnit::kAutoBinary:
    case DisplayUnit::kAutoDecimal: break;
  }
  return {0, 0};
}

constexpr ByteSize::DisplayUnit ByteSize::guessUnit(bool decimal) const noexcept {
  const auto first = static_cast<std::int32_t>(decimal ? DisplayUnit::kBytesDecimal
                                                        : DisplayUnit::kBytesBinary);
  for (std::int32_t i = first; i <= first + 5; ++i) {
    auto [lower, upper] = rangeFor(static_cast<DisplayUnit>(i));
    if (value >= lower && value < upper) {
      return static_cast<DisplayUnit>(i);
    }
  }
  return DisplayUnit::kBytesBinary;
}

namespace detail {

// A count ready to be written in a unit: either `quotient` with `digits` significant digits
// or the whole number `whole`, then a blank and `suffix`.
struct ByteSizeText {
  bool fractional = false;
  double quotient = 0.0;
  int digits = 0;
  unsigned long long whole = 0;
  std::string_view suffix;
};

// Resolves an automatic unit and splits the count for writing; asserts for a number that is
// no unit.
ByteSizeText byteSizeText(ByteSize size, ByteSize::DisplayUnit unit, int precision);

template <typename Out>
Out writeByteSizeText(Out out, const ByteSizeText& text) {
  if (text.fractional) {
    return fmt::format_to(out, "{:.{}} {}", text.quotient, text.digits, text.suffix);
  }
  return fmt::format_to(out, "{} {}", text.whole, text.suffix);
}

}  // namespace detail
}  // namespace fyrne

// "{}" writes the count as toString(kAutoBinary, 3) does, for log lines. No format options
// are accepted.
template <>
struct fmt::formatter<fyrne::ByteSize> {
  constexpr auto parse(format_parse_context& ctx) -> decltype(ctx.begin()) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it != '}') {
      throw format_error("invalid format specification for ByteSize");
    }
    return it;
  }

  template <typename FormatContext>
  auto format(fyrne::ByteSize size, FormatContext& ctx) const -> decltype(ctx.out()) {
    return fyrne::detail::writeByteSizeText(
        ctx.out(), fyrne::detail::byteSizeText(size, fyrne::ByteSize::DisplayUnit::kAutoBinary, 3));
  }
};
