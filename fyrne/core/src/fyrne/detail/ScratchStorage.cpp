#include "fyrne/detail/ScratchStorage.h"

#include "fyrne/Assert.h"

namespace fyrne::detail {

bool ScratchStorage::restoreEntity(EntityId entity, EntityId parent) {
  FYRNE_ASSERT(!m_entities.contains(entity));
  createWithId(entity, parent, false);
  return true;
}

EntityId ScratchStorage::createChild(EntityId parent) {
  FYRNE_ASSERT(parent == EntityId{0} || m_entities.contains(parent));
  const EntityId entity{m_idCounter.fetch_add(1)};
  createWithId(entity, parent, false);
  return entity;
}

bool ScratchStorage::restoreComponent(EntityId entity, const ComponentData<>& data) {
  FYRNE_ASSERT(m_entities.contains(entity));
  if (data.type().id == TypeId{0}) {
    return false;
  }
  putComponent(entity, data, false);
  return true;
}

}  // namespace fyrne::detail
