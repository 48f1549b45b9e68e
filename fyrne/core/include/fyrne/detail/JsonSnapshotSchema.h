#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/DenseMap.h"
#include "fyrne/Identifiers.h"
#include "fyrne/TypeSet.h"

namespace fyrne::detail {

// The shape of a storage snapshot: which kinds of entities (archetypes) exist, which component
// types each carries under which JSON keys, and where children go. Built by its users before a
// snapshot runs and only read while it runs.
//
// Every name and key is a view: the texts must outlive the schema (literals everywhere here).
struct JsonSnapshotSchema {
  // One kind of entity.
  struct EntitySchema {
    std::string_view name;
    // Component types an entity of this kind must have.
    TypeSet requiredTypes;
    // Further component types it may have.
    TypeSet optionalTypes;
    // Every component type is accepted and written. Such entities are written in both forms but
    // read only from the annotated form, where each component names its type.
    bool allowAll = false;
    // The archetype of the children; without one, children are neither written nor read.
    std::optional<std::string_view> childArchetype;
    // The key of the children list in the plain form; "entities" when unset. The annotated form
    // always uses "entities".
    std::optional<std::string_view> childrenKey;
    // The JSON key of each declared component type.
    DenseMap<TypeId, std::string_view> componentKeys;

    // Declares a required component under `key` (the type's name when empty). The type must be
    // registered and serializable (asserted).
    EntitySchema& requireComponent(TypeId type, std::string_view key = {});
    // Declares an optional component, as requireComponent.
    EntitySchema& allowComponent(TypeId type, std::string_view key = {});
    // The JSON key of a component type: the declared key, else the type's name.
    std::string_view componentKey(TypeId type) const;
    // Whether the type is declared (required or optional).
    bool declares(TypeId type) const { return requiredTypes.has(type) || optionalTypes.has(type); }
  };

  std::string_view name;   // descriptive only ("Universal Snapshot")
  std::string_view title;  // descriptive only
  // A copy of the archetype the snapshot's top-level entities have.
  std::optional<EntitySchema> rootArchetype;
  // Archetypes by name. Each lives at a stable address, so references returned by addArchetype
  // stay valid while more are added.
  DenseMap<std::string_view, std::unique_ptr<EntitySchema>> archetypes;

  // A fresh archetype of that name, replacing one of the same name; references to the replaced
  // one dangle afterwards.
  EntitySchema& addArchetype(std::string_view archetypeName);
  // Copies the archetype into rootArchetype; later changes of the original are not seen.
  void setRootArchetype(const EntitySchema& archetype);
  // The archetype of that name, or null.
  EntitySchema* findArchetype(std::string_view archetypeName);
  const EntitySchema* findArchetype(std::string_view archetypeName) const;
};

}  // namespace fyrne::detail
