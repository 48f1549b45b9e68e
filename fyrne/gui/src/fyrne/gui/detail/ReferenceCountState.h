#pragma once

namespace fyrne::gui::detail {

// Present while handles outside the tree keep a detached element alive: the DOM's collection
// leaves such an element until the component goes.
struct ReferenceCountState {
  int count = 1;
};

}  // namespace fyrne::gui::detail
