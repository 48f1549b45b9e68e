#pragma once

#include <cstddef>
#include <span>

#include "fyrne/ComponentData.h"
#include "fyrne/Identifiers.h"
#include "fyrne/detail/BasicStorage.h"

namespace fyrne::detail {

// A single-thread storage with an id counter of its own, starting at 1, so its first entity is
// 1. Snapshot reading and writing, the app-data and GUI-settings files and the HTTP cache state
// build one on the stack.
class ScratchStorage final : public BasicStorage<DummyStorageSignalProvider, DummyCriticalSection> {
public:
  ScratchStorage() : BasicStorage(&m_idCounter) {}
  ~ScratchStorage() override = default;

  // Creates the entity under the parent (which may not exist yet) for the snapshot reader;
  // the entity must not exist.
  bool restoreEntity(EntityId entity, EntityId parent);
  // Creates an entity under the parent (0 or an existing entity) with the next id, in one step.
  EntityId createChild(EntityId parent);
  // Puts the component on an existing entity; false for a value of no registered type and for
  // one whose index key a sibling of the entity holds already.
  bool restoreComponent(EntityId entity, const ComponentData<>& data);
  // createChild followed by restoreComponent for each component in order, in one step that
  // takes the components over (they are left moved from): the same entity, components, child
  // sets and index keys. 0 where restoreComponent would refuse a component; the storage then
  // holds the entity with the components before it.
  EntityId createChildWith(EntityId parent, std::span<ComponentData<>> components);

private:
  // Initialised after the base, which only keeps its address.
  EntityIdCounter m_idCounter{1};
};

}  // namespace fyrne::detail
