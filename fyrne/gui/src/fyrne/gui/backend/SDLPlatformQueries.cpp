/*
 * Thin wrappers that turn SDL's double-click hint, display mode and UTF-8 stepping into plain
 * standard types.
 */
#include "backend/SDLPlatformQueries.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_video.h>

#include <cstdlib>

namespace fyrne::gui::detail {

std::optional<double> sdlDoubleClickSeconds() {
  const char* hint = SDL_GetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME);
  if (hint == nullptr || *hint == '\0') {
    return std::nullopt;
  }
  // The hint is text in milliseconds: "500" gives 0.5. Text that does not begin with a number
  // counts as 0, not as unset.
  return std::strtod(hint, nullptr) * 0.001;
}

double sdlDisplayRefreshRate(std::uint32_t displayId) {
  const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(static_cast<SDL_DisplayID>(displayId));
  return mode != nullptr ? static_cast<double>(mode->refresh_rate) : 0.0;
}

void sdlStepUtf8(const char** position, std::size_t* left) { SDL_StepUTF8(position, left); }

void sdlStepBackUtf8(const char* start, const char** position) { SDL_StepBackUTF8(start, position); }

}  // namespace fyrne::gui::detail
