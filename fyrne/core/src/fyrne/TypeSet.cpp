/*
 * Holds type ids in a sorted vector, an order that the constructors set up, add keeps and hasAll
 * relies on to compare two sets in one pass.
 */
#include "fyrne/TypeSet.h"

#include <algorithm>

#include "fyrne/Assert.h"
#include "fyrne/TypeInfo.h"

namespace fyrne {

TypeSet::TypeSet(std::initializer_list<TypeId> ids) : TypeSet(std::vector<TypeId>(ids)) {}

TypeSet::TypeSet(std::vector<TypeId> ids) : types(std::move(ids)) {
  std::ranges::sort(types);
}

TypeSet::TypeSet(std::initializer_list<std::reference_wrapper<const TypeInfo>> records) {
  types.reserve(records.size());
  for (const TypeInfo& type : records) {
    FYRNE_ASSERT(type);
    types.push_back(type.id);
  }
  std::ranges::sort(types);
}

void TypeSet::add(TypeId id) {
  if (id == kInvalidTypeId) {
    FYRNE_ASSERT(false);  // TypeId 0 names no type
  }
  // Inserting at the lower bound keeps the order without sorting again. An id already present is
  // inserted once more.
  types.insert(std::ranges::lower_bound(types, id), id);
}

void TypeSet::add(const TypeSet& other) {
  for (TypeId id : other.types) {
    // Skips ids already held, so adding a set to itself inserts nothing and leaves the loop's
    // iterators valid.
    if (!has(id)) {
      add(id);
    }
  }
}

bool TypeSet::has(TypeId id) const noexcept {
  return std::ranges::find(types, id) != types.end();
}

bool TypeSet::hasAll(const TypeSet& other) const {
  FYRNE_ASSERT(std::ranges::is_sorted(other.types));
  auto i = types.begin();
  for (auto j = other.types.begin(); j != other.types.end();) {
    // Past this point no equal id can follow. For {2, 5, 9} against {5, 7}, 5 matches, then 9 > 7
    // ends the search.
    if (i == types.end() || *i > *j) {
      return false;
    }
    if (*i < *j) {
      ++i;
    } else {
      ++i;
      ++j;
    }
  }
  return true;
}

}  // namespace fyrne
