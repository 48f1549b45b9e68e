/*
 * Reads and writes the list data that sorting and tagging work on: child ids, text copies for sort
 * keys, tags and sort positions. Both bulk writers hand the whole batch to a staging storage when
 * the action has one, and otherwise write entity by entity.
 */
#include "app/actions/detail/ListEntities.h"

#include <algorithm>
#include <cstring>

#include "common/model/SortPosition.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/StagingStorage.h"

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

// Appends to the last block and returns a view into it. Growing the block vector moves only the
// owning pointers, so earlier views keep pointing at their text.
std::string_view TextArena::copy(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  // With both counters at 0, the first text opens the first block. The tail of a full block stays
  // unused, and a text of 70000 bytes gets a block of exactly that size, above the usual 65536.
  if (m_used + text.size() > m_capacity) {
    m_capacity = std::max(kBlockSize, text.size());
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
    m_used = 0;
  }
  char* at = m_blocks.back().get() + m_used;
  std::memcpy(at, text.data(), text.size());
  m_used += text.size();
  return {at, text.size()};
}

void writeTags(fyrne::Storage& storage, const fyrne::ComponentData<>& tag,
               std::span<const std::pair<fyrne::EntityId, bool>> changes) {
  if (auto* staging = dynamic_cast<fyrne::detail::StagingStorage*>(&storage)) {
    staging->assignOrRemoveEach(tag, changes);
    return;
  }
  const fyrne::TypeId type = tag.type().id;
  // Results are dropped, so one failed entity does not keep the rest from being written.
  for (const auto& [entity, gains] : changes) {
    if (gains) {
      (void)storage.assignOrUpdate(entity, tag);
    } else {
      (void)storage.remove(entity, type);
    }
  }
}

int sortPositionOf(const fyrne::ComponentData<>* component) {
  const common::model::SortPosition* position = valueOf<common::model::SortPosition>(component);
  // The -1 can't be a valid place, so sortAndPlace sorts the list as soon as one entity lacks a
  // position.
  return position != nullptr ? position->index : -1;
}

int readSortPosition(const fyrne::Storage& storage, fyrne::EntityId entity) {
  const auto position = storage.get<common::model::SortPosition>(entity);
  return position && position->value() != nullptr ? position->value()->index : -1;
}

void writeSortPositions(fyrne::Storage& storage, std::span<const std::pair<fyrne::EntityId, int>> positions) {
  std::vector<std::pair<fyrne::EntityId, fyrne::ComponentData<>>> writes;
  writes.reserve(positions.size());
  for (const auto& [entity, index] : positions) {
    writes.emplace_back(entity, fyrne::ComponentData<>(common::model::SortPosition{index}));
  }
  if (auto* staging = dynamic_cast<fyrne::detail::StagingStorage*>(&storage)) {
    staging->assignEach(writes);
    return;
  }
  for (const auto& [entity, component] : writes) {
    (void)storage.assignOrUpdate(entity, component);
  }
}

}  // namespace qeth::app::actions::detail
