#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>

#include "fyrne/DenseMap.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Signal.h"
#include "fyrne/TypeSet.h"

namespace fyrne {

class Storage;
namespace detail {
class StorageSignalInterface;
}

// The children of one entity that have every required and none of the rejected component
// types, kept current by the main storage's change signals and optionally sorted by a
// comparator. size(), empty() and contains() answer the current membership at once; flush()
// gives a copy, sorted when a comparator is set, to iterate. A rebuild replaces that copy
// instead of overwriting it, so a holder of flushedList() keeps walking the list it took
// while the group changes and flushes again.
//
// Signal handlers run on the thread that changes the storage, under its lock; connect,
// disconnect, flush and the membership queries take that lock. The storage's flush signal
// (once per tick, on the main thread) tells onChange() listeners that membership or order
// changed. The storage must be the main storage; it may die first.
class Group {
public:
  using Members = std::list<EntityId>;
  // Strict less-than ordering of members.
  using Compare = std::function<bool(EntityId, EntityId)>;

  Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;
  ~Group();

  // Disconnects, stores the parameters and, with a storage, subscribes and collects at once.
  void connect(Storage* storage, EntityId entity, const TypeSet& requiredTypes, const TypeSet& rejectedTypes,
               Compare compare = {});
  // Unsubscribes and forgets the members; the flushed list stays until the next flush.
  void disconnect();
  // Examines the current children; the number of members.
  std::size_t collect();
  // Brings the flushed list up to date when something changed; its first member.
  Members::const_iterator flush();
  Members::const_iterator end() const noexcept { return m_flushedMembers->cend(); }
  // The list as of the last flush.
  const Members& flushedMembers() const noexcept { return *m_flushedMembers; }
  // The same list, shared: it stays valid after later flushes.
  std::shared_ptr<const Members> flushedList() const noexcept { return m_flushedMembers; }

  std::size_t size() const;
  bool empty() const;
  // A linear search of the current members.
  bool contains(EntityId entity) const;
  // Listeners told, once per tick on the main thread, that membership or order changed.
  Sink<void()> onChange() noexcept { return Sink<void()>{m_changeSignal}; }

private:
  void subscribe(bool connecting);
  bool matches(EntityId entity, TypeId ignoredRejected = TypeId{0}) const;
  bool isMember(EntityId entity) const;
  void enter(EntityId entity);
  void exit(EntityId entity);
  void markResort();

  void handleAssigned(EntityId entity, TypeId type);
  void handleRemoved(EntityId entity, TypeId type);
  void handleEntityGone(EntityId entity, TypeId type);
  void handleUpdated(EntityId entity, TypeId type, FieldId field);
  void handleReparented(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent);
  void handleRejectedAssigned(EntityId entity, TypeId type);
  void handleRejectedRemoved(EntityId entity, TypeId type);
  void handleStorageDestroyed();
  void handleFlush();

  Storage* m_storage = nullptr;
  detail::StorageSignalInterface* m_signals = nullptr;
  DenseMap<EntityId, bool> m_validated;
  // New members are appended; a leaving member is removed by value.
  Members m_members;
  std::shared_ptr<const Members> m_flushedMembers = std::make_shared<const Members>();
  Compare m_compare;
  EntityId m_entity{0};
  TypeSet m_requiredTypes;
  TypeSet m_rejectedTypes;
  bool m_needsSort = false;
  // Set by the flush notification, read by flush(), both on the main thread.
  std::atomic<bool> m_needsCopy{false};
  // Set by handlers on any thread, cleared on the main thread.
  std::atomic<bool> m_changed{false};
  Signal<void()> m_changeSignal;
};

}  // namespace fyrne
