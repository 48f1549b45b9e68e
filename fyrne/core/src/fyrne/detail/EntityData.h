#pragma once

#include <boost/container/small_vector.hpp>

#include <algorithm>

#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// The record of one entity: its parent and its components, at most one per type, sorted by
// ascending TypeId (compared as unsigned numbers). Lists are short and searched linearly; the
// first two live inside the record, so most entities need no allocation of their own and a
// lookup no further memory access.
struct EntityData {
  using Components = boost::container::small_vector<ComponentData<>, 2>;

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
    return std::find_if(components.cbegin(), components.cend(),
                        [typeId](const ComponentData<>& data) { return data.type().id == typeId; });
  }
  Components::iterator find(TypeId typeId) {
    return std::find_if(components.begin(), components.end(),
                        [typeId](const ComponentData<>& data) { return data.type().id == typeId; });
  }

  // Inserts at the sorted place; the type must not be present yet.
  void add(const ComponentData<>& value) {
    FYRNE_ASSERT(!has(value.type().id));
    auto position = std::lower_bound(components.begin(), components.end(), value.type().id,
                                     [](const ComponentData<>& data, TypeId id) { return data.type().id < id; });
    components.insert(position, value);
  }

  // Removes the component of the type, keeping the order of the others.
  void erase(TypeId typeId) {
    if (auto it = find(typeId); it != components.end()) {
      components.erase(it);
    }
  }
};

}  // namespace fyrne::detail
