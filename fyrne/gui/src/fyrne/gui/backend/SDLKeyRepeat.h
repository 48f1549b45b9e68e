#pragma once

#include <fyrne/gui/KeyRepeat.h>

#include <optional>

struct SDL_Window;

namespace fyrne::gui::backend {

// The X server's auto-repeat delay and interval for the display of the window; nothing for a window
// without an X11 display (Wayland alone) or when the server does not answer.
std::optional<KeyRepeat> readKeyRepeat(SDL_Window* window);

}  // namespace fyrne::gui::backend
