#pragma once

#include <cstdint>

namespace qeth::app::gui {

// Which side of its text an icon goes; the value type of the prop "qeth.iconPlacement".
enum class IconPlacement : std::uint32_t {
  kLeft = 0,
  kRight = 1,
};

}  // namespace qeth::app::gui
