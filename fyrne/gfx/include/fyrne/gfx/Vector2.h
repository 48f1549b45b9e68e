#pragma once

namespace fyrne::gfx {

// A two-component vector: a position or a size. Plain data; registered as "Vec2F" (float) and
// "Vec2I" (int).
template <typename T>
struct Vector2 {
  T x{};
  T y{};

  // Componentwise and exact: +0 equals -0, a NaN component equals nothing.
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace fyrne::gfx
