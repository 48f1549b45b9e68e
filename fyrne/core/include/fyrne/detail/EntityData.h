#pragma once

#include <boost/container/small_vector.hpp>

#include <algorithm>

#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// The record of one entity: its parent and its components, at most one per type, sorted by
// ascending TypeId (compared as unsigned numbers). Lists are short and searched linearly; the
// first four live inside the record, so most entities need no allocation of their own. Each
// component is kept with its type id, so a lookup compares ids in the list instead of reaching
// into every component's value for its type.
struct EntityData {
  struct Slot {
    ComponentData<> component;
    TypeId type;
  };
  using Components = boost::container::small_vector<Slot, 4>;

  Components components;
  EntityId parent{0};

  EntityData() = default;
  EntityData(const EntityData&) = default;
  EntityData& operator=(const EntityData&) = default;
  // Moving takes the heap list or moves the inline components one by one, neither of which
  // throws; saying so lets the entity table grow by moving its records instead of copying them.
  EntityData(EntityData&&) noexcept = default;
  EntityData& operator=(EntityData&&) noexcept = default;
  ~EntityData() = default;

  // Iteration in ascending TypeId.
  Components::const_iterator cbegin() const noexcept { return components.cbegin(); }
  Components::const_iterator cend() const noexcept { return components.cend(); }

  bool has(TypeId typeId) const { return find(typeId) != components.cend(); }

  Components::const_iterator find(TypeId typeId) const {
    return std::find_if(components.cbegin(), components.cend(), [typeId](const Slot& slot) { return slot.type == typeId; });
  }
  Components::iterator find(TypeId typeId) {
    return std::find_if(components.begin(), components.end(), [typeId](const Slot& slot) { return slot.type == typeId; });
  }

  // Inserts at the sorted place; the type must not be present yet.
  void add(const ComponentData<>& value) {
    const TypeId typeId = value.type().id;
    FYRNE_ASSERT(!has(typeId));
    auto position = std::lower_bound(components.begin(), components.end(), typeId,
                                     [](const Slot& slot, TypeId id) { return slot.type < id; });
    components.insert(position, Slot{value, typeId});
  }

  // Removes the component of the type, keeping the order of the others.
  void erase(TypeId typeId) {
    if (auto it = find(typeId); it != components.end()) {
      components.erase(it);
    }
  }
};

}  // namespace fyrne::detail
