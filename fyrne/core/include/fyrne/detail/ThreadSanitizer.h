#pragma once

// Orders that ThreadSanitizer cannot see on its own, told to it where they hold: a fence, or
// an atomic read inside a library that is not instrumented. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define FYRNE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FYRNE_THREAD_SANITIZER 1
#endif
#endif

#if defined(FYRNE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace fyrne::detail {

// What this thread did before is ordered before what a thread does after a matching
// tsanAcquire() on the same address.
inline void tsanRelease([[maybe_unused]] const void* address) {
#if defined(FYRNE_THREAD_SANITIZER)
  __tsan_release(const_cast<void*>(address));
#endif
}

inline void tsanAcquire([[maybe_unused]] const void* address) {
#if defined(FYRNE_THREAD_SANITIZER)
  __tsan_acquire(const_cast<void*>(address));
#endif
}

inline constexpr bool kThreadSanitizer =
#if defined(FYRNE_THREAD_SANITIZER)
    true;
#else
    false;
#endif

}  // namespace fyrne::detail
