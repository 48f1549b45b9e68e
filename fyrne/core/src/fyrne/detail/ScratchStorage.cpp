#include "fyrne/detail/ScratchStorage.h"

#include "fyrne/Assert.h"

namespace fyrne::detail {

bool ScratchStorage::restoreEntity(EntityId entity, EntityId parent) {
  FYRNE_ASSERT(!m_entities.contains(entity));
  createWithId(entity, parent, false);
  return true;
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
