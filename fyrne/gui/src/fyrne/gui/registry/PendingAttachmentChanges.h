#pragma once

#include <fyrne/Identifiers.h>
#include <fyrne/gui/detail/GuiEntity.h>
#include <fyrne/platform/Mutex.h>

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

// The storage changes that reached element attachments on a thread other than the main one,
// kept for the DOM of their window to apply at the start of its next update in the order
// they came. One per DOM, shared with its attachments so that a late signal finds it alive.
//
// Lock: `m_lock` guards `m_changes`. Storage signal handlers push while holding the storage's
// lock; the DOM takes the list without holding any other lock, so the order is storage, then
// this list.
class PendingAttachmentChanges {
public:
  enum class Kind : std::uint8_t { kAssigned, kUpdated, kRemoved, kField };

  struct Change {
    GuiEntity owner = kNullEntity;  // the element whose attachment subscribed
    EntityId entity{};
    TypeId type{};
    FieldId field{};
    Kind kind = Kind::kAssigned;
  };

  void push(const Change& change) {
    const std::lock_guard lock(m_lock);
    m_changes.push_back(change);
  }

  // The changes recorded so far, oldest first; the list is empty afterwards.
  std::vector<Change> take() {
    std::vector<Change> taken;
    const std::lock_guard lock(m_lock);
    taken.swap(m_changes);
    return taken;
  }

private:
  Mutex m_lock{LockRank::kStorageSubscriber, "PendingAttachmentChanges::m_lock"};
  std::vector<Change> m_changes;
};

}  // namespace fyrne::gui::detail
