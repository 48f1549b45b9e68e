#pragma once

// Blocks that a library keeps for the life of the process in a form the leak checker cannot follow,
// left out of its report where they are made. Nothing in other builds.

#if defined(__SANITIZE_ADDRESS__)
#define FYRNE_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define FYRNE_LEAK_SANITIZER 1
#endif
#endif

#if defined(FYRNE_LEAK_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

namespace fyrne::detail {

// While one lives, what this thread allocates is never reported as leaked (the scope of one call
// into such a library: what the caller allocates before or after it stays checked).
class LeakCheckPause {
public:
  LeakCheckPause() noexcept {
#if defined(FYRNE_LEAK_SANITIZER)
    __lsan_disable();
#endif
  }
  ~LeakCheckPause() {
#if defined(FYRNE_LEAK_SANITIZER)
    __lsan_enable();
#endif
  }
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

inline constexpr bool kLeakSanitizer =
#if defined(FYRNE_LEAK_SANITIZER)
    true;
#else
    false;
#endif

}  // namespace fyrne::detail
