#pragma once

#include <type_traits>

namespace fyrne::gfx {

// An RGBA colour. Float channels run nominally from 0 to 1 and are never clamped; a default
// float colour is opaque black. Byte channels (0 to 255, the colour of mesh vertices) start
// at 0. Registered as "Color" for float only.
template <typename T>
struct Color4 {
  T r{};
  T g{};
  T b{};
  T a = std::is_floating_point_v<T> ? T(1) : T(0);

  // Exact comparison of every channel: +0 equals -0, a NaN channel equals nothing.
  friend bool operator==(const Color4&, const Color4&) = default;
};

}  // namespace fyrne::gfx
