/*
 * Registers the two sort directions with their names and display texts. Descending has the value
 * 0, so a zero-initialised order sorts downwards.
 */
#include "app/model/ListSortOrder.h"

#include "fyrne/TypeDb.h"

namespace qeth::app {

void registerListSortOrder(fyrne::TypeDb& db) {
  using enum ListSortOrder;
  db.registerEnum<ListSortOrder>("ListSortOrder", {{kDesc, "kDesc"}, {kAsc, "kAsc"}},
                                 [](fyrne::TypeBuilder<ListSortOrder>& t) {
                                   t.valueLabel(kDesc, "Descending");
                                   t.valueLabel(kAsc, "Ascending");
                                 });
}

}  // namespace qeth::app
