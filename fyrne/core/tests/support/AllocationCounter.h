#pragma once

#include <cstddef>

// Counts the calling thread's allocations through the global operator new while an
// AllocationCounter lives; other threads and the rest of the program are not counted.

namespace fyrne::testing {

class AllocationCounter {
public:
  AllocationCounter() noexcept;
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction.
  std::size_t count() const noexcept;
};

}  // namespace fyrne::testing
