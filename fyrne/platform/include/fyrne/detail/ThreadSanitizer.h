#pragma once

// Orders that ThreadSanitizer cannot see on its own, told to it where they hold: a fence, or
// an atomic read inside a library that is not instrumented; and what such a library reads or
// writes of ours. Nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define FYRNE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FYRNE_THREAD_SANITIZER 1
#endif
#endif

#include <cstddef>

#if defined(FYRNE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
// The sanitizer's run time (gcc's and clang's) has them, as the entries its instrumented code
// calls for a range; its public header leaves them out.
extern "C" void __tsan_read_range(void* address, unsigned long size);
extern "C" void __tsan_write_range(void* address, unsigned long size);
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

// This thread reads `size` bytes at `address` now: said where a library the suppressions leave
// unchecked reads memory of ours, so that a race of ours on it is still reported.
inline void tsanRead([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(FYRNE_THREAD_SANITIZER)
  __tsan_read_range(const_cast<void*>(address), size);
#endif
}

// This thread writes `size` bytes at `address` now: said where a library the suppressions leave
// unchecked changes memory of ours.
inline void tsanWrite([[maybe_unused]] void* address, [[maybe_unused]] std::size_t size) {
#if defined(FYRNE_THREAD_SANITIZER)
  __tsan_write_range(address, size);
#endif
}

inline constexpr bool kThreadSanitizer =
#if defined(FYRNE_THREAD_SANITIZER)
    true;
#else
    false;
#endif

}  // namespace fyrne::detail
