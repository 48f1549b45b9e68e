#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne {

// A set of type ids kept in ascending order of their unsigned values. Duplicates are
// possible: `add(TypeId)` does not look for an equal element.
struct TypeSet {
  std::vector<TypeId> types;

  TypeSet() = default;
  TypeSet(std::initializer_list<TypeId> ids);
  explicit TypeSet(std::vector<TypeId> ids);
  // The ids of registered type records; a record that is not registered is an assertion.
  TypeSet(std::initializer_list<std::reference_wrapper<const TypeInfo>> records);

  // Inserts at the lower-bound position; an id already present is stored again.
  void add(TypeId id);
  // Adds each id of `other` that is not present yet, in order.
  void add(const TypeSet& other);
  bool has(TypeId id) const noexcept;
  // Whether every id of `other` (which must be sorted) is an element: one merge walk.
  bool hasAll(const TypeSet& other) const;

  friend bool operator==(const TypeSet&, const TypeSet&) = default;
};

}  // namespace fyrne
