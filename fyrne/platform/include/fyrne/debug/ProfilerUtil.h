#pragma once

namespace fyrne::debug {

// Which thread is the main thread: the host records it once, right after it constructs
// the system; main-thread-only operations check it.
class ProfilerUtil {
public:
  // Records the calling thread as the main thread.
  static void setMainThread() noexcept;
  // True when the calling thread is the recorded main thread.
  static bool isMainThread() noexcept;
};

}  // namespace fyrne::debug
