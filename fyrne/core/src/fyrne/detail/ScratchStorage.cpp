#include "fyrne/detail/ScratchStorage.h"

#include <algorithm>
#include <utility>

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

EntityId ScratchStorage::createChildWith(EntityId parent, std::span<ComponentData<>> components) {
  FYRNE_ASSERT(parent == EntityId{0} || m_entities.contains(parent));
  // The counter only grows past every id restored or created here: the id is new.
  const EntityId entity{m_idCounter.fetch_add(1)};
  auto [position, fresh] = m_entities.try_emplace(entity);
  FYRNE_ASSERT(fresh);
  EntityData& entData = position->second;
  entData.parent = parent;
  hintedEntry(m_typedSets, EntityTypeKey{parent, TypeId{0}}, &m_siblingHints.children).insert(entity);
  for (std::size_t index = 0; index < components.size(); ++index) {
    ComponentData<>& component = components[index];
    const TypeInfo& type = component.type();
    if (type.id == TypeId{0}) {
      return EntityId{0};
    }
    if (entData.has(type.id)) {
      // A second value of the type replaces the first, as restoreComponent does it.
      if (!restoreComponent(entity, component)) {
        return EntityId{0};
      }
      continue;
    }
    // The key is read and hashed once: a fresh entity holds no key yet, so any holder of the
    // key is a sibling. A key without a present value indexes nothing a sibling could hold.
    const FieldInfo* indexField = type.indexField;
    if (type.indexMode == 1) {
      FYRNE_ASSERT(indexField != nullptr && indexField->functions != nullptr &&
                   indexField->functions->getter != nullptr);
      Any key = indexField->functions->getter(*component.data());
      const bool present = key.hasValue();
      const bool added = hintedEntry(m_indexKeys, EntityTypeKey{parent, type.id}, m_siblingHints.indexKeysAt(index))
                             .try_emplace(std::move(key), entity)
                             .second;
      if (!added && present) {
        return EntityId{0};
      }
      FYRNE_ASSERT(added);
    }
    hintedEntry(m_typedSets, EntityTypeKey{parent, type.id}, m_siblingHints.typedSetAt(index)).insert(entity);
    const auto at = std::lower_bound(entData.components.begin(), entData.components.end(), type.id,
                                     [](const EntityData::Slot& slot, TypeId id) { return slot.type < id; });
    entData.components.insert(at, EntityData::Slot{std::move(component), type.id});
  }
  return entity;
}

}  // namespace fyrne::detail
