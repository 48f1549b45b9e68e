/*
 * Registers the product list's view state and the enums for its availability filter, layout and
 * sort key. The public function registers the model, and its callback registers these three enums
 * first and then binds the fields. Two of the enums have display texts and therefore helpers of
 * their own.
 */
#include "app/model/ProductListViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {
namespace {

// Names and display texts are given in two separate lists, so a new filter value needs an entry in
// both.
void registerAvailabilityFilter(fyrne::TypeDb& db) {
  using enum AvailabilityFilter;
  db.registerEnum<AvailabilityFilter>("AvailabilityFilter",
                                      {{kAll, "kAll"},
                                       {kInstalled, "kInstalled"},
                                       {kAvailable, "kAvailable"},
                                       {kUpdateAvailable, "kUpdateAvailable"},
                                       {kUnavailable, "kUnavailable"}},
                                      [](fyrne::TypeBuilder<AvailabilityFilter>& e) {
                                        e.valueLabel(kAll, "All");
                                        // The display text departs from the value's name: an
                                        // installed product is shown to the user as downloaded.
                                        e.valueLabel(kInstalled, "Downloaded");
                                        e.valueLabel(kAvailable, "Available");
                                        e.valueLabel(kUpdateAvailable, "Update available");
                                        e.valueLabel(kUnavailable, "Unavailable");
                                      });
}

// The sort key says only what to compare; the direction is the separate `sortOrder` field, so each
// key works in both directions without values of its own.
void registerProductListSortBy(fyrne::TypeDb& db) {
  using enum ProductListSortBy;
  db.registerEnum<ProductListSortBy>(
      "ProductListSortBy",
      {{kName, "kName"}, {kReleaseDate, "kReleaseDate"}, {kFileSize, "kFileSize"}, {kBrand, "kBrand"}},
      [](fyrne::TypeBuilder<ProductListSortBy>& e) {
        e.valueLabel(kName, "Name");
        e.valueLabel(kReleaseDate, "Release Date");
        e.valueLabel(kFileSize, "Size");
        e.valueLabel(kBrand, "Brand");
      });
}

}  // namespace

void registerProductListViewState(fyrne::TypeDb& db) {
  db.registerModel<ProductListViewState>("ProductListViewState", [](fyrne::TypeBuilder<ProductListViewState>& t) {
    // Enums are registered through the builder's own database, so registering the model is enough
    // to bring them along, and callers need no separate step for them.
    registerAvailabilityFilter(t.db());
    // The layouts have no display texts.
    t.db().registerEnum<ProductListLayout>(
        "ProductListLayout", {{ProductListLayout::kGrid, "kGrid"}, {ProductListLayout::kList, "kList"}});
    registerProductListSortBy(t.db());
    t.bindField<&ProductListViewState::layout>("layout");
    t.bindField<&ProductListViewState::sortBy>("sortBy");
    t.bindField<&ProductListViewState::sortOrder>("sortOrder");
    t.bindField<&ProductListViewState::availability>("availability");
    t.bindField<&ProductListViewState::textFilter>("textFilter");
  });
}

}  // namespace qeth::app::model
