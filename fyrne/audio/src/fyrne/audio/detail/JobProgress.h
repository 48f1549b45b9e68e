#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

#include "fyrne/platform/ConditionVariable.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne::audio::detail {

// A count of the sound engine's finished background jobs (loading, decoding a page), so that a
// reader whose data is still being decoded can sleep until the next job is done instead of
// polling. Take count() before looking at the data; waitPast() then returns at once if a job
// finished in between.
class JobProgress {
public:
  std::uint64_t count() const {
    std::scoped_lock guard(m_mutex);
    return m_count;
  }

  // Called by a job thread after each job.
  void advance() {
    {
      std::scoped_lock guard(m_mutex);
      ++m_count;
    }
    m_changed.notify_all();
  }

  // Waits until the count differs from `seen` or `limit` has passed; whether it differs.
  bool waitPast(std::uint64_t seen, std::chrono::milliseconds limit) const {
    std::unique_lock guard(m_mutex);
    return m_changed.wait_for(guard, limit, [&] { return m_count != seen; });
  }

private:
  mutable Mutex m_mutex{LockRank::kLeaf, "JobProgress::m_mutex"};
  mutable ConditionVariable m_changed;
  std::uint64_t m_count = 0;
};

}  // namespace fyrne::audio::detail
