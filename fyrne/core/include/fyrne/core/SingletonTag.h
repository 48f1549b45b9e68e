#pragma once

#include <compare>
#include <cstdint>

namespace fyrne::core {

// The key of SingletonTag: a value with no content, so every tag yields the same key.
struct SingletonKey {
  friend constexpr bool operator==(SingletonKey, SingletonKey) noexcept = default;
  friend constexpr std::strong_ordering operator<=>(SingletonKey, SingletonKey) noexcept = default;
  // Every key hashes alike.
  constexpr std::uint64_t hash() const noexcept { return 1729; }
};

// Marks the application's data root: the one root-level entity that carries the
// application's singleton components (settings, application state). The key is the type's
// index field, so a parent refuses a second tagged child.
struct SingletonTag {
  SingletonKey singletonIndexKey;
};

}  // namespace fyrne::core
