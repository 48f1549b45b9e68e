#pragma once

namespace fyrne::gui::detail {

// Present while element handles keep a detached element alive: the DOM's collection leaves
// such an element until the component goes. `count` is the number of handles; a new one
// starts at 0 and the handle that creates it counts itself.
struct ReferenceCountState {
  int count = 0;
};

}  // namespace fyrne::gui::detail
