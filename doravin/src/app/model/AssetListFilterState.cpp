/*
 * Binds the two counts and the truncation flag of a filter run under their member names, without
 * options, so none of them is read-only or transient.
 */
#include "app/model/AssetListFilterState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAssetListFilterState(fyrne::TypeDb& db) {
  db.registerModel<AssetListFilterState>("AssetListFilterState", [](fyrne::TypeBuilder<AssetListFilterState>& t) {
    t.bindField<&AssetListFilterState::totalItemCount>("totalItemCount");
    t.bindField<&AssetListFilterState::filteredItemCount>("filteredItemCount");
    t.bindField<&AssetListFilterState::isTruncated>("isTruncated");
  });
}

}  // namespace qeth::app::model
