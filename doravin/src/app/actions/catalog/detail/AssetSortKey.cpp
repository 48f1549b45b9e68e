#include "app/actions/catalog/detail/AssetSortKey.h"

#include <utility>

#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"

namespace qeth::app::actions::detail {
namespace {

// -1, 0 or 1 as a sorts before, with or after b, ascending, before the entity id.
int compareKeys(const AssetSortKey& a, const AssetSortKey& b) {
  const bool aHas = !a.value.empty();
  const bool bHas = !b.value.empty();
  if (aHas != bHas) {
    return aHas ? 1 : -1;
  }
  if (aHas) {
    if (a.value.less(b.value)) {
      return -1;
    }
    if (b.value.less(a.value)) {
      return 1;
    }
  }
  const int byName = a.fileName.compare(b.fileName);
  return byName < 0 ? -1 : (byName > 0 ? 1 : 0);
}

}  // namespace

AssetSortKey AssetSortKey::of(fyrne::Any value, std::string fileName, fyrne::EntityId entity) {
  AssetSortKey key;
  const fyrne::TypeFunctions* functions = value.empty() ? nullptr : value.type().functions;
  if (functions != nullptr && functions->less != nullptr && value.hasValue() && value.equals(value)) {
    key.value = std::move(value);
  }
  key.fileName = std::move(fileName);
  key.entity = entity;
  return key;
}

bool AssetOrder::operator()(const AssetSortKey& a, const AssetSortKey& b) const {
  if (const int order = compareKeys(a, b); order != 0) {
    return m_ascending ? order < 0 : order > 0;
  }
  return a.entity < b.entity;
}

}  // namespace qeth::app::actions::detail
