/*
 * Asks the X server, over the display connection SDL holds for a window, how fast held keys
 * repeat.
 */
#include "backend/SDLKeyRepeat.h"

#include <SDL3/SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace fyrne::gui::backend {

std::optional<KeyRepeat> readKeyRepeat(SDL_Window* window) {
  if (window == nullptr) {
    return std::nullopt;
  }
  auto* display = static_cast<::Display*>(
      SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  if (display == nullptr) {
    return std::nullopt;
  }
  unsigned int delayMs = 0;
  unsigned int intervalMs = 0;
  if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delayMs, &intervalMs) == False) {
    return std::nullopt;
  }
  // The server counts in milliseconds: a delay of 660 and an interval of 40 become 0.66 and 0.04
  // seconds.
  return KeyRepeat{static_cast<float>(delayMs) / 1000.0f, static_cast<float>(intervalMs) / 1000.0f};
}

}  // namespace fyrne::gui::backend
