#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// The outcome of the last asset filter run on the asset list's entity; never saved.
struct AssetListFilterState {
  // Assets in the list.
  int totalItemCount = 0;
  // Assets the run included; at most 1000.
  int filteredItemCount = 0;
  // The run stopped including assets at 1000.
  bool isTruncated = false;
};

// Registers "AssetListFilterState".
void registerAssetListFilterState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
