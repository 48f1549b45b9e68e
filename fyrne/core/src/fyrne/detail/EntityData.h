#pragma once

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstddef>

#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// The record of one entity: its parent and its components, at most one per type, sorted by
// ascending TypeId (compared as unsigned numbers). Lists are short and searched linearly; the
// first two components live inside the record, so small entities need no allocation of their
// own. The type ids are kept beside the components, in the same order: a lookup compares ids
// held in the record instead of reaching into every component's value for its type.
struct EntityData {
  using Components = boost::container::small_vector<ComponentData<>, 2>;
  using TypeIds = boost::container::small_vector<TypeId, 6>;

  Components components;
  TypeIds typeIds;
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

  Components::const_iterator find(TypeId typeId) const { return components.cbegin() + indexOf(typeId); }
  Components::iterator find(TypeId typeId) { return components.begin() + indexOf(typeId); }

  // Inserts at the sorted place; the type must not be present yet.
  void add(const ComponentData<>& value) {
    const TypeId typeId = value.type().id;
    FYRNE_ASSERT(!has(typeId));
    const auto position = std::lower_bound(typeIds.begin(), typeIds.end(), typeId);
    const auto index = position - typeIds.begin();
    typeIds.insert(position, typeId);
    components.insert(components.begin() + index, value);
  }

  // Removes the component of the type, keeping the order of the others.
  void erase(TypeId typeId) {
    const auto index = indexOf(typeId);
    if (index != static_cast<std::ptrdiff_t>(typeIds.size())) {
      typeIds.erase(typeIds.begin() + index);
      components.erase(components.begin() + index);
    }
  }

private:
  // The position of the type in both lists; their size when absent.
  std::ptrdiff_t indexOf(TypeId typeId) const {
    return std::find(typeIds.cbegin(), typeIds.cend(), typeId) - typeIds.cbegin();
  }
};

}  // namespace fyrne::detail
