#pragma once

#include <fyrne/EventDispatcher.h>

#include <memory>

namespace fyrne::gui::detail {

// The component that carries an element's event dispatchers: one for the capture phase (its
// listeners hear events bound for descendants) and one for the target and bubble phases.
// Prop reactions make sure an element that takes pointer events has it. A running dispatch
// shares the dispatchers of the elements on its route, so destroying an element while its
// listeners run frees nothing the dispatch still walks; otherwise they go with the component.
struct EventSignals {
  std::shared_ptr<EventDispatcher> capture = std::make_shared<EventDispatcher>();
  std::shared_ptr<EventDispatcher> targetAndBubble = std::make_shared<EventDispatcher>();
};

}  // namespace fyrne::gui::detail
