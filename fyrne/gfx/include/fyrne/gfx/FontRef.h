#pragma once

#include <cstdint>
#include <optional>

namespace fyrne::gfx {

// A font of the render back end: its slot in the back end's font list (0 = the default font)
// and optionally a named instance (style) of a variable font.
struct FontRef {
  std::uint32_t index = 0;
  std::optional<std::uint32_t> namedInstance;

  friend bool operator==(const FontRef&, const FontRef&) = default;
};

}  // namespace fyrne::gfx
