#pragma once

#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/TypeInfo.h"
namespace fyrne {
class Storage;
}  // namespace fyrne

namespace qeth::app::actions::detail {

// The children of `parent` that carry the component type `type`, in the storage's view order.
std::vector<fyrne::EntityId> childrenWith(const fyrne::Storage& storage, fyrne::EntityId parent, fyrne::TypeId type);

template <typename T>
std::vector<fyrne::EntityId> childrenWith(const fyrne::Storage& storage, fyrne::EntityId parent) {
  return childrenWith(storage, parent, fyrne::typeInfo<T>().id);
}

// Gives the entity the SortPosition index `index`, writing only where its index differs or it
// has none. A failed write is left for the next sort.
void writeSortPosition(fyrne::Storage& storage, fyrne::EntityId entity, int index);

// Gives the entities of `sorted` (items naming theirs in `entity`) the indexes 0, 1, 2, ...
template <typename Sorted>
void writeSortPositions(fyrne::Storage& storage, const Sorted& sorted) {
  int index = 0;
  for (const auto& item : sorted) {
    writeSortPosition(storage, item.entity, index++);
  }
}

}  // namespace qeth::app::actions::detail
