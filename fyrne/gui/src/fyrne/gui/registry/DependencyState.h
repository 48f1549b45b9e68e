#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <vector>

namespace fyrne::gui::detail {

// On an overlay root: its anchor, whose contexts it inherits, and whether it is modal. On an
// anchor and its ancestors: the overlay roots that must go when the element goes (sorted).
// The overlays remove themselves when the element is detached (Element::detach).
struct DependencyState {
  GuiEntity anchor = kNullEntity;
  bool modal = false;
  std::vector<GuiEntity> dependents;
};

}  // namespace fyrne::gui::detail
