#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx {

// The text forms of the value types. Writing gives the components joined by commas, each as
// the shortest decimal text that reads back to the same number ("1,0.5019608,0,1"); the
// result is always present. Reading follows the C library's formatted input (see
// detail::TextScanner) and never depends on the process locale.

std::optional<std::string> toString(const Color4<float>& color);
std::optional<std::string> toString(const Vector2<float>& vector);
std::optional<std::string> toString(const Vector2<int>& vector);
std::optional<std::string> toString(const Rect<float>& rect);
std::optional<std::string> toString(const Rect<int>& rect);

// A colour from "#rrggbb" or "#rrggbbaa" (hexadecimal bytes / 255), from three or four
// comma-separated channel values taken as they are (alpha 1 when absent), or from
// "0xrrggbb" / "0xrrggbbaa". Absent for anything else, "#rgb" included.
std::optional<Color4<float>> parseColor(std::string_view text);
// "x,y,w,h"; absent unless all four numbers are read.
std::optional<Rect<float>> parseRectF(std::string_view text);
std::optional<Rect<int>> parseRectI(std::string_view text);
// "x,y"; absent unless both numbers are read. Text after the second number is ignored.
std::optional<Vector2<float>> parseVector2F(std::string_view text);
std::optional<Vector2<int>> parseVector2I(std::string_view text);

}  // namespace fyrne::gfx
