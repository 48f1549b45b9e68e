#pragma once

// A property a target checks: when it fails the target aborts, so libFuzzer saves the input as
// a finding (a target that only returned would let it pass).

#include <cstdlib>

namespace fuzzing {

inline void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace fuzzing
