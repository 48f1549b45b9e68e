/*
 * Registers the two counters of a product list filter run. They are plain numbers that nothing
 * here keeps consistent, so whoever runs the filter has to set both together.
 */
#include "app/model/ProductListFilterState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductListFilterState(fyrne::TypeDb& db) {
  db.registerModel<ProductListFilterState>("ProductListFilterState",
                                           [](fyrne::TypeBuilder<ProductListFilterState>& t) {
                                             t.bindField<&ProductListFilterState::totalItemCount>("totalItemCount");
                                             t.bindField<&ProductListFilterState::filteredItemCount>(
                                                 "filteredItemCount");
                                           });
}

}  // namespace qeth::app::model
