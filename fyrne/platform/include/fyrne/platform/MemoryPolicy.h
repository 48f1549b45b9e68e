#pragma once

namespace fyrne::platform {

// How the process's allocator treats freed memory. Returning freed memory to the system and
// faulting it back in on the next use costs far more than the work done in it on some virtual
// machines (several microseconds per page), and the app frees and rebuilds large structures
// (data files, list passes, snapshots) again and again. The policy keeps freed memory in the
// process for reuse: blocks below 32 MiB come from the heap instead of their own mappings, and
// the heap gives its free top back only beyond 128 MiB.
inline constexpr unsigned long long kHeapBlockLimit = 32ULL << 20;
inline constexpr unsigned long long kRetainedFreeMemory = 128ULL << 20;

// Applies the policy to the whole process; later calls do nothing. Where the C library offers
// no such settings (or a sanitizer owns the allocator) it changes nothing.
void applyMemoryPolicy() noexcept;

}  // namespace fyrne::platform
