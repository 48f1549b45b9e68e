#pragma once

#include <string>

#include "app/model/ListSortOrder.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// One column of the asset table.
struct AssetListColumn {
  // Full name of the field the column shows; also the column's key in the width table.
  std::string fieldName;
  // The user wants the column shown.
  bool show = false;
  // At least one asset of the current list can fill the column.
  bool isAvailable = false;
};

// How the asset list of the asset browser looks; a component of the data root saved with the
// user data.
struct AssetListViewState {
  // Full name of the sort field; a text naming no field sorts by the asset's file name.
  std::string sortBy;
  ListSortOrder sortOrder = ListSortOrder::kAsc;
  // The search text of the asset list.
  std::string textFilter;
  // The table's columns in display order; empty until the first asset sync.
  fyrne::Array<AssetListColumn> columns;
  // Column widths in points by field name, only for columns the user resized.
  fyrne::Dictionary<float> columnWidths;
};

// Registers "AssetListViewState" with its nested record "AssetListColumn".
void registerAssetListViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
