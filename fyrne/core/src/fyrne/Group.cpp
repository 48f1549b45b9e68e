/*
 * Keeps a live list of the children of one entity that have all required types and none of the
 * rejected ones. connect() subscribes to the storage's change signals and scans the existing
 * children; from then on the handlers add and remove members one at a time. m_validated answers
 * whether an entity is a member, m_members holds the order, and the two must change together.
 * Readers iterate over a separate copy that flush() makes, so changes to the live list do not
 * disturb them.
 */
#include "fyrne/Group.h"

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/StorageSignalInterface.h"

namespace fyrne {

Group::Group() : m_validated(8) {}

Group::~Group() { disconnect(); }

void Group::connect(Storage* storage, EntityId entity, const TypeSet& requiredTypes, const TypeSet& rejectedTypes,
                    Compare compare) {
  // Runs before the fields are overwritten, because unsubscribing needs the old entity, type sets
  // and comparison to name the same signals again.
  disconnect();
  m_compare = std::move(compare);
  m_entity = entity;
  m_requiredTypes = requiredTypes;
  m_rejectedTypes = rejectedTypes;
  m_storage = storage;
  if (m_storage == nullptr) {
    return;
  }
  m_signals = dynamic_cast<detail::StorageSignalInterface*>(m_storage);
  FYRNE_ASSERT(m_signals != nullptr, "groups watch a storage with change signals");
  // Held over both steps so that no change slips in between subscribing and scanning. collect()
  // locks the same storage again, so the lock has to be re-entrant.
  std::lock_guard guard(*m_storage);
  subscribe(true);
  collect();
}

// Every subscription is keyed by the parent: a group only ever watches children.
void Group::subscribe(bool connecting) {
  // One list of signals serves both connecting and disconnecting, which keeps the two symmetrical.
  // The handler travels as an integral_constant because the sink takes it as a template argument.
  auto apply = [&](auto sink, auto candidate) {
    using Candidate = decltype(candidate);
    if (connecting) {
      sink.template connect<Candidate::value>(*this);
    } else {
      sink.template disconnect<Candidate::value>(*this);
    }
  };
  using Assigned = std::integral_constant<decltype(&Group::handleAssigned), &Group::handleAssigned>;
  using Removed = std::integral_constant<decltype(&Group::handleRemoved), &Group::handleRemoved>;
  using Gone = std::integral_constant<decltype(&Group::handleEntityGone), &Group::handleEntityGone>;
  using Updated = std::integral_constant<decltype(&Group::handleUpdated), &Group::handleUpdated>;
  using Reparented = std::integral_constant<decltype(&Group::handleReparented), &Group::handleReparented>;
  using RejectedAssigned =
      std::integral_constant<decltype(&Group::handleRejectedAssigned), &Group::handleRejectedAssigned>;
  using RejectedRemoved = std::integral_constant<decltype(&Group::handleRejectedRemoved), &Group::handleRejectedRemoved>;
  using Destroyed = std::integral_constant<decltype(&Group::handleStorageDestroyed), &Group::handleStorageDestroyed>;
  using Flush = std::integral_constant<decltype(&Group::handleFlush), &Group::handleFlush>;

  const EntityId key = m_entity;
  if (m_requiredTypes.types.empty()) {
    apply(m_signals->onAssign(key, true), Assigned{});
    apply(m_signals->onRemove(key, true), Removed{});
    // Updates can change only the sort order, not the membership, so they are of no interest
    // without a comparison.
    if (m_compare) {
      apply(m_signals->onUpdate(key, true), Updated{});
    }
  } else {
    // A member's own departure ends its membership whatever order its removals came in.
    apply(m_signals->onRemove(key, true), Gone{});
    for (TypeId type : m_requiredTypes.types) {
      apply(m_signals->onAssign(key, type, true), Assigned{});
      apply(m_signals->onRemove(key, type, true), Removed{});
      if (m_compare) {
        apply(m_signals->onUpdate(key, type, true), Updated{});
      }
      apply(m_signals->onReparent(key, type, true), Reparented{});
    }
  }
  for (TypeId type : m_rejectedTypes.types) {
    apply(m_signals->onAssign(key, type, true), RejectedAssigned{});
    apply(m_signals->onRemove(key, type, true), RejectedRemoved{});
  }
  apply(m_signals->onStorageDestroyed(), Destroyed{});
  apply(m_signals->onFlush(), Flush{});
}

void Group::disconnect() {
  if (m_storage != nullptr) {
    std::lock_guard guard(*m_storage);
    subscribe(false);
  }
  m_validated.clear();
  m_members.clear();
  // Makes the next flush() replace the copy, which may still list the old members.
  m_changed.store(true, std::memory_order_release);
  m_storage = nullptr;
  m_signals = nullptr;
}

std::size_t Group::collect() {
  if (m_storage == nullptr) {
    return 0;
  }
  std::lock_guard guard(*m_storage);
  TypeId smallest{0};
  unsigned long long smallestCount = 0;
  for (TypeId type : m_requiredTypes.types) {
    const unsigned long long count = m_storage->count(m_entity, type);
    // TypeId 0 marks that no type has been picked yet. With counts 500, 12 and 80 the first is
    // taken unconditionally, 12 replaces it and 80 does not, so 12 children are visited. None is
    // missed, since a match must have every required type and so appears in the smallest set too.
    if (smallest == TypeId{0} || count < smallestCount) {
      smallest = type;
      smallestCount = count;
    }
  }
  const auto children = m_storage->view(m_entity, smallest, detail::ViewFlavour<1>{});
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    const EntityId child = *it->current();
    if (matches(child)) {
      if (!isMember(child)) {
        enter(child);
      }
    } else if (isMember(child)) {
      exit(child);
    }
  }
  return m_members.size();
}

