#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "fyrne/platform/ConditionVariable.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne::platform {

// A small pool of worker threads that runs submitted tasks in submission order. Threads are
// started on demand, one whenever a task arrives and no thread is idle, up to the pool's
// bound; they stay until the pool is destroyed. A task that waits for other work of the
// same pool can therefore starve it: callers keep tasks from waiting on each other.
//
// The destructor lets the threads finish every task already submitted and joins them.
class ThreadPool {
public:
  // At most `maxThreads` threads (at least one).
  explicit ThreadPool(std::size_t maxThreads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  ~ThreadPool();

  // Runs `task` on a worker thread; the future receives its value or its exception. Throws
  // std::system_error when no thread can be started while none exists.
  template <typename F>
  std::future<std::invoke_result_t<std::decay_t<F>&>> submit(F&& task) {
    using R = std::invoke_result_t<std::decay_t<F>&>;
    // std::function needs a copyable target, a packaged task is move-only.
    auto packaged = std::make_shared<std::packaged_task<R()>>(std::forward<F>(task));
    std::future<R> future = packaged->get_future();
    post([packaged] { (*packaged)(); });
    return future;
  }

  std::size_t maxThreads() const noexcept { return m_maxThreads; }
  // The number of threads started so far.
  std::size_t threadCount() const;

private:
  void post(std::function<void()> task);
  void workerLoop();

  const std::size_t m_maxThreads;
  mutable Mutex m_mutex{LockRank::kLeaf, "ThreadPool::m_mutex"};
  ConditionVariable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace fyrne::platform
