#pragma once

#include <ctime>

namespace fyrne::bench {

// The CPU time of the whole process (every thread: the program's and its libraries') in seconds.
inline double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace fyrne::bench
