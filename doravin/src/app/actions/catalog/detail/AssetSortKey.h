#pragma once

#include <string>

#include "fyrne/Any.h"
#include "fyrne/Identifiers.h"

namespace qeth::app::actions::detail {

// What the asset list sort compares of one asset, read once before sorting.
struct AssetSortKey {
  // The sort column's value; empty when the asset has no usable one (no component, an absent
  // optional, a value not equal to itself such as NaN, or a type without an order).
  fyrne::Any value;
  std::string fileName;
  fyrne::EntityId entity{};

  // The key of the asset `entity` whose column read gave `value` (empty when it could not be
  // read); a value that cannot be ordered is dropped.
  static AssetSortKey of(fyrne::Any value, std::string fileName, fyrne::EntityId entity);
};

// The asset list order, a strict weak order: assets without a value first, then by value
// under the type's order; ties (and assets without values among themselves) by file name
// bytes. Descending (every order but kAsc) reverses these steps. Last, and in either
// direction, by ascending entity id, so no two assets are equivalent.
class AssetOrder {
public:
  explicit AssetOrder(bool ascending) : m_ascending(ascending) {}

  bool operator()(const AssetSortKey& a, const AssetSortKey& b) const;

private:
  bool m_ascending;
};

}  // namespace qeth::app::actions::detail
