/*
 * Gives a button its keyboard and mouse behaviour through two listeners on the element's
 * target-and-bubble signals. The key listener replays a mouse press on the element, so code that
 * listens for the mouse serves the keyboard too; the replayed press then meets the mouse listener,
 * which marks it handled.
 */
#include "elements/ButtonSetUp.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>

#include "fyrne/gui/EventSignals.h"

namespace fyrne::gui::detail {

namespace {

template <typename E>
const E& heldEvent(const Any& event) {
  const E* castRes = event.tryGet<E>();
  FYRNE_ASSERT(castRes != nullptr);
  return *castRes;
}

void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// A left-button press event at (0, 0) on the target, while it is still an element.
template <typename E>
void pressAt(const Element& target, KeyModifierState mods) {
  if (target.isValid()) {
    E press;
    press.button = MouseButton::kLeft;
    press.mods = mods;
    target.dispatchEvent(press);
  }
}

void onKeyDown(const Any& held) {
  const auto& event = heldEvent<events::KeyDownEvent>(held);
  // Ctrl+Space, say, returns here unmarked and stays free for other listeners.
  if (!event.mods.empty() || (event.keyCode != KeyCode::kReturn && event.keyCode != KeyCode::kSpace)) {
    return;
  }
  markHandled(event);
  // Listeners run by the focus change or by one of the events may destroy the element, so the
  // handle is copied and pressAt() checks it again before each event.
  Element target = event.target;
  target.focus(true);
  pressAt<events::MouseDownEvent>(target, event.mods);
  pressAt<events::MouseUpEvent>(target, event.mods);
  pressAt<events::MouseClickEvent>(target, event.mods);
}

void onMouseDown(const Any& held) { markHandled(heldEvent<events::MouseDownEvent>(held)); }

}  // namespace

void setUpButton(const ElementPrototype& prototype, GuiEntity) {
  const Element& element = prototype.element();
  if (!element.isValid()) {
    return;
  }
  // An element that already has signals keeps them and the listeners on them.
  const auto& signals = element.registry()->get_or_emplace<EventSignals>(element.entity());
  signals.targetAndBubble->connect<events::KeyDownEvent, &onKeyDown>();
  signals.targetAndBubble->connect<events::MouseDownEvent, &onMouseDown>();
}

}  // namespace fyrne::gui::detail
