#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The replacement of the global operator new lives in a file of its own: where a caller inlines
// both it and the matching delete, the compiler mistakes malloc and free for a mismatched pair.

namespace {

thread_local bool t_counting = false;
thread_local std::size_t t_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  if (t_counting) {
    ++t_allocations;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

// The other forms without an alignment go through the two above, as the C++ library's own forms
// do where they are not replaced. Under AddressSanitizer its run time supplies every form a program
// leaves out, so a block of its `new (std::nothrow)` freed by the `delete` above (the GPU driver's
// shader compiler allocates so) would be reported as a mismatched pair, and one of its `new[]` too.
void* operator new[](std::size_t size) { return ::operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

void operator delete[](void* p) noexcept { ::operator delete(p); }

void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

void operator delete(void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

void operator delete[](void* p, const std::nothrow_t&) noexcept { ::operator delete(p); }

namespace fyrne::testing {

AllocationCounter::AllocationCounter() noexcept {
  t_allocations = 0;
  t_counting = true;
}

AllocationCounter::~AllocationCounter() {
  t_counting = false;
}

std::size_t AllocationCounter::count() const noexcept {
  return t_allocations;
}

}  // namespace fyrne::testing
