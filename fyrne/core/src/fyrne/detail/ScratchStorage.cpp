#include "fyrne/detail/ScratchStorage.h"

#include "fyrne/Assert.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeInfo.h"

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
  const TypeInfo& type = data.type();
  if (type.id == TypeId{0}) {
    return false;
  }
  // A key without a present value indexes nothing a sibling could hold.
  const FieldInfo* indexField = type.indexField;
  if (type.indexMode == 1 && indexField != nullptr && indexField->functions != nullptr &&
      indexField->functions->getter != nullptr) {
    const Any key = indexField->functions->getter(*data.data());
    auto map = m_indexKeys.find(EntityTypeKey{findEntity(entity)->parent, type.id});
    if (key.hasValue() && map != m_indexKeys.end()) {
      if (auto holder = map->second.find(key); holder != map->second.end() && holder->second != entity) {
        return false;
      }
    }
  }
  putComponent(entity, data, false);
  return true;
}

}  // namespace fyrne::detail
