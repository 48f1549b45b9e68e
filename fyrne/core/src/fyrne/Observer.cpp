/*
 * Tracks which entities match a set of required and rejected types, for one entity, its children
 * or both, and reports who entered, was updated or exited between two flushes. Storage signals run
 * the handlers, which record changes in the pending sets; flush() swaps those into the sets that
 * readers see. m_validated has three states: true for a member, false for a known non-member, and
 * no entry for an entity not examined yet. Since connecting scans nothing, handlers that meet an
 * unexamined entity work out from the storage whether it was a member before the change.
 */
#include "fyrne/Observer.h"

#include <mutex>

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/StorageSignalInterface.h"

namespace fyrne {
namespace {

bool includesSelf(ObserverScope scope) { return scope == ObserverScope::kSelf || scope == ObserverScope::kSelfAndChildren; }
bool includesChildren(ObserverScope scope) {
  return scope == ObserverScope::kSelfAndChildren || scope == ObserverScope::kChildren;
}

detail::StorageSignalInterface* signalsOf(Storage* storage) {
  // A null storage is a valid way to leave the observer unconnected, so it is kept apart from the
  // assertion below.
  if (storage == nullptr) {
    return nullptr;
  }
  auto* signals = dynamic_cast<detail::StorageSignalInterface*>(storage);
  FYRNE_ASSERT(signals != nullptr, "observers watch a storage with change signals");
  return signals;
}

}  // namespace

Observer::Observer()
    : m_validated(8),
      m_pendingEntered(8),
      m_pendingUpdated(8),
      m_pendingExited(8),
      m_entered(8),
      m_updated(8),
      m_exited(8) {}

Observer::~Observer() { disconnect(); }

void Observer::connect(Storage* storage, EntityId entity, const TypeSet& requiredTypes, const TypeSet& rejectedTypes,
                       ObserverScope scope) {
  // Must come first: unsubscribing relies on the old entity, scope and type sets, and members of
  // the old connection are turned into exits.
  disconnect();
  m_entity = entity;
  m_requiredTypes = requiredTypes;
  m_rejectedTypes = rejectedTypes;
  m_storage = storage;
  m_signals = signalsOf(storage);
  m_scope = scope;
  if (m_storage == nullptr) {
    return;
  }
  // Only subscribes. Entities that already match are not reported as entered until validate() is
  // called.
  std::lock_guard guard(*m_storage);
  if (includesSelf(scope)) {
    subscribe(m_entity, false, true);
  }
  if (includesChildren(scope)) {
    subscribe(m_entity, true, true);
  }
}

// Connects (or, with connecting false, disconnects) the handlers for one key. The root is never
// observed as itself, so (0, self) subscribes nothing, not even the storage-wide signals.
void Observer::subscribe(EntityId key, bool children, bool connecting) {
  if (key == EntityId{0} && !children) {
    return;
  }
  // The same list of signals is used in both directions, so whatever is connected here is also
  // disconnected. That holds only while the type sets stay unchanged between the two calls.
  auto apply = [&](auto sink, auto candidate) {
    using Candidate = decltype(candidate);
    if (connecting) {
      sink.template connect<Candidate::value>(*this);
    } else {
      sink.template disconnect<Candidate::value>(*this);
    }
  };
  using Assigned = std::integral_constant<decltype(&Observer::handleAssigned), &Observer::handleAssigned>;
  using Removed = std::integral_constant<decltype(&Observer::handleRemoved), &Observer::handleRemoved>;
  using Gone = std::integral_constant<decltype(&Observer::handleEntityGone), &Observer::handleEntityGone>;
  using Updated = std::integral_constant<decltype(&Observer::handleUpdated), &Observer::handleUpdated>;
  using Reparented = std::integral_constant<decltype(&Observer::handleReparented), &Observer::handleReparented>;
  using RejectedAssigned =
      std::integral_constant<decltype(&Observer::handleRejectedAssigned), &Observer::handleRejectedAssigned>;
  using RejectedRemoved =
      std::integral_constant<decltype(&Observer::handleRejectedRemoved), &Observer::handleRejectedRemoved>;
  using Destroyed =
      std::integral_constant<decltype(&Observer::handleStorageDestroyed), &Observer::handleStorageDestroyed>;
  using Flush = std::integral_constant<decltype(&Observer::handleFlush), &Observer::handleFlush>;

  if (m_requiredTypes.types.empty()) {
    apply(m_signals->onAssign(key, children), Assigned{});
    apply(m_signals->onRemove(key, children), Removed{});
    apply(m_signals->onUpdate(key, children), Updated{});
  } else {
    // The entity's own departure (destruction, or a move away) ends its membership whatever
    // order its components' removals came in.
    apply(m_signals->onRemove(key, children), Gone{});
    for (TypeId type : m_requiredTypes.types) {
      apply(m_signals->onAssign(key, type, children), Assigned{});
      apply(m_signals->onRemove(key, type, children), Removed{});
      apply(m_signals->onUpdate(key, type, children), Updated{});
      apply(m_signals->onReparent(key, type, children), Reparented{});
    }
  }
  for (TypeId type : m_rejectedTypes.types) {
    apply(m_signals->onAssign(key, type, children), RejectedAssigned{});
    apply(m_signals->onRemove(key, type, children), RejectedRemoved{});
  }
  apply(m_signals->onStorageDestroyed(), Destroyed{});
  apply(m_signals->onFlush(), Flush{});
}

void Observer::disconnect() {
  if (m_storage != nullptr) {
    std::lock_guard guard(*m_storage);
    if (includesSelf(m_scope)) {
      subscribe(m_entity, false, false);
    }
    if (includesChildren(m_scope)) {
      subscribe(m_entity, true, false);
    }
  }
  if (!m_validated.empty()) {
    for (const auto& [entity, valid] : m_validated) {
      // An entity whose entry was never delivered needs no exit either. If 3 was delivered earlier
      // and 4 is still pending as entered, only 3 becomes an exit and 4 disappears without a
      // report.
      if (valid && !m_pendingEntered.contains(entity)) {
        m_pendingExited.insert(entity);
      }
    }
    m_pendingEntered.clear();
    m_pendingUpdated.clear();
    m_validated.clear();
    // Exits collected here stay pending after the storage is let go; the next flush() still
    // delivers them, then without a lock.
    markChanged();
  }
  m_storage = nullptr;
  m_signals = nullptr;
}

std::size_t Observer::validate() {
  if (m_storage == nullptr) {
    return 0;
  }
  std::lock_guard guard(*m_storage);
  if (includesSelf(m_scope) && m_entity != EntityId{0}) {
    if (matches(m_entity)) {
      // Called for a known member too, so a repeated validate() reports a current match as entered
      // again.
      enter(m_entity);
    } else if (m_validated[m_entity]) {
      exit(m_entity);
    }
  }
  if (includesChildren(m_scope)) {
    // The smallest child set among the required types; all children without requirement.
    TypeId smallest{0};
    unsigned long long smallestCount = 0;
    for (TypeId type : m_requiredTypes.types) {
      const unsigned long long count = m_storage->count(m_entity, type);
      // TypeId 0 means nothing has been chosen yet, so the first required type is taken whatever
      // its count.
      if (smallest == TypeId{0} || count < smallestCount) {
        smallest = type;
        smallestCount = count;
      }
    }
    const auto children = m_storage->view(m_entity, smallest, detail::ViewFlavour<1>{});
    for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
      const EntityId child = *it->current();
      if (matches(child)) {
        enter(child);
      } else if (m_validated[child]) {
        exit(child);
      }
    }
  }
  // Counts everything waiting to be reported as entered, including entities from before this call.
  return m_pendingEntered.size();
}

