#pragma once

#include <string>
#include <vector>

namespace fyrne::debug {

// One timed span recorded within a frame.
struct ProfilerEntry {
  std::string name;
  long long startTime = 0;  // nanoseconds since the frame started
  long long duration = 0;   // nanoseconds
};

// The profile of one frame, registered as "ProfilerData". Nothing in the system fills it yet.
struct ProfilerFrame {
  std::vector<ProfilerEntry> entries;
  long long frameIndex = 0;
  long long startTime = 0;  // nanoseconds since 1970-01-01 UTC
  long long duration = 0;   // nanoseconds
  int threadId = 0;

  // Frames are equal when they hold as many entries and the same four totals; the entries
  // themselves are not compared.
  friend bool operator==(const ProfilerFrame& a, const ProfilerFrame& b) noexcept {
    return a.entries.size() == b.entries.size() && a.frameIndex == b.frameIndex && a.startTime == b.startTime &&
           a.duration == b.duration && a.threadId == b.threadId;
  }
};

}  // namespace fyrne::debug
