#pragma once

#include <cstddef>

namespace fyrne::platform {

// How many processors this process may run on (its affinity mask, at least 1), read once: the
// number of threads worth splitting short CPU work over. std::thread::hardware_concurrency()
// counts every processor of the machine, also those the process is kept off.
std::size_t availableProcessors() noexcept;

}  // namespace fyrne::platform
