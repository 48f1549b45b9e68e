/*
 * Describes the asset list's view settings to the type database, together with the record for a
 * single table column.
 */
#include "app/model/AssetListViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAssetListViewState(fyrne::TypeDb& db) {
  db.registerModel<AssetListViewState>("AssetListViewState", [](fyrne::TypeBuilder<AssetListViewState>& t) {
    // Registered from inside the outer callback, through the same database, and ahead of
    // `columns`, the field that holds an array of this record.
    t.db().registerModel<AssetListColumn>("AssetListColumn", [](fyrne::TypeBuilder<AssetListColumn>& c) {
      c.bindField<&AssetListColumn::fieldName>("fieldName");
      c.bindField<&AssetListColumn::show>("show");
      c.bindField<&AssetListColumn::isAvailable>("isAvailable");
    });
    t.bindField<&AssetListViewState::sortBy>("sortBy");
    t.bindField<&AssetListViewState::sortOrder>("sortOrder");
    t.bindField<&AssetListViewState::textFilter>("textFilter");
    t.bindField<&AssetListViewState::columns>("columns");
    t.bindField<&AssetListViewState::columnWidths>("columnWidths");
  });
}

}  // namespace qeth::app::model
