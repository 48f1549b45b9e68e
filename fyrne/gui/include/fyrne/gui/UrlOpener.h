#pragma once

#include <functional>
#include <string>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"

namespace fyrne::gui {

// Hands a checked address to the platform; an error carries the platform's reason.
using UrlOpener = std::function<Result<Nothing>(const std::string& url)>;

// The process's URL opener, SDL_OpenURL unless replaced: tests put their own in place for their
// lifetime so that no browser starts. Construct and destroy on one thread, in nested order;
// OpenUrl may call the opener from any thread meanwhile.
class ScopedUrlOpener {
public:
  explicit ScopedUrlOpener(UrlOpener opener);
  ScopedUrlOpener(const ScopedUrlOpener&) = delete;
  ScopedUrlOpener& operator=(const ScopedUrlOpener&) = delete;
  // Puts the previous opener back.
  ~ScopedUrlOpener();

private:
  UrlOpener m_previous;
};

// Runs the current opener.
Result<Nothing> openUrlWithPlatform(const std::string& url);

}  // namespace fyrne::gui
