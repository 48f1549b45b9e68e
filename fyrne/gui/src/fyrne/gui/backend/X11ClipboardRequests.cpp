/*
 * Chains a filter ahead of Xlib's process-wide error handler: matching errors end at the filter's
 * 0 return, others go on to the handler saved at installation.
 */
#include "backend/X11ClipboardRequests.h"

#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstring>
#include <mutex>

namespace fyrne::gui::backend {
namespace {

XErrorHandler replacedHandler = nullptr;

int dropVanishedRequestorErrors(Display* display, XErrorEvent* error) {
  const bool answerToVanishedWindow =
      error->error_code == BadWindow &&
      (error->request_code == X_ChangeProperty || error->request_code == X_SendEvent);
  if (answerToVanishedWindow) {
    return 0;
  }
  return replacedHandler != nullptr ? replacedHandler(display, error) : 0;
}

}  // namespace

void tolerateVanishedClipboardRequestors() {
  static std::once_flag installed;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Returning before call_once leaves the flag unused, so a call made before SDL has a driver does
  // not block a later installation.
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
    return;
  }
  std::call_once(installed, [] { replacedHandler = XSetErrorHandler(&dropVanishedRequestorErrors); });
}

}  // namespace fyrne::gui::backend