void Observer::flush() {
  // Results last for one flush: if nothing new happened, the sets delivered last time are emptied.
  // The lock is not taken on this path.
  if (!m_changed.load(std::memory_order_acquire)) {
    m_entered.clear();
    m_updated.clear();
    m_exited.clear();
    return;
  }
  std::unique_lock<Storage> guard;
  if (m_storage != nullptr) {
    guard = std::unique_lock<Storage>(*m_storage);
  }
  // Swapping hands over the pending sets without copying them. The previously delivered sets land
  // on the pending side, so the clearing has to follow the swap. The lock keeps handlers from
  // inserting in between.
  m_entered.swap(m_pendingEntered);
  m_updated.swap(m_pendingUpdated);
  m_exited.swap(m_pendingExited);
  m_pendingEntered.clear();
  m_pendingUpdated.clear();
  m_pendingExited.clear();
  m_changed.store(false, std::memory_order_release);
}

// Merges a known non-member and an unexamined entity into false; handlers that must tell them
// apart call find() themselves.
bool Observer::knownValid(EntityId entity) const {
  auto it = m_validated.find(entity);
  return it != m_validated.end() && it->second;
}

bool Observer::matches(EntityId entity) const { return matches(entity, TypeId{0}); }

bool Observer::matchesWithout(EntityId entity, TypeId type) const { return matches(entity, type); }

