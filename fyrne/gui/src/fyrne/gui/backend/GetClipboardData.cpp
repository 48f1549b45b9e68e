/*
 * Reads the clipboard as text through SDL; other requested types give an empty Any.
 */
#include "fyrne/gui/actions/GetClipboardData.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_stdinc.h>

#include <string>

#include "fyrne/TypeInfo.h"

namespace fyrne::gui::actions {

Any GetClipboardData::operator()(ActionContext&) const {
  if (dataType != TypeId{0} && dataType != typeInfo<std::string>().id) {
    return {};
  }
  if (!SDL_HasClipboardText()) {
    return {};
  }
  char* text = SDL_GetClipboardText();
  if (text == nullptr) {
    return {};
  }
  // SDL hands over ownership of its buffer, so the text is copied before the free.
  std::string copy(text);
  SDL_free(text);
  return Any(std::move(copy));
}

}  // namespace fyrne::gui::actions
