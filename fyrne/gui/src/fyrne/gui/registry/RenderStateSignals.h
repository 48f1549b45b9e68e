#pragma once

#include <fyrne/gui/Element.h>

#include <functional>
#include <vector>

namespace fyrne::gui::detail {

// Listeners told when the element starts (true) or stops (false) being drawn; the DOM's
// update calls them, the last added first.
struct RenderStateSignals {
  std::vector<std::function<void(Element, bool)>> listeners;
};

}  // namespace fyrne::gui::detail
