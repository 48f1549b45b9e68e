#pragma once

#include <algorithm>

namespace fyrne::gfx {

// A rectangle of whole pixels of a render target, as its edges: the pixels from left to right - 1
// and from top to bottom - 1. Empty when either extent is 0 or less.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool empty() const noexcept { return right <= left || bottom <= top; }
  long long area() const noexcept {
    return empty() ? 0 : static_cast<long long>(right - left) * static_cast<long long>(bottom - top);
  }
  bool contains(const PixelRect& other) const noexcept {
    return other.empty() ||
           (!empty() && other.left >= left && other.top >= top && other.right <= right && other.bottom <= bottom);
  }

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Every pixel of any target: the bounds of what is not bounded.
inline constexpr PixelRect kAnyPixels{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect unite(const PixelRect& a, const PixelRect& b) noexcept {
  if (a.empty()) {
    return b.empty() ? PixelRect{} : b;
  }
  if (b.empty()) {
    return a;
  }
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The pixels both hold; empty (all zero) when they do not meet.
inline PixelRect intersect(const PixelRect& a, const PixelRect& b) noexcept {
  const PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return r.empty() ? PixelRect{} : r;
}

}  // namespace fyrne::gfx
