/*
 * Submits callables to small pools and observes them through the returned futures and shared
 * atomic counters. The first test looks at results, the second at the thread bound and at what
 * destroying a pool does with queued work.
 */
#include "fyrne/platform/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace fyrne::platform {
namespace {

constexpr auto kLimit = std::chrono::seconds(60);  // only ends a test that would hang

TEST(ThreadPoolTests, RunsTasksOnWorkersAndHandsBackValuesAndExceptions) {
  ThreadPool pool(2);
  const auto caller = std::this_thread::get_id();
  std::future<std::thread::id> where = pool.submit([] { return std::this_thread::get_id(); });
  std::future<int> value = pool.submit([] { return 42; });
  std::future<void> failing = pool.submit([] { throw std::runtime_error("boom"); });

  ASSERT_EQ(where.wait_for(kLimit), std::future_status::ready);
  EXPECT_NE(where.get(), caller);
  EXPECT_EQ(value.get(), 42);
  EXPECT_THROW(failing.get(), std::runtime_error);
}

TEST(ThreadPoolTests, NeverStartsMoreThreadsThanItsBoundAndRunsEveryTask) {
  // Tasks block on this gate, so that started ones overlap and the peak count means something.
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> maxRunning{0};
  std::atomic<int> done{0};
  std::vector<std::future<void>> tasks;
  {
    ThreadPool pool(3);
    for (int i = 0; i < 10; ++i) {
      tasks.push_back(pool.submit([&] {
        const int now = ++running;
        int seen = maxRunning.load();
        // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
        // once another task has stored a value at least as high.
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        (void)opened.wait_for(kLimit);
        --running;
        ++done;
      }));
    }
    EXPECT_LE(pool.threadCount(), 3u);
    // Must come before the pool's scope ends, or the destructor would wait for tasks that sit out
    // their time limit.
    gate.set_value();
    // The destructor lets the threads finish what was submitted.
  }
  EXPECT_EQ(done.load(), 10);
  EXPECT_LE(maxRunning.load(), 3);
  for (auto& task : tasks) {
    // A zero timeout only polls: the futures must already be ready once the pool is gone.
    EXPECT_EQ(task.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  }
}

}  // namespace
}  // namespace fyrne::platform
