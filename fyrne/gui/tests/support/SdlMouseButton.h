#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>

namespace fyrne::gui::testing {

// Pushes a left-button press or release of `window` at (x, y) onto SDL's queue, as a user's
// click arrives; false when SDL refused it.
inline bool pushMouseButton(SDL_Window* window, bool down, float x, float y) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = SDL_BUTTON_LEFT;
  event.button.down = down;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return SDL_PushEvent(&event);
}

}  // namespace fyrne::gui::testing
