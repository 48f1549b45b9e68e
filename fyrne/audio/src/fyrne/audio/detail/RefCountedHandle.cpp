/*
 * Keeps two counts of a ControlBlock in step: `handles`, which tells whether anyone still uses the
 * entity, and `references`, which keeps the block's memory. A non-null handle owns one of each,
 * and reset() gives both back.
 */
#include "fyrne/audio/detail/RefCountedHandle.h"

#include "fyrne/Assert.h"
#include "fyrne/audio/detail/ControlBlock.h"

namespace fyrne::audio::detail {

RefCountedHandle::RefCountedHandle(ControlBlock* block) noexcept : m_block(block) {
  if (m_block != nullptr) {
    m_block->retain();
    m_block->handles.fetch_add(1, std::memory_order_relaxed);
  }
}

RefCountedHandle::RefCountedHandle(const RefCountedHandle& other) noexcept : RefCountedHandle(other.m_block) {}

RefCountedHandle& RefCountedHandle::operator=(const RefCountedHandle& other) noexcept {
  if (this != &other) {
    // The copy takes the new counts, and the exchange below moves them here, leaving the copy
    // empty so they are not dropped again.
    RefCountedHandle copy(other);
    reset();
    m_block = std::exchange(copy.m_block, nullptr);
  }
  return *this;
}

RefCountedHandle& RefCountedHandle::operator=(RefCountedHandle&& other) noexcept {
  if (this != &other) {
    reset();
    m_block = std::exchange(other.m_block, nullptr);
  }
  return *this;
}

void RefCountedHandle::reset() noexcept {
  // Clearing the pointer first makes a second reset() do nothing.
  ControlBlock* block = std::exchange(m_block, nullptr);
  if (block == nullptr) {
    return;
  }
  // The release orders this handle's use of the data before the engine frees it.
  const int newRefCount = block->handles.fetch_sub(1, std::memory_order_acq_rel) - 1;
  FYRNE_ASSERT(newRefCount >= 0, "newRefCount >= 0");
  // Comes last, since it may delete the block.
  block->release();
}

AudioEntity RefCountedHandle::entity() const noexcept { return m_block != nullptr ? m_block->entity : kNullEntity; }

bool RefCountedHandle::live() const noexcept { return m_block != nullptr && m_block->live(); }

}  // namespace fyrne::audio::detail
