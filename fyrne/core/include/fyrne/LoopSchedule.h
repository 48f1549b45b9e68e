#pragma once

#include <atomic>
#include <chrono>

namespace fyrne {

// When the main loop must run its next pass. Code on the main thread asks for a pass by a time:
// a timer that falls due, a frame that is wanted, an action queue with work. The host takes the
// earliest request after each pass and sleeps until then, or until an input event arrives.
// One per process (the main loop's); requests may come from any thread.
class LoopSchedule {
public:
  using Clock = std::chrono::steady_clock;

  static LoopSchedule& main() {
    static LoopSchedule schedule;
    return schedule;
  }

  // A pass is wanted no later than `time`.
  void requestPassAt(Clock::time_point time) noexcept {
    const Clock::rep wanted = time.time_since_epoch().count();
    Clock::rep next = m_next.load(std::memory_order_relaxed);
    while (wanted < next && !m_next.compare_exchange_weak(next, wanted, std::memory_order_relaxed)) {
    }
  }
  // A pass is wanted within `delay`.
  void requestPassIn(Clock::duration delay) noexcept { requestPassAt(Clock::now() + delay); }
  // A pass is wanted as soon as possible.
  void requestPass() noexcept { requestPassAt(Clock::time_point::min()); }

  // The host, after a pass: the time of the next wanted pass (max when nothing asked); the
  // requests start over.
  Clock::time_point takeNextPass() noexcept {
    return Clock::time_point(Clock::duration(m_next.exchange(kNone, std::memory_order_relaxed)));
  }

private:
  static constexpr Clock::rep kNone = Clock::time_point::max().time_since_epoch().count();
  std::atomic<Clock::rep> m_next{kNone};
};

}  // namespace fyrne
