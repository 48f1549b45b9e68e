#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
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

// Copies of texts in large blocks: sort keys point into them instead of holding the component
// values their texts come from, and compare texts that lie close together. A copy stays valid
// while the arena lives.
class TextArena {
public:
  std::string_view copy(std::string_view text);

private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> m_blocks;
  std::size_t m_used = 0;
  std::size_t m_capacity = 0;
};

// The T value of a component handed to a storage visitor; null when the child has no T (or
// its T is an absent optional).
template <typename T>
const T* valueOf(const fyrne::ComponentData<>* component) {
  return component != nullptr ? fyrne::Any::tryGet<T>(component->data()) : nullptr;
}

// Gives the tag component `tag` (sharing its value) to each entity listed with true and removes
// it from each listed with false, in list order; an action's staging storage stages them all in
// one step.
void writeTags(fyrne::Storage& storage, const fyrne::ComponentData<>& tag,
               std::span<const std::pair<fyrne::EntityId, bool>> changes);

// The SortPosition index of a component handed to a storage visitor; -1 without one.
int sortPositionOf(const fyrne::ComponentData<>* component);

// The entity's SortPosition index; -1 without one.
int readSortPosition(const fyrne::Storage& storage, fyrne::EntityId entity);

// Gives each listed entity the SortPosition index listed with it, in list order; a failed
// write is left for the next sort. An action's staging storage stages them all in one step.
void writeSortPositions(fyrne::Storage& storage, std::span<const std::pair<fyrne::EntityId, int>> positions);

// A sort key with the position its entity held when the key was read.
template <typename Key>
struct PlacedKey {
  Key key;
  int position = -1;
};

// Whether the keys, given in position order, are in an order `less` accepts. The keys lie
// scattered in memory: the pointer two pipeline lengths ahead is prefetched, and what its key
// points to (Key::prefetch(), where it has one) one length ahead.
template <typename Key, typename Less>
bool isInOrder(const std::vector<const PlacedKey<Key>*>& held, const Less& less) {
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (i + 2 * kAhead < held.size()) {
      __builtin_prefetch(held[i + 2 * kAhead]);
    }
    if constexpr (requires(const Key& key) { key.prefetch(); }) {
      if (i + kAhead < held.size()) {
        held[i + kAhead]->key.prefetch();
      }
    }
    if (i > 0 && less(held[i]->key, held[i - 1]->key)) {
      return false;
    }
  }
  return true;
}

// Orders the keys by `less` and gives their entities (named by each key's `entity`) the
// positions 0, 1, 2, ... in that order, writing only where a position changes. When the
// positions held already are exactly 0 to n-1 in an order `less` accepts, nothing is sorted
// or written: checking that costs one comparison per key.
template <typename Key, typename Less>
void sortAndPlace(fyrne::Storage& storage, std::vector<PlacedKey<Key>>& keys, const Less& less) {
  const auto byKey = [&less](const PlacedKey<Key>& a, const PlacedKey<Key>& b) { return less(a.key, b.key); };
  std::vector<const PlacedKey<Key>*> held(keys.size(), nullptr);
  bool placed = true;
  for (const PlacedKey<Key>& key : keys) {
    const auto at = static_cast<std::size_t>(key.position);
    if (key.position < 0 || at >= held.size() || held[at] != nullptr) {
      placed = false;
      break;
    }
    held[at] = &key;
  }
  if (placed && isInOrder(held, less)) {
    return;
  }
  std::sort(keys.begin(), keys.end(), byKey);
  std::vector<std::pair<fyrne::EntityId, int>> moved;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].position != static_cast<int>(i)) {
      moved.emplace_back(keys[i].key.entity, static_cast<int>(i));
    }
  }
  writeSortPositions(storage, moved);
}

}  // namespace qeth::app::actions::detail
