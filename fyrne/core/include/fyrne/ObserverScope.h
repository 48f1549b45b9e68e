#pragma once

#include <cstdint>

namespace fyrne {

// Which entities of the tree an observer watches, relative to the entity it observes.
// Registered as "ObserverScope"; the values are stored and exchanged with scripts.
enum class ObserverScope : std::uint32_t {
  kSelf = 0,
  kSelfAndChildren = 1,
  kChildren = 2,
};

}  // namespace fyrne
