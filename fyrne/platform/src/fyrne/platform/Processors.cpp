#include "fyrne/platform/Processors.h"

#include <sched.h>

#include <algorithm>

namespace fyrne::platform {

std::size_t availableProcessors() noexcept {
  static const std::size_t processors = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
      return std::size_t{1};
    }
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  }();
  return processors;
}

}  // namespace fyrne::platform
