#pragma once

#include <array>
#include <cstddef>
#include <iterator>

namespace fyrne::detail {

// Where entities made one after another under one parent found the parent's tables last:
// positions in the storage's dense tables of child sets and index keys. Positions stay while
// keys are only added, so siblings find their tables without hashing; a position that no longer
// holds the key (an erasure moved the last element there, or the table shrank) costs one
// comparison and falls back to the lookup.
struct SiblingTableHints {
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Places in an entity's component list with hints of their own; siblings mostly hold the same
  // types in the same order.
  static constexpr std::size_t kPlaces = 4;

  std::size_t children = kNone;
  std::array<std::size_t, kPlaces> typedSets{kNone, kNone, kNone, kNone};
  std::array<std::size_t, kPlaces> indexKeys{kNone, kNone, kNone, kNone};

  // The hint of the component at `place` in the list; null past the places kept.
  std::size_t* typedSetAt(std::size_t place) { return place < kPlaces ? &typedSets[place] : nullptr; }
  std::size_t* indexKeysAt(std::size_t place) { return place < kPlaces ? &indexKeys[place] : nullptr; }
};

// The value under the key, made where there is none, as try_emplace gives it; `hint` (may be
// null) is the position where the key was found last and takes the position found now.
template <typename Map, typename Key>
auto& hintedEntry(Map& map, const Key& key, std::size_t* hint) {
  if (hint != nullptr && *hint < map.size()) {
    if (auto it = std::next(map.begin(), static_cast<std::ptrdiff_t>(*hint)); it->first == key) {
      return it->second;
    }
  }
  const auto it = map.try_emplace(key).first;
  if (hint != nullptr) {
    *hint = static_cast<std::size_t>(std::distance(map.begin(), it));
  }
  return it->second;
}

}  // namespace fyrne::detail
