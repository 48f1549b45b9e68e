#pragma once

#include <cstdint>
#include <utility>

#include "fyrne/Hash.h"
#include "fyrne/audio/detail/AudioEntity.h"

namespace fyrne::audio::detail {

// The part shared by the handles to entities of the sound engine's registry. The registry must
// outlive every non-empty handle into it. Handles hash (and the handle types compare) by their
// entity alone, not by registry. Copies take both members over; a moved-from handle is empty.
class RefCountedHandle {
public:
  RefCountedHandle() noexcept = default;
  RefCountedHandle(AudioRegistry* registry, AudioEntity entity) noexcept : m_registry(registry), m_entity(entity) {}
  RefCountedHandle(const RefCountedHandle&) noexcept = default;
  RefCountedHandle& operator=(const RefCountedHandle&) noexcept = default;
  RefCountedHandle(RefCountedHandle&& other) noexcept
      : m_registry(std::exchange(other.m_registry, nullptr)), m_entity(std::exchange(other.m_entity, kNullEntity)) {}
  RefCountedHandle& operator=(RefCountedHandle&& other) noexcept {
    if (this != &other) {
      m_registry = std::exchange(other.m_registry, nullptr);
      m_entity = std::exchange(other.m_entity, kNullEntity);
    }
    return *this;
  }
  ~RefCountedHandle() = default;

  AudioRegistry* registry() const noexcept { return m_registry; }
  AudioEntity entity() const noexcept { return m_entity; }
  // Whether the handle names no entity.
  bool empty() const noexcept { return m_registry == nullptr; }

  // 64-bit FNV-1a over the entity's four bytes, lowest first.
  std::uint64_t hash() const noexcept { return fnv1a64Value(static_cast<std::uint32_t>(m_entity)); }

private:
  AudioRegistry* m_registry = nullptr;
  AudioEntity m_entity = kNullEntity;
};

}  // namespace fyrne::audio::detail