// ignoredRejected is skipped in the rejected test, which lets a handler ask whether the entity
// would match without the component that is just being added or removed. TypeId 0 skips nothing.
bool Observer::matches(EntityId entity, TypeId ignoredRejected) const {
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

void Observer::enter(EntityId entity) {
  m_validated[entity] = true;
  // An exit and a re-entry within one flush interval cancel out. If 7 was delivered as a member,
  // leaves and returns, its pending exit is erased and it is not entered again; the insert further
  // down makes it show up as updated.
  if (m_pendingExited.contains(entity)) {
    m_pendingExited.erase(entity);
  } else {
    m_pendingEntered.insert(entity);
  }
  m_pendingUpdated.insert(entity);
  markChanged();
}

void Observer::exit(EntityId entity) {
  m_validated[entity] = false;
  // The reverse case: an entity that entered and left since the last flush is dropped from the
  // pending sets, so readers never hear of it.
  if (m_pendingEntered.contains(entity)) {
    m_pendingEntered.erase(entity);
  } else {
    m_pendingExited.insert(entity);
  }
  // An entity that has left must not be reported as updated as well.
  m_pendingUpdated.erase(entity);
  markChanged();
}

void Observer::markUpdated(EntityId entity) {
  m_pendingUpdated.insert(entity);
  markChanged();
}

void Observer::handleAssigned(EntityId entity, TypeId /*type*/) {
  if (m_requiredTypes.types.empty() && knownValid(entity)) {
    markUpdated(entity);  // a component was added to a member
    return;
  }
  // With required types a member already has each of them, so a newly assigned one can only belong
  // to a non-member.
  FYRNE_ASSERT(!knownValid(entity));
  if (matches(entity)) {
    enter(entity);
  }
}

void Observer::handleRemoved(EntityId entity, TypeId type) {
  if (m_requiredTypes.types.empty()) {
    if (knownValid(entity)) {
      if (type == TypeId{0}) {
        exit(entity);
      } else {
        markUpdated(entity);
      }
    } else if (matches(entity) && !m_pendingExited.contains(entity)) {
      if (type == TypeId{0}) {
        exit(entity);
      } else {
        markUpdated(entity);
      }
    }
    return;
  }
  auto it = m_validated.find(entity);
  if (it == m_validated.end()) {
    // Never examined: it was a member if it matches now (the component is still present).
    if (matches(entity)) {
      exit(entity);
    }
    // Remembers the entity as a non-member. If it loses two required components, the first signal
    // reports the exit and the second finds false and does nothing.
    m_validated[entity] = false;
    return;
  }
  if (it->second) {
    exit(entity);
  }
}

void Observer::handleEntityGone(EntityId entity, TypeId type) {
  // The subscription covers removals in general; those naming a component type are left to
  // handleRemoved().
  if (type != TypeId{0}) {
    return;
  }
  if (knownValid(entity)) {
    exit(entity);
  }
}

void Observer::handleUpdated(EntityId entity, TypeId /*type*/, FieldId /*field*/) {
  auto it = m_validated.find(entity);
  // A known non-member is dismissed without asking the storage.
  if (it != m_validated.end() && !it->second) {
    return;
  }
  if (it == m_validated.end()) {
    // The result is stored, so the storage is queried only for the first update of an unexamined
    // entity.
    const bool valid = matches(entity);
    m_validated[entity] = valid;
    if (!valid) {
      return;
    }
  }
  markUpdated(entity);
}

void Observer::handleReparented(EntityId entity, TypeId /*type*/, EntityId oldParent, EntityId newParent) {
  FYRNE_ASSERT(oldParent != newParent);
  if (newParent != m_entity) {
    auto it = m_validated.find(entity);
    if (it == m_validated.end()) {
      // An unexamined entity that still has the right components is taken to have been a member
      // under the old parent, so the move is reported as an exit.
      if (matches(entity)) {
        exit(entity);
      }
      m_validated[entity] = false;
    } else if (it->second) {
      exit(entity);
    }
    return;
  }
  // Runs once for each required type on a move, so an entity entered by the first signal is passed
  // over by the rest.
  if (!knownValid(entity) && matches(entity)) {
    enter(entity);
  }
}

void Observer::handleRejectedAssigned(EntityId entity, TypeId type) {
  auto it = m_validated.find(entity);
  if (it == m_validated.end()) {
    // The rejected component is left out of the test, which shows whether the entity matched
    // before it arrived. If another rejected type is present, it was no member and nothing is
    // reported.
    if (matchesWithout(entity, type)) {
      exit(entity);  // it matched until this component came
    }
    m_validated[entity] = false;
    return;
  }
  if (it->second) {
    exit(entity);
  }
}

void Observer::handleRejectedRemoved(EntityId entity, TypeId type) {
  FYRNE_ASSERT(!m_validated[entity]);
  // The component being removed is ignored, since it may still be found in the storage; any other
  // rejected type keeps the entity out.
  if (matchesWithout(entity, type)) {
    enter(entity);
  }
}

void Observer::handleStorageDestroyed() {
  // Unlike disconnect(), this turns no members into exits: even the sets already delivered are
  // emptied. Clearing m_validated and the pointers also leaves a later disconnect() nothing to
  // report or unsubscribe.
  m_validated.clear();
  m_pendingEntered.clear();
  m_pendingUpdated.clear();
  m_pendingExited.clear();
  m_entered.clear();
  m_updated.clear();
  m_exited.clear();
  m_storage = nullptr;
  m_signals = nullptr;
  markChanged();
}

void Observer::markChanged() {
  // Two flags because there are two consumers: flush() resets m_changed when it delivers,
  // handleFlush() resets m_notify when it publishes. Notifying therefore does not hide the change
  // from flush().
  m_changed.store(true, std::memory_order_release);
  m_notify.store(true, std::memory_order_release);
}

void Observer::handleFlush() {
  // Without listeners the exchange is skipped and the flag survives, so a listener added later is
  // still notified at the next storage flush. Several changes in between lead to a single
  // notification.
  if (!m_changeSignal.empty() && m_notify.exchange(false, std::memory_order_acq_rel)) {
    m_changeSignal.publish();
  }
}

}  // namespace fyrne
