#include "fyrne/platform/TimeZone.h"

#include <time.h>

#include <mutex>

namespace fyrne::platform {

void loadTimeZone() noexcept {
  static std::once_flag once;
  std::call_once(once, [] { tzset(); });
}

namespace {

// Before main, so before any thread of ours starts.
[[maybe_unused]] const bool kTimeZoneLoaded = (loadTimeZone(), true);

}  // namespace
}  // namespace fyrne::platform
