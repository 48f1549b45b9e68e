#pragma once

#include <algorithm>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// The record of one entity: its parent and its components, at most one per type, sorted by
// ascending TypeId (compared as unsigned numbers). Lists are short and searched linearly.
struct EntityData {
  std::vector<ComponentData<>> components;
  EntityId parent{0};

  // Iteration in ascending TypeId.
  std::vector<ComponentData<>>::const_iterator cbegin() const noexcept { return components.cbegin(); }
  std::vector<ComponentData<>>::const_iterator cend() const noexcept { return components.cend(); }

  bool has(TypeId typeId) const { return find(typeId) != components.cend(); }

  std::vector<ComponentData<>>::const_iterator find(TypeId typeId) const {
    return std::find_if(components.cbegin(), components.cend(),
                        [typeId](const ComponentData<>& data) { return data.type().id == typeId; });
  }
  std::vector<ComponentData<>>::iterator find(TypeId typeId) {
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
