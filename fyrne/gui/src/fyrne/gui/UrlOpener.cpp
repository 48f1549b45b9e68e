#include "fyrne/gui/UrlOpener.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_misc.h>

#include <mutex>
#include <utility>

namespace fyrne::gui {
namespace {

Result<Nothing> openWithSdl(const std::string& url) {
  if (!SDL_OpenURL(url.c_str())) {
    return Error(std::string(SDL_GetError()));
  }
  return Nothing{};
}

// The current opener; OpenUrl reads it from any thread.
struct OpenerSlot {
  std::mutex mutex;
  UrlOpener opener = &openWithSdl;
};

OpenerSlot& slot() {
  static OpenerSlot instance;
  return instance;
}

}  // namespace

ScopedUrlOpener::ScopedUrlOpener(UrlOpener opener) {
  const std::scoped_lock lock(slot().mutex);
  m_previous = std::exchange(slot().opener, std::move(opener));
}

ScopedUrlOpener::~ScopedUrlOpener() {
  const std::scoped_lock lock(slot().mutex);
  slot().opener = std::move(m_previous);
}

Result<Nothing> openUrlWithPlatform(const std::string& url) {
  UrlOpener opener;
  {
    const std::scoped_lock lock(slot().mutex);
    opener = slot().opener;
  }
  return opener(url);
}

}  // namespace fyrne::gui
