#pragma once

namespace fyrne::gfx {

// A three-component vector. Plain data; registered as "Vec3F" (float) and "Vec3I" (int).
template <typename T>
struct Vector3 {
  T x{};
  T y{};
  T z{};

  // Componentwise and exact: +0 equals -0, a NaN component equals nothing.
  friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace fyrne::gfx
