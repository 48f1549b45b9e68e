#pragma once

#include <cstdint>

namespace fyrne::gui {

// An element tag by id: the 32-bit FNV-1a hash of its name (the StringId function); 0 means
// none. Registered as an enumeration without names, so every 32-bit value is one.
enum class TagId : std::uint32_t {};

}  // namespace fyrne::gui
