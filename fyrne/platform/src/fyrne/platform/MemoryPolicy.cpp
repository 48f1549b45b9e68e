#include "fyrne/platform/MemoryPolicy.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fyrne::platform {

void applyMemoryPolicy() noexcept {
  static std::once_flag applied;
  std::call_once(applied, [] {
#if defined(__GLIBC__)
    // Setting the mapping threshold also stops glibc from moving it on its own.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockLimit));
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(kRetainedFreeMemory));
#endif
  });
}

}  // namespace fyrne::platform
