#pragma once

#include <fyrne/EventDispatcher.h>

#include <memory>

namespace fyrne::gui::detail {

// The component that carries an element's event dispatchers: one for the capture phase (its
// listeners hear events bound for descendants) and one for the target and bubble phases.
// Prop reactions make sure an element that takes pointer events has it. The dispatchers live
// on the heap because they cannot move and the registry's pools move their components.
struct EventSignals {
  std::unique_ptr<EventDispatcher> capture = std::make_unique<EventDispatcher>();
  std::unique_ptr<EventDispatcher> targetAndBubble = std::make_unique<EventDispatcher>();
};

}  // namespace fyrne::gui::detail
