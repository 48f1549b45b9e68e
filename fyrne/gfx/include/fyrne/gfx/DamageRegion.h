#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "fyrne/gfx/PixelRect.h"

namespace fyrne::gfx {

// The parts of a window that a frame changes: a few pixel rectangles, or the whole window. A
// frame with damage draws only inside it and keeps the rest of what the window showed.
//
// Rectangles are merged into their bounding box when that box costs little more than the two
// apart (each rectangle is drawn by a pass over the frame's operations of its own), and when
// more than kMaxRects would be kept; a rectangle inside another adds nothing.
class DamageRegion {
public:
  static constexpr std::size_t kMaxRects = 8;
  // The pixels a merged box may hold beyond its two parts: about what a pass of its own costs.
  static constexpr long long kMergeSlack = 128 * 128;

  // No damage.
  DamageRegion() = default;
  static DamageRegion whole() noexcept {
    DamageRegion region;
    region.m_whole = true;
    return region;
  }

  void add(const PixelRect& rect);
  void add(const DamageRegion& other);
  void addWhole() noexcept {
    m_whole = true;
    m_rects = {};
    m_count = 0;
  }

  bool isWhole() const noexcept { return m_whole; }
  // Neither whole nor holding a pixel.
  bool empty() const noexcept { return !m_whole && m_count == 0; }
  // The rectangles; none when whole.
  std::span<const PixelRect> rects() const noexcept { return {m_rects.data(), m_count}; }
  // The box of all rectangles; `target` when whole.
  PixelRect bounds(const PixelRect& target) const noexcept;
  // The pixels of `target` the rectangles cover, counted once per rectangle; its area when whole.
  long long area(const PixelRect& target) const noexcept;
  // The region within `target`: every rectangle cut to it (those outside it go).
  DamageRegion clippedTo(const PixelRect& target) const;

  friend bool operator==(const DamageRegion&, const DamageRegion&) = default;

private:
  void remove(std::size_t index) noexcept;

  std::array<PixelRect, kMaxRects> m_rects{};
  std::size_t m_count = 0;
  bool m_whole = false;
};

}  // namespace fyrne::gfx
