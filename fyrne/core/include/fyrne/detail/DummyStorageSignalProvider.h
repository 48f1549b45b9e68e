#pragma once

#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// Stands where the main storage has its signal tables, in storages that publish nothing:
// every publishing operation does nothing.
class DummyStorageSignalProvider {
protected:
  static constexpr bool kPublishes = false;

  void emitAssigned(EntityId, EntityId, TypeId) {}
  void emitUpdated(EntityId, EntityId, TypeId) {}
  void emitFieldUpdated(EntityId, EntityId, TypeId, FieldId) {}
  void emitRemoved(EntityId, EntityId, TypeId) {}
  void emitEntityAdded(EntityId, EntityId) {}
  void emitEntityRemoved(EntityId, EntityId) {}
  void emitReparented(EntityId, TypeId, EntityId, EntityId) {}
  void emitCleared() {}
  void emitRemovedForEveryEntityKey() {}
  void emitStorageDestroyed() {}
};

}  // namespace fyrne::detail
