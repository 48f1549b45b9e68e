#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// Whose catalog the product browser shows; a component of the data root saved with the user
// data.
struct ProductBrowserViewState {
  // 0: the user's own products; otherwise the id of the partner whose catalog is shown.
  long long selectedPartnerId = 0;
};

// Registers "ProductBrowserViewState".
void registerProductBrowserViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
