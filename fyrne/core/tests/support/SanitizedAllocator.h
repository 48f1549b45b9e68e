#pragma once

// Whether the tests run on a sanitizer's allocator (AddressSanitizer or ThreadSanitizer), which
// keeps freed memory resident for a while and takes allocation limits of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FYRNE_TESTING_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FYRNE_TESTING_SANITIZED_ALLOCATOR 1
#endif
#endif

// ThreadSanitizer also keeps a shadow of every application byte it sees written (several times
// its size), which counts in the process's resident memory.
#if defined(__SANITIZE_THREAD__)
#define FYRNE_TESTING_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FYRNE_TESTING_THREAD_SANITIZER 1
#endif
#endif

namespace fyrne::testing {

#ifdef FYRNE_TESTING_SANITIZED_ALLOCATOR
inline constexpr bool kSanitizedAllocator = true;
#else
inline constexpr bool kSanitizedAllocator = false;
#endif

#ifdef FYRNE_TESTING_THREAD_SANITIZER
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace fyrne::testing
