#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <vector>

namespace fyrne::gui::detail {

// The state of the document root; an element carrying it ends the walk of `displayed`.
struct RootNodeState {
  // The hovered element last; kept by the DOM.
  std::vector<GuiEntity> hoverChain;
  // The root first and the focused element last.
  std::vector<GuiEntity> focusChain;
  // The element last asked for focus and its ancestors, deepest first.
  std::vector<GuiEntity> focusPath;
};

}  // namespace fyrne::gui::detail
