#pragma once

#include <string>

#include "app/model/ListSortOrder.h"
#include "fyrne/fwd.h"

namespace qeth::app {

// Which products a product list keeps, by their download state.
enum class AvailabilityFilter : int {
  kAll = 0,
  kInstalled = 1,
  kAvailable = 2,
  kUpdateAvailable = 3,
  kUnavailable = 4,
};

// Cards in a wrapping grid, or one row per product.
enum class ProductListLayout : int {
  kGrid = 0,
  kList = 1,
};

// The sort key of a product list.
enum class ProductListSortBy : int {
  kName = 0,
  kReleaseDate = 1,
  kFileSize = 2,
  kBrand = 3,
};

}  // namespace qeth::app

namespace qeth::app::model {

// How one product list is shown and narrowed down; a component of the catalog's entity (the
// data root, or a partner), saved with the user or partner data.
struct ProductListViewState {
  ProductListLayout layout = ProductListLayout::kGrid;
  ProductListSortBy sortBy = ProductListSortBy::kName;
  ListSortOrder sortOrder = ListSortOrder::kAsc;
  AvailabilityFilter availability = AvailabilityFilter::kAll;
  // The text of the list's search field.
  std::string textFilter;
};

// Registers "ProductListViewState" with its nested enums "AvailabilityFilter",
// "ProductListLayout" and "ProductListSortBy".
void registerProductListViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