Group::Members::const_iterator Group::flush() {
  // Either flag calls for a new copy: handleFlush() clears m_changed and sets m_needsCopy in its
  // place, so testing m_changed alone would miss changes already announced.
  if (m_needsCopy.load(std::memory_order_acquire) || m_changed.load(std::memory_order_acquire)) {
    std::unique_lock<Storage> guard;
    if (m_storage != nullptr) {
      guard = std::unique_lock<Storage>(*m_storage);
    }
    if (m_compare && m_needsSort) {
      // std::list sorts in place without moving nodes; ties come out in no promised order.
      Compare compare = m_compare;
      m_members.sort(compare);
      m_needsSort = false;
    }
    // A new list is built instead of editing the old one. Iterators from an earlier flush() stay
    // valid only while something still holds that earlier list.
    m_flushedMembers = std::make_shared<const Members>(m_members);
    m_needsCopy.store(false, std::memory_order_release);
    m_changed.store(false, std::memory_order_release);
  }
  return m_flushedMembers->cbegin();
}

std::size_t Group::size() const {
  std::unique_lock<Storage> guard;
  if (m_storage != nullptr) {
    guard = std::unique_lock<Storage>(*m_storage);
  }
  return m_members.size();
}

bool Group::empty() const { return size() == 0; }

bool Group::contains(EntityId entity) const {
  std::unique_lock<Storage> guard;
  if (m_storage != nullptr) {
    guard = std::unique_lock<Storage>(*m_storage);
  }
  // Searches the live list, so the answer can differ from the copy last handed out by flush().
  return std::find(m_members.begin(), m_members.end(), entity) != m_members.end();
}

// ignoredRejected names a rejected type to overlook. When its removal is signalled, the component
// can still be found in the storage and would otherwise make the entity fail. With A and B
// rejected and A being removed, only B is looked up.
bool Group::matches(EntityId entity, TypeId ignoredRejected) const {
  if (m_storage == nullptr) {
    return false;
  }
  if (!m_requiredTypes.types.empty() && !m_storage->hasAll(entity, m_requiredTypes)) {
    return false;
  }
  if (!m_storage->contains(entity)) {
    return false;
  }
  for (TypeId rejected : m_rejectedTypes.types) {
    if (rejected != ignoredRejected && m_storage->has(entity, rejected)) {
      return false;
    }
  }
  return true;
}

