/*
 * Hands the URL to SDL and turns a false return into SDL's error text.
 */
#include "fyrne/gui/UrlOpener.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_misc.h>

namespace fyrne::gui {

Result<Nothing> UrlOpener::fallback(const std::string& url) {
  if (!SDL_OpenURL(url.c_str())) {
    return Error(std::string(SDL_GetError()));
  }
  return Nothing{};
}

}  // namespace fyrne::gui
