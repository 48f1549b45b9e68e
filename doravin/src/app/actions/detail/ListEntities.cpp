#include "app/actions/detail/ListEntities.h"

#include "common/model/SortPosition.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions::detail {

std::vector<fyrne::EntityId> childrenWith(const fyrne::Storage& storage, fyrne::EntityId parent, fyrne::TypeId type) {
  const auto children = storage.view(parent, type, fyrne::detail::ViewFlavour<1>{});
  std::vector<fyrne::EntityId> ids;
  ids.reserve(children->size());
  for (auto it = children->begin(); it->current() != nullptr; it->advance()) {
    ids.push_back(*it->current());
  }
  return ids;
}

void writeSortPosition(fyrne::Storage& storage, fyrne::EntityId entity, int index) {
  const auto current = storage.get<common::model::SortPosition>(entity);
  if (!current || current->value() == nullptr || current->value()->index != index) {
    (void)storage.assignOrUpdate(entity, common::model::SortPosition{index});
  }
}

}  // namespace qeth::app::actions::detail
