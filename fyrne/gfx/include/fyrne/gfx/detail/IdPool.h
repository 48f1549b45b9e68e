#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "fyrne/Assert.h"

namespace fyrne::detail {

template <typename T, std::uint32_t N>
class IdPool;

// Base of pooled objects: the object carries its 1-based pool id, 0 while free. A pooled type
// provides onPoolRelease(), which destroys its contents when the pool frees its slot.
template <typename T>
class BasicPoolable {
public:
  std::uint32_t poolId() const noexcept { return m_id; }
  bool allocated() const noexcept { return m_id != 0; }

private:
  template <typename, std::uint32_t>
  friend class IdPool;
  std::uint32_t m_id = 0;
};

namespace pool_detail {
template <typename T>
struct IsUniquePtr : std::false_type {};
template <typename T>
struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};
}  // namespace pool_detail

// A fixed pool of N slots addressed by ids 1..N (slot i has id i + 1; 0 is never valid). T is
// either a pooled value type held inline or std::unique_ptr of a pooled type (owned objects).
// The first size() entries of the index array name exactly the allocated slots; a second array
// gives each slot's position in it. The most recently released slot is the next one allocated.
template <typename T, std::uint32_t N>
class IdPool {
  static constexpr bool kOwned = pool_detail::IsUniquePtr<T>::value;

public:
  IdPool() {
    for (std::uint32_t i = 0; i < N; ++i) {
      m_index[i] = i;
      m_position[i] = i;
    }
  }
  IdPool(const IdPool&) = delete;
  IdPool& operator=(const IdPool&) = delete;

  static constexpr std::uint32_t capacity() noexcept { return N; }
  std::uint32_t size() const noexcept { return m_nextIdx; }

  // A free value slot with its new id, or null when the pool is full.
  auto* allocate()
    requires(!kOwned)
  {
    if (m_nextIdx == N) {
      return static_cast<T*>(nullptr);
    }
    T* data = &m_slots[m_index[m_nextIdx]];
    FYRNE_ASSERT(!data->allocated());
    data->m_id = m_index[m_nextIdx] + 1;
    ++m_nextIdx;
    return data;
  }

  // Takes ownership of a new object and gives it an id; 0 (the object is destroyed) when full.
  template <typename U>
    requires(kOwned)
  std::uint32_t allocate(std::unique_ptr<U> val) {
    FYRNE_ASSERT(val != nullptr);
    FYRNE_ASSERT(val->m_id == 0U);
    if (m_nextIdx == N) {
      return 0;
    }
    const std::uint32_t slot = m_index[m_nextIdx];
    T& data = m_slots[slot];
    FYRNE_ASSERT(data == nullptr);
    const std::uint32_t newId = slot + 1;
    val->m_id = newId;
    data = std::move(val);
    ++m_nextIdx;
    FYRNE_ASSERT(data->poolId() == newId);
    return newId;
  }

  // The allocated object of an id; null for 0, an id above N or a free slot.
  auto* get(std::uint32_t id) const noexcept {
    using Object = std::remove_pointer_t<decltype(object(std::declval<T&>()))>;
    if (id == 0 || id > N) {
      return static_cast<Object*>(nullptr);
    }
    Object* data = object(const_cast<T&>(m_slots[id - 1]));
    return data != nullptr && data->allocated() ? data : nullptr;
  }

  // Frees a slot and destroys its contents; 0, an id above N and a free slot are ignored.
  void release(std::uint32_t id) {
    auto* data = get(id);
    if (data == nullptr) {
      return;
    }
    FYRNE_ASSERT(data->poolId() == id);
    FYRNE_ASSERT(m_nextIdx > 0U);
    const std::uint32_t slot = id - 1;
    const std::uint32_t freeIdx = m_position[slot];
    const std::uint32_t lastIdx = m_nextIdx - 1;
    FYRNE_ASSERT(freeIdx <= lastIdx);
    swapPositions(freeIdx, lastIdx);
    --m_nextIdx;
    data->m_id = 0;
    if constexpr (kOwned) {
      data->onPoolRelease();
      m_slots[slot].reset();
    } else {
      data->onPoolRelease();
      FYRNE_ASSERT(!data->allocated());
    }
  }

  // Visits the allocated objects in position order.
  template <typename F>
  void forEach(F&& visit) const {
    for (std::uint32_t i = 0; i < m_nextIdx; ++i) {
      auto* data = object(const_cast<T&>(m_slots[m_index[i]]));
      FYRNE_ASSERT(data != nullptr && data->allocated());
      visit(*data);
    }
  }

private:
  static auto* object(T& slot) noexcept {
    if constexpr (kOwned) {
      return slot.get();
    } else {
      return &slot;
    }
  }

  // Swaps the slots at positions a and b.
  void swapPositions(std::uint32_t a, std::uint32_t b) noexcept {
    std::swap(m_index[a], m_index[b]);
    m_position[m_index[a]] = a;
    m_position[m_index[b]] = b;
  }

  std::array<T, N> m_slots{};
  std::array<std::uint32_t, N> m_index{};     // position -> slot
  std::array<std::uint32_t, N> m_position{};  // slot -> position
  std::uint32_t m_nextIdx = 0;
};

}  // namespace fyrne::detail
