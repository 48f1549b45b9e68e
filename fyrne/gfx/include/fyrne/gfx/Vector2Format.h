#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "fyrne/gfx/Vector2.h"

// Integer vectors in messages as "(x, y)". Width, fill and alignment apply to the whole text,
// as for a string.
template <>
struct fmt::formatter<fyrne::gfx::Vector2<int>> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const fyrne::gfx::Vector2<int>& vector, FormatContext& context) const {
    const std::string text = fmt::format("({}, {})", vector.x, vector.y);
    return fmt::formatter<std::string_view>::format(std::string_view(text), context);
  }
};