bool Group::isMember(EntityId entity) const {
  // Uses find() so that asking about an unknown entity does not add an entry, as operator[] would.
  auto it = m_validated.find(entity);
  return it != m_validated.end() && it->second;
}

void Group::enter(EntityId entity) {
  m_validated[entity] = true;
  // No duplicate check is made here: callers must know that the entity is not a member yet, or it
  // would be listed twice.
  m_members.push_back(entity);
  m_needsSort = true;
  m_changed.store(true, std::memory_order_release);
}

void Group::exit(EntityId entity) {
  m_validated[entity] = false;
  m_members.remove(entity);
  m_changed.store(true, std::memory_order_release);
}

void Group::markResort() {
  m_needsSort = true;
  m_changed.store(true, std::memory_order_release);
}

void Group::handleAssigned(EntityId entity, TypeId /*type*/) {
  if (m_validated[entity]) {
    return;  // adding a component to a member does not re-sort
  }
  if (matches(entity)) {
    enter(entity);
  }
}

void Group::handleRemoved(EntityId entity, TypeId type) {
  if (m_requiredTypes.types.empty()) {
    if (isMember(entity)) {
      // Without required types, type 0 stands for the entity itself leaving. Any other type is
      // just a lost component, which may alter the sort order but does not end the membership.
      if (type == TypeId{0}) {
        exit(entity);
      } else if (m_compare) {
        markResort();
      }
    } else if (type != TypeId{0} && matches(entity)) {
      enter(entity);
    }
    return;
  }
  // With required types this handler is subscribed to those types alone, so losing one is enough
  // to end the membership without another match.
  if (isMember(entity)) {
    exit(entity);
  }
}

void Group::handleEntityGone(EntityId entity, TypeId type) {
  // This subscription names no type, so a removal that carries a component type is filtered out
  // here.
  if (type == TypeId{0} && isMember(entity)) {
    exit(entity);
  }
}

void Group::handleUpdated(EntityId entity, TypeId /*type*/, FieldId /*field*/) {
  if (isMember(entity)) {
    markResort();
  }
}

void Group::handleReparented(EntityId entity, TypeId /*type*/, EntityId oldParent, EntityId newParent) {
  FYRNE_ASSERT(oldParent != newParent);
  // The signal also reports children moving away; any new parent other than the watched entity
  // ends the membership.
  if (newParent != m_entity) {
    if (isMember(entity)) {
      exit(entity);
    }
    return;
  }
  // The handler is subscribed once for each required type, so one move may arrive several times;
  // the member test keeps the entity from being added again.
  if (!isMember(entity) && matches(entity)) {
    enter(entity);
  }
}

void Group::handleRejectedAssigned(EntityId entity, TypeId /*type*/) {
  m_validated[entity] = false;
  // Removing an entity that is not in the list does nothing, so no member test is needed first.
  m_members.remove(entity);
  m_changed.store(true, std::memory_order_release);
}

void Group::handleRejectedRemoved(EntityId entity, TypeId type) {
  FYRNE_ASSERT(!m_validated[entity]);
  if (matches(entity, type)) {
    enter(entity);
  }
}

void Group::handleStorageDestroyed() {
  m_validated.clear();
  m_members.clear();
  m_changed.store(true, std::memory_order_release);
  // With the pointer null, a later disconnect() does not try to lock or unsubscribe from the
  // destroyed storage.
  m_storage = nullptr;
  m_signals = nullptr;
}

void Group::handleFlush() {
  // The order of the tests matters: without listeners the exchange is not reached, and m_changed
  // stays set for flush(). With listeners, several changes since the last storage flush produce
  // one notification.
  if (!m_changeSignal.empty() && m_changed.exchange(false, std::memory_order_acq_rel)) {
    // Set before publishing, so that a listener calling flush() from the signal gets a fresh copy.
    m_needsCopy.store(true, std::memory_order_release);
    m_changeSignal.publish();
  }
}

}  // namespace fyrne
