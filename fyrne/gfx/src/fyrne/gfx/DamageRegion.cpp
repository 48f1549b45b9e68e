/*
 * Collects changed rectangles in a small fixed array, merging those that cost little to draw
 * together, or marks the whole target as changed. Once whole, further rectangles are ignored, and
 * the queries answer with the target itself or stay whole.
 */
#include "fyrne/gfx/DamageRegion.h"

#include <limits>

namespace fyrne::gfx {

namespace {

// What merging two rectangles adds to the pixels drawn.
long long growth(const PixelRect& a, const PixelRect& b) noexcept {
  // Overlap makes this negative: two 10 x 10 squares sharing half their area give 150 - 200 = -50,
  // while a gap of 10 between them gives 300 - 200 = 100.
  return unite(a, b).area() - a.area() - b.area();
}

}  // namespace

// Fills the gap with the last rectangle, so order is not kept and an index held across the call
// may name another rectangle.
void DamageRegion::remove(std::size_t index) noexcept {
  m_rects[index] = m_rects[m_count - 1];
  m_rects[m_count - 1] = {};
  --m_count;
}

void DamageRegion::add(const PixelRect& rect) {
  if (m_whole || rect.empty()) {
    return;
  }
  PixelRect merged = rect;
  // Each merge may bring the box near another rectangle: take them in until none is.
  for (bool absorbed = true; absorbed;) {
    absorbed = false;
    for (std::size_t i = 0; i < m_count; ++i) {
      if (m_rects[i].contains(merged)) {
        return;
      }
      if (merged.contains(m_rects[i]) || growth(merged, m_rects[i]) <= kMergeSlack) {
        merged = unite(merged, m_rects[i]);
        remove(i);
        absorbed = true;
        // The scan starts over because the box has grown and remove() has reordered the array.
        break;
      }
    }
    // A full array gives up the rectangle that is cheapest to merge, which guarantees a free slot
    // for the final store. Each further pass has removed one rectangle, so the loop ends.
    if (!absorbed && m_count == kMaxRects) {
      std::size_t closest = 0;
      long long least = std::numeric_limits<long long>::max();
      for (std::size_t i = 0; i < m_count; ++i) {
        if (const long long more = growth(merged, m_rects[i]); more < least) {
          least = more;
          closest = i;
        }
      }
      merged = unite(merged, m_rects[closest]);
      remove(closest);
      absorbed = true;
    }
  }
  m_rects[m_count++] = merged;
}

void DamageRegion::add(const DamageRegion& other) {
  if (other.m_whole) {
    addWhole();
    return;
  }
  for (const PixelRect& rect : other.rects()) {
    add(rect);
  }
}

PixelRect DamageRegion::bounds(const PixelRect& target) const noexcept {
  if (m_whole) {
    return target;
  }
  PixelRect box;
  for (const PixelRect& rect : rects()) {
    box = unite(box, rect);
  }
  return box;
}

long long DamageRegion::area(const PixelRect& target) const noexcept {
  if (m_whole) {
    return target.area();
  }
  long long pixels = 0;
  for (const PixelRect& rect : rects()) {
    // Kept rectangles may still overlap, and shared pixels then count once per rectangle.
    pixels += intersect(rect, target).area();
  }
  return pixels;
}

DamageRegion DamageRegion::clippedTo(const PixelRect& target) const {
  if (m_whole) {
    return *this;
  }
  DamageRegion clipped;
  for (const PixelRect& rect : rects()) {
    clipped.add(intersect(rect, target));
  }
  return clipped;
}

}  // namespace fyrne::gfx
