#pragma once

#include <cstdint>

#include "fyrne/fwd.h"

namespace qeth::app {

// What extracting a product does with a file that already exists at its place.
enum class ExistingFilesPolicy : std::uint32_t {
  kStop = 0,
  kOverwrite = 1,
  kSkip = 2,
};

// Registers "ExistingFilesPolicy" with its value names and display texts.
void registerExistingFilesPolicy(fyrne::TypeDb& db);

}  // namespace qeth::app
