#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>

#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/KeyModifierState.h"

namespace fyrne {
class System;
}

namespace fyrne::gui::detail {
class DomWindow;
}

// The translation of SDL's input into GUI events, main thread only. Positions and sizes are
// turned into GUI units with the window's pixelScale(), read once per event; the events are
// queued, not dispatched.
namespace fyrne::gui::backend {

// Queues the GUI event of an SDL event of `domWindow`'s window on the window's own event
// manager (nothing for a type outside the table). `domWindow` must not be null.
void handleSdlWindowEvent(const SDL_Event& event, detail::DomWindow* domWindow);

// Events without a window go to the system's event manager: a quit as one unconfirmed
// AppQuitEvent, dropped files and text at (0, 0); every other type is ignored.
void handleSdlAppEvent(const SDL_Event& event, System& system);

// kUnknown for a key outside the table.
KeyCode toKeyCode(SDL_Keycode key);
// kNone for a button other than 1 to 5.
MouseButton toMouseButton(Uint8 button);
// Either shift, ctrl, alt or GUI key sets shift, ctrl, alt or meta; the lock keys count for nothing.
KeyModifierState toKeyModifiers(SDL_Keymod mods);

}  // namespace fyrne::gui::backend
