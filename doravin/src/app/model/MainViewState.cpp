/*
 * Registers the main window's view state along with the enum it uses.
 */
#include "app/model/MainViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerMainViewState(fyrne::TypeDb& db) {
  db.registerModel<MainViewState>("MainViewState", [](fyrne::TypeBuilder<MainViewState>& t) {
    // This comes before the binding of `currentView`, which has this enum type. No display texts
    // are given.
    t.db().registerEnum<SubView>("SubView", {{SubView::kProducts, "kProducts"}, {SubView::kAssets, "kAssets"}});
    t.bindField<&MainViewState::currentView>("currentView");
    t.bindField<&MainViewState::showSettings>("showSettings");
    t.bindField<&MainViewState::showTasks>("showTasks");
  });
}

}  // namespace qeth::app::model
