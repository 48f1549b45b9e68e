#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <vector>

namespace fyrne::gui::detail {

// On an overlay root: its anchor, whose contexts it inherits, and whether it is modal. On an
// anchor and its ancestors: the overlay roots that must go when the element goes (sorted).
// So far only the contexts read it; overlays come with focus and tab order.
struct DependencyState {
  GuiEntity anchor = kNullEntity;
  bool modal = false;
  std::vector<GuiEntity> dependents;
};

}  // namespace fyrne::gui::detail
