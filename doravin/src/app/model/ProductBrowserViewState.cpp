/*
 * Registers the product browser's view state, which consists of one partner id. A
 * default-constructed record holds 0 and therefore selects the user's own products, not a
 * partner's catalog.
 */
#include "app/model/ProductBrowserViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductBrowserViewState(fyrne::TypeDb& db) {
  db.registerModel<ProductBrowserViewState>("ProductBrowserViewState",
                                            [](fyrne::TypeBuilder<ProductBrowserViewState>& t) {
                                              t.bindField<&ProductBrowserViewState::selectedPartnerId>(
                                                  "selectedPartnerId");
                                            });
}

}  // namespace qeth::app::model
