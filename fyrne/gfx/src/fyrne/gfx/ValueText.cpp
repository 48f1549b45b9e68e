/*
 * Converts colours, two-component vectors and rectangles to comma-separated text and back. The
 * toString overloads write components in the order the parsers read them, so a rectangle is xy
 * then wh both ways. Each parser lets a detail scanner fill a local array and builds a value only
 * if the returned count fits; otherwise it returns nullopt. Colours can also be read from
 * hexadecimal text.
 */
#include "fyrne/gfx/ValueText.h"

#include <fmt/format.h>

#include <array>

#include "fyrne/gfx/detail/TextScanner.h"

namespace fyrne::gfx {
namespace {

// Bytes read from hexadecimal digit pairs as colour channels.
std::optional<Color4<float>> colorFromBytes(const std::array<unsigned int, 4>& bytes, int count) {
  // The other counts are refused here, so zeros left in unfilled slots never pass for colour
  // channels.
  if (count != 3 && count != 4) {
    return std::nullopt;
  }
  Color4<float> color{static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                      static_cast<float>(bytes[2]) / 255.0f, 1.0f};
  // Three bytes mean opaque: 255, 128, 0 gives about 1, 0.502, 0 with alpha 1.
  if (count == 4) {
    color.a = static_cast<float>(bytes[3]) / 255.0f;
  }
  return color;
}

template <typename T>
std::optional<Rect<T>> parseRect(std::string_view text) {
  std::array<T, 4> values{};
  if (detail::scanList(text, std::span<T>(values)) != 4) {
    return std::nullopt;
  }
  return Rect<T>{{values[0], values[1]}, {values[2], values[3]}};
}

template <typename T>
std::optional<Vector2<T>> parseVector2(std::string_view text) {
  std::array<T, 2> values{};
  if (detail::scanList(text, std::span<T>(values)) != 2) {
    return std::nullopt;
  }
  return Vector2<T>{values[0], values[1]};
}

}  // namespace

std::optional<std::string> toString(const Color4<float>& color) {
  return fmt::format("{},{},{},{}", color.r, color.g, color.b, color.a);
}

std::optional<std::string> toString(const Vector2<float>& vector) { return fmt::format("{},{}", vector.x, vector.y); }

std::optional<std::string> toString(const Vector2<int>& vector) { return fmt::format("{},{}", vector.x, vector.y); }

std::optional<std::string> toString(const Rect<float>& rect) {
  return fmt::format("{},{},{},{}", rect.xy.x, rect.xy.y, rect.wh.x, rect.wh.y);
}

std::optional<std::string> toString(const Rect<int>& rect) {
  return fmt::format("{},{},{},{}", rect.xy.x, rect.xy.y, rect.wh.x, rect.wh.y);
}

std::optional<Color4<float>> parseColor(std::string_view text) {
  std::array<unsigned int, 4> bytes{};
  if (!text.empty() && text.front() == '#') {
    // A leading '#' settles the form, with no fallback to the list. The scanner fills the array
    // before colorFromBytes runs, which sees the new bytes through its reference.
    return colorFromBytes(bytes, detail::scanHexBytes(text, "#", bytes));
  }
  std::array<float, 4> channels{};
  const int count = detail::scanList(text, std::span<float>(channels));
  if (count == 4 || count == 3) {
    return Color4<float>{channels[0], channels[1], channels[2], count == 4 ? channels[3] : 1.0f};
  }
  // The "0x" prefix and three digit pairs need 2 + 3 * 2 = 8 characters, so shorter text cannot
  // hold a colour.
  if (text.size() < 8) {
    return std::nullopt;
  }
  return colorFromBytes(bytes, detail::scanHexBytes(text, "0x", bytes));
}

std::optional<Rect<float>> parseRectF(std::string_view text) { return parseRect<float>(text); }

std::optional<Rect<int>> parseRectI(std::string_view text) { return parseRect<int>(text); }

std::optional<Vector2<float>> parseVector2F(std::string_view text) { return parseVector2<float>(text); }

std::optional<Vector2<int>> parseVector2I(std::string_view text) { return parseVector2<int>(text); }

}  // namespace fyrne::gfx
