#pragma once

#include <chrono>

namespace fyrne {

// A point of the system clock: a signed 64-bit count of nanoseconds since
// 1970-01-01 00:00:00 UTC. The default is the epoch. Registered as "TimePoint".
using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

// The system clock's present point.
inline TimePoint timePointNow() { return TimePoint(std::chrono::system_clock::now()); }

}  // namespace fyrne
