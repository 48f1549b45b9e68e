#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::model {

// The main view of the main window.
enum class SubView : int {
  kProducts = 0,
  kAssets = 1,
};

// Which panels of the main window are open; a component of the data root saved with the user
// data.
struct MainViewState {
  SubView currentView = SubView::kProducts;
  // The settings panel is open.
  bool showSettings = false;
  // The task side bar is expanded.
  bool showTasks = false;
};

// Registers "MainViewState" with its nested enum "SubView".
void registerMainViewState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
