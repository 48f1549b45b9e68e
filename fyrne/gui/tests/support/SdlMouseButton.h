#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>

#include <cstdint>

namespace fyrne::gui::testing {

// Pushes a press or release of `button` (the left one unless given) of `window` at (x, y) onto
// SDL's queue, as a user's click arrives; false when SDL refused it.
inline bool pushMouseButton(SDL_Window* window, bool down, float x, float y, std::uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  event.button.windowID = SDL_GetWindowID(window);
  event.button.button = button;
  event.button.down = down;
  event.button.clicks = 1;
  event.button.x = x;
  event.button.y = y;
  return SDL_PushEvent(&event);
}

// Pushes a pointer motion of `window` to (x, y), moved by (dx, dy); false when SDL refused it.
inline bool pushMouseMotion(SDL_Window* window, float x, float y, float dx, float dy) {
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_MOTION;
  event.motion.windowID = SDL_GetWindowID(window);
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  return SDL_PushEvent(&event);
}

}  // namespace fyrne::gui::testing
