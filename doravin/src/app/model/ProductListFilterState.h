#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// The outcome of the last product list filter run on the catalog's entity; never saved.
struct ProductListFilterState {
  // Product variants in the list.
  int totalItemCount = 0;
  // Product variants that passed the filter.
  int filteredItemCount = 0;
};

// Registers "ProductListFilterState".
void registerProductListFilterState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
