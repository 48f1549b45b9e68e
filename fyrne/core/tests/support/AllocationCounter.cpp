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
