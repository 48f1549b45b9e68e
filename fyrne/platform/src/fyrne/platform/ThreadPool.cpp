#include "fyrne/platform/ThreadPool.h"

#include <algorithm>
#include <system_error>

#include "fyrne/platform/TimeZone.h"

namespace fyrne::platform {

ThreadPool::ThreadPool(std::size_t maxThreads) : m_maxThreads(std::max<std::size_t>(maxThreads, 1)) {
  loadTimeZone();
}

ThreadPool::~ThreadPool() {
  {
    std::scoped_lock lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) {
    thread.join();
  }
}

std::size_t ThreadPool::threadCount() const {
  std::scoped_lock lock(m_mutex);
  return m_threads.size();
}

void ThreadPool::post(std::function<void()> task) {
  std::unique_lock lock(m_mutex);
  m_tasks.push_back(std::move(task));
  // Idle threads may already be promised to earlier tasks that they have not taken yet.
  if (m_idle < m_tasks.size() && m_threads.size() < m_maxThreads) {
    try {
      m_threads.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error&) {
      if (m_threads.empty()) {
        m_tasks.pop_back();
        throw;
      }
      // The running threads will take the task.
    }
  }
  lock.unlock();
  m_wake.notify_one();
}

void ThreadPool::workerLoop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
    --m_idle;
    if (m_tasks.empty()) {
      return;  // stopping, and every submitted task has run
    }
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // destroy what the task holds before taking the lock again
    lock.lock();
  }
}

}  // namespace fyrne::platform
