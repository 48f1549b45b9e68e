/*
 * Converts lengths, angles and style name sets to text and back. The parsers return no value for
 * text they cannot read. Those for lengths and angles share leadingNumber(), which ignores what
 * follows the number, so the unit is told from the end of the text. One keyword table serves both
 * directions, so keyword lengths survive the round trip.
 */
#include "fyrne/gui/GuiValueText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>

#include "fyrne/gfx/detail/TextScanner.h"

namespace fyrne::gui {
namespace {

// "%f": the number at the start of the text, white space before it skipped, anything after it
// ignored.
std::optional<float> leadingNumber(std::string_view text) {
  float value = 0;
  if (!gfx::detail::TextScanner(text).readFloat(value)) {
    return std::nullopt;
  }
  return value;
}

struct LengthKeyword {
  std::string_view text;
  Length::Unit unit;
};

constexpr std::array<LengthKeyword, 4> kLengthKeywords{{
    {"stretch", Length::Unit::kStretch},
    {"fit-content", Length::Unit::kFitContent},
    {"max-content", Length::Unit::kMaxContent},
    {"auto", Length::Unit::kAuto},
}};

}  // namespace

std::optional<Length> parseLength(std::string_view text) {
  // "50%" gives 50 percent, while "%" alone has no number and gives no value.
  if (text.ends_with('%')) {
    const std::optional<float> number = leadingNumber(text);
    if (!number) {
      return std::nullopt;
    }
    return Length{*number, Length::Unit::kPercentage};
  }
  for (const LengthKeyword& keyword : kLengthKeywords) {
    if (text == keyword.text) {
      return Length{0, keyword.unit};
    }
  }
  // Must come before the number is read, which would fail on empty text. toString() turns the
  // undefined unit back into empty text.
  if (text.empty()) {
    return Length{0, Length::Unit::kUndefined};
  }
  const std::optional<float> number = leadingNumber(text);
  if (!number) {
    return std::nullopt;
  }
  return Length{*number, Length::Unit::kPoints};
}

std::string toString(const Length& length) {
  if (length.unit == Length::Unit::kPoints) {
    return fmt::format("{}", length.value);
  }
  if (length.unit == Length::Unit::kPercentage) {
    return fmt::format("{}%", length.value);
  }
  for (const LengthKeyword& keyword : kLengthKeywords) {
    if (length.unit == keyword.unit) {
      return std::string(keyword.text);
    }
  }
  return {};
}

std::optional<Angle> parseAngle(std::string_view text) {
  const std::optional<float> number = leadingNumber(text);
  if (!number) {
    return std::nullopt;
  }
  // "90deg" is 90 degrees; "1.5" and also "1.5rad" are 1.5 radians.
  const bool degrees = text.size() > 2 && text.ends_with("deg");
  return Angle{*number, degrees ? Angle::Unit::kDegrees : Angle::Unit::kRadians};
}

std::string toString(const Angle& angle) {
  if (angle.unit == Angle::Unit::kDegrees) {
    return fmt::format("{}deg", angle.value);
  }
  return fmt::format("{}", angle.value);
}

std::optional<StyleNameSet> parseStyleNameSet(std::string_view text) {
  // The distinct names from the last to the first, so that a repeated name keeps its last place.
  std::array<std::string_view, StyleNameSet::kCapacity> backwards;
  std::size_t count = 0;
  std::size_t end = text.size();
  // Cuts names off the end. "a b a" yields "a", then "b", then a repeated "a" that is skipped;
  // turned around below, the set is "b a".
  while (end > 0) {
    const std::size_t blank = text.rfind(' ', end - 1);
    const std::size_t begin = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view name = text.substr(begin, end - begin);
    end = blank == std::string_view::npos ? 0 : blank;
    // Stands before the capacity test, so doubled blanks and repeated names do not fail a full
    // set.
    if (name.empty() || std::find(backwards.begin(), backwards.begin() + count, name) != backwards.begin() + count) {
      continue;
    }
    if (count == backwards.size()) {
      return std::nullopt;  // more distinct names than the set holds
    }
    backwards[count++] = name;
  }
  StyleNameSet names;
  for (std::size_t i = count; i > 0; --i) {
    names.add(backwards[i - 1]);
  }
  return names;
}

std::string toString(const StyleNameSet& names) {
  return fmt::format("{}", fmt::join(names.names(), " "));
}

}  // namespace fyrne::gui
