#pragma once

#include "fyrne/Identifiers.h"
#include "fyrne/Signal.h"

namespace fyrne::detail {

// Where code subscribes to the main storage's changes. A subscriber picks a key: one entity
// (children = false) or all children of a parent (children = true; parent 0 = the root level),
// and one component type or every type (type 0). Each getter returns the sink of that key's
// list, creating the entry if needed; entries are never erased, so a sink stays valid while
// the storage lives.
//
// Subscribers connect and disconnect while holding the storage's lock, and their delegates run
// under it, on the thread that changed the storage. A delegate may call the storage again.
// Lists are published newest subscriber first. A disconnect moves the list's newest subscriber
// into the freed place, and connecting a subscriber again first removes it that way and then
// appends it.
//
// Type 0 in a published event means the entity itself: an (entity, 0) assign subscriber hears
// every component added and the entity's own arrival; an (entity, 0) remove subscriber hears
// every component removal and the entity's own destruction or departure.
class StorageSignalInterface {
public:
  using AssignSink = Sink<void(EntityId entity, TypeId type)>;
  using UpdateSink = Sink<void(EntityId entity, TypeId type, FieldId field)>;
  using RemoveSink = Sink<void(EntityId entity, TypeId type)>;
  using ReparentSink = Sink<void(EntityId entity, TypeId type, EntityId oldParent, EntityId newParent)>;
  using StorageSink = Sink<void()>;

  virtual ~StorageSignalInterface() = default;

  // A component of the type was added.
  virtual AssignSink onAssign(EntityId id, TypeId type, bool children) = 0;
  // Any component was added, or the entity arrived (type 0).
  virtual AssignSink onAssign(EntityId id, bool children) = 0;
  // One field of the component changed, or (field 0) the component changed in any way. A
  // field can only be watched on a named type.
  virtual UpdateSink onUpdate(EntityId id, TypeId type, FieldId field, bool children) = 0;
  virtual UpdateSink onUpdate(EntityId id, TypeId type, bool children) = 0;
  virtual UpdateSink onUpdate(EntityId id, bool children) = 0;
  // Any component is about to be removed, or the entity is leaving (type 0).
  virtual RemoveSink onRemove(EntityId id, bool children) = 0;
  // The component of the type is about to be removed.
  virtual RemoveSink onRemove(EntityId id, TypeId type, bool children) = 0;
  // The entity moved to another parent; type 0 follows the entity itself, a type its
  // component of that type.
  virtual ReparentSink onReparent(EntityId id, TypeId type, bool children) = 0;
  // The storage is about to be emptied.
  virtual StorageSink onClear() = 0;
  // The storage is being destroyed; subscribers that outlive it drop their pointer to it here.
  virtual StorageSink onStorageDestroyed() = 0;
  // Once per system tick (and at start and stop), on the main thread, outside the storage's
  // lock.
  virtual StorageSink onFlush() = 0;
};

}  // namespace fyrne::detail
