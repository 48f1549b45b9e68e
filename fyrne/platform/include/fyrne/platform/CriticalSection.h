#pragma once

#include <mutex>

namespace fyrne {

// The lock of every shared service. Re-entrant: the thread that holds it may take it
// again (and must release it as often). Meets the Lockable requirements, so it works with
// std::scoped_lock and as the mutex type of spdlog's sinks.
class CriticalSection {
public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

private:
  std::recursive_mutex m_mutex;
};

// The lock of objects that live on one thread: every operation does nothing.
class DummyCriticalSection {
public:
  void lock() noexcept {}
  void unlock() noexcept {}
  bool try_lock() noexcept { return true; }
};

}  // namespace fyrne
