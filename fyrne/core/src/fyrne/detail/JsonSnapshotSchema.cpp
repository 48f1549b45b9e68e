/*
 * Builds and queries the archetypes of a JSON snapshot: the component types each one requires or
 * allows, and the key each component goes by. requireComponent and allowComponent differ only in
 * the type set they pass to declare, and both return the archetype so that calls can be chained.
 */
#include "fyrne/detail/JsonSnapshotSchema.h"

#include "fyrne/Assert.h"
#include "fyrne/TypeDb.h"

namespace fyrne::detail {
namespace {

void declare(JsonSnapshotSchema::EntitySchema& archetype, TypeSet& types, TypeId typeId, std::string_view key) {
  auto typeInfo = [](TypeId id) -> const TypeInfo& { return TypeDb::instance().getType(id); };
  FYRNE_ASSERT(typeInfo(typeId).isValid() && typeInfo(typeId).isSerializable());
  // Declaring a type again leaves the set as it is but replaces the key below, so the last key
  // wins.
  if (!types.has(typeId)) {
    types.add(typeId);
  }
  archetype.componentKeys.insert_or_assign(typeId, key.empty() ? typeInfo(typeId).name : key);
}

}  // namespace

JsonSnapshotSchema::EntitySchema& JsonSnapshotSchema::EntitySchema::requireComponent(TypeId type,
                                                                                     std::string_view key) {
  declare(*this, requiredTypes, type, key);
  return *this;
}

JsonSnapshotSchema::EntitySchema& JsonSnapshotSchema::EntitySchema::allowComponent(TypeId type,
                                                                                   std::string_view key) {
  declare(*this, optionalTypes, type, key);
  return *this;
}

// Answers for undeclared types too, with the type's name, so a result does not show that the
// archetype takes the type.
std::string_view JsonSnapshotSchema::EntitySchema::componentKey(TypeId type) const {
  auto it = componentKeys.find(type);
  return it != componentKeys.end() ? it->second : TypeDb::instance().getType(type).name;
}

JsonSnapshotSchema::EntitySchema& JsonSnapshotSchema::addArchetype(std::string_view archetypeName) {
  auto archetype = std::make_unique<EntitySchema>();
  archetype->name = archetypeName;
  EntitySchema& result = *archetype;
  // The map takes over the heap object itself, so `result` stays valid after the move. A name
  // added again replaces the earlier archetype; references to that one must no longer be used.
  archetypes.insert_or_assign(archetypeName, std::move(archetype));
  return result;
}

void JsonSnapshotSchema::setRootArchetype(const EntitySchema& archetype) {
  if (rootArchetype) {
    *rootArchetype = archetype;
  } else {
    rootArchetype.emplace(archetype);
  }
}

JsonSnapshotSchema::EntitySchema* JsonSnapshotSchema::findArchetype(std::string_view archetypeName) {
  auto it = archetypes.find(archetypeName);
  return it != archetypes.end() ? it->second.get() : nullptr;
}

const JsonSnapshotSchema::EntitySchema* JsonSnapshotSchema::findArchetype(std::string_view archetypeName) const {
  // The other overload only looks up, so the cast lets both share it; the return type makes the
  // result const again.
  return const_cast<JsonSnapshotSchema*>(this)->findArchetype(archetypeName);
}

}  // namespace fyrne::detail
