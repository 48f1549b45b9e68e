#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// The direction of a sorted list.
enum class ListSortOrder : std::uint32_t {
  kDesc = 0,
  kAsc = 1,
};

// Registers "ListSortOrder" with its value names and display texts.
void registerListSortOrder(fyrne::TypeDb& db);

}  // namespace qeth::app
