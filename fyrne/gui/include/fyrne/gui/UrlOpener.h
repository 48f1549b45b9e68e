#pragma once

#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/gui/detail/ReplaceableFunction.h"

namespace fyrne::gui {

// Hands a checked address to the platform (SDL_OpenURL); an error carries the platform's
// reason. Tests put their own opener in place with a ScopedUrlOpener, so that no browser
// starts.
struct UrlOpener {
  static Result<Nothing> fallback(const std::string& url);
};

using UrlOpenerFunction = detail::ReplaceableFunction<Result<Nothing>(const std::string&), UrlOpener>;
using ScopedUrlOpener = UrlOpenerFunction::Scope;

// Runs the current opener.
inline Result<Nothing> openUrlWithPlatform(const std::string& url) { return UrlOpenerFunction::current()(url); }

}  // namespace fyrne::gui
