#pragma once

#include <cstdint>
#include <utility>

#include "fyrne/Hash.h"
#include "fyrne/audio/detail/AudioEntity.h"

namespace fyrne::audio::detail {

struct ControlBlock;

// The part shared by the handles to entities of the sound engine. A handle holds the entity's
// control block, which the engine creates with the entity: the block carries the count of
// handles and leads to the entity's data without a registry lookup, so handles are copied,
// released and used on any thread without the engine lock. Copies count up, releases count
// down; the engine destroys an entity at its first update after the count reached 0. The block
// outlives its engine while handles hold it: then the handle answers as for a sound that is gone.
// Handles hash (and the handle types compare) by their entity alone.
class RefCountedHandle {
public:
  RefCountedHandle() noexcept = default;
  // Takes one count of the block (which may be null).
  explicit RefCountedHandle(ControlBlock* block) noexcept;
  RefCountedHandle(const RefCountedHandle& other) noexcept;
  RefCountedHandle& operator=(const RefCountedHandle& other) noexcept;
  RefCountedHandle(RefCountedHandle&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  RefCountedHandle& operator=(RefCountedHandle&& other) noexcept;
  ~RefCountedHandle() { reset(); }

  // Gives up the count; the handle becomes empty.
  void reset() noexcept;

  AudioEntity entity() const noexcept;
  // Whether the handle names no entity.
  bool empty() const noexcept { return m_block == nullptr; }
  // Whether the entity still exists in its engine.
  bool live() const noexcept;
  ControlBlock* block() const noexcept { return m_block; }

  // 64-bit FNV-1a over the entity's four bytes, lowest first.
  std::uint64_t hash() const noexcept { return fnv1a64Value(static_cast<std::uint32_t>(entity())); }

private:
  ControlBlock* m_block = nullptr;
};

}  // namespace fyrne::audio::detail
