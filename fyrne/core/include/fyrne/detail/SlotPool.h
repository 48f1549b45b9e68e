#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "fyrne/Assert.h"

namespace fyrne::detail {

// A fixed set of Capacity objects, each free or in use, with the ones in use reachable by
// position 0 .. size() - 1. One array of slot numbers serves both directions and is its own
// inverse: entry[entry[k]] == k. Its first size() entries are exactly the slots in use, so
// entry[p] is the slot at position p and entry[s] the position of slot s in use.
//
// Allocation never moves a slot at a position below the old size, so a reader that took
// size() once may visit those positions while another thread allocates (the caller serialises
// allocate() and release() among themselves).
template <typename T, std::uint32_t Capacity>
class SlotPool {
public:
  SlotPool() noexcept {
    for (std::uint32_t k = 0; k < Capacity; ++k) {
      m_entry[k] = k;
    }
  }
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  static constexpr std::uint32_t capacity() noexcept { return Capacity; }
  std::uint32_t size() const noexcept { return m_count.load(std::memory_order_acquire); }

  // The slot taken into use, or nothing when every slot is in use. `construct(item, slot)` runs
  // before the slot is counted, so a reader that sees the new size sees the constructed item.
  template <typename Construct>
  std::optional<std::uint32_t> allocate(Construct&& construct) {
    const std::uint32_t count = m_count.load(std::memory_order_relaxed);
    if (count == Capacity) {
      return std::nullopt;
    }
    const std::uint32_t slot = m_entry[count];
    FYRNE_ASSERT(m_entry[slot] == count, "pool entries are not their own inverse");
    construct(m_items[slot], slot);
    m_count.store(count + 1, std::memory_order_release);
    return slot;
  }
  std::optional<std::uint32_t> allocate() noexcept {
    return allocate([](T&, std::uint32_t) noexcept {});
  }

  // Returns a slot in use to the free ones. The slots at the released and the last position
  // are paired anew; every other entry keeps its place.
  void release(std::uint32_t slot) noexcept {
    const std::uint32_t count = m_count.load(std::memory_order_relaxed);
    FYRNE_ASSERT(count > 0, "release from an empty pool");
    FYRNE_ASSERT(slot < Capacity && inUse(slot), "release of a slot that is not in use");
    const std::uint32_t last = count - 1;
    // The entries whose pairs change: the slot, its position, the last position and its slot.
    std::array<std::uint32_t, 4> loose{slot, m_entry[slot], last, m_entry[last]};
    std::uint32_t looseCount = 0;
    for (std::uint32_t k : loose) {
      bool seen = false;
      for (std::uint32_t i = 0; i < looseCount; ++i) {
        seen = seen || loose[i] == k;
      }
      if (!seen) {
        loose[looseCount++] = k;
      }
    }
    // After the release: a used slot pairs with a position below the new count, an entry that
    // is both (or neither) stands for itself.
    const auto used = [&](std::uint32_t k) { return k != slot && inUse(k); };
    const auto position = [&](std::uint32_t k) { return k < last; };
    std::array<std::uint32_t, 4> slotsOnly{};
    std::array<std::uint32_t, 4> positionsOnly{};
    std::uint32_t slotsCount = 0;
    std::uint32_t positionsCount = 0;
    for (std::uint32_t i = 0; i < looseCount; ++i) {
      const std::uint32_t k = loose[i];
      if (used(k) && !position(k)) {
        slotsOnly[slotsCount++] = k;
      } else if (position(k) && !used(k)) {
        positionsOnly[positionsCount++] = k;
      } else {
        m_entry[k] = k;
      }
    }
    FYRNE_ASSERT(slotsCount == positionsCount, "pool release cannot pair its entries");
    for (std::uint32_t i = 0; i < slotsCount; ++i) {
      m_entry[slotsOnly[i]] = positionsOnly[i];
      m_entry[positionsOnly[i]] = slotsOnly[i];
    }
    m_count.store(last, std::memory_order_release);
  }

  bool inUse(std::uint32_t slot) const noexcept { return slot < Capacity && m_entry[slot] < m_count.load(std::memory_order_relaxed); }
  // The slot at a position below size().
  std::uint32_t slotAt(std::uint32_t position) const noexcept { return m_entry[position]; }
  T& operator[](std::uint32_t slot) noexcept { return m_items[slot]; }
  const T& operator[](std::uint32_t slot) const noexcept { return m_items[slot]; }

  // Whether both invariants hold; for tests.
  bool invariantsHold() const noexcept {
    const std::uint32_t count = m_count.load(std::memory_order_relaxed);
    for (std::uint32_t k = 0; k < Capacity; ++k) {
      if (m_entry[k] >= Capacity || m_entry[m_entry[k]] != k) {
        return false;
      }
    }
    for (std::uint32_t p = 0; p < count; ++p) {
      if (m_entry[m_entry[p]] != p) {
        return false;
      }
    }
    return true;
  }

private:
  std::array<T, Capacity> m_items{};
  std::array<std::uint32_t, Capacity> m_entry{};
  std::atomic<std::uint32_t> m_count{0};
};

}  // namespace fyrne::detail
