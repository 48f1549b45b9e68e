#pragma once

#include <cstdint>

#include "fyrne/Hash.h"
#include "fyrne/Identifiers.h"

namespace fyrne::detail {

// A key of the storage's tables: an entity (or a parent; 0 = the root level) and a component
// type (0 = every type).
struct EntityTypeKey {
  EntityId id{0};
  TypeId type{0};

  friend bool operator==(const EntityTypeKey&, const EntityTypeKey&) = default;
};

// The exclusive or of the 64-bit FNV-1a hashes of the two halves.
struct EntityTypeKeyHash {
  std::uint64_t operator()(const EntityTypeKey& key) const noexcept {
    return fnv1a64Value(key.id) ^ fnv1a64Value(key.type);
  }
};

}  // namespace fyrne::detail
