#include "fyrne/detail/VisitParts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/platform/Mutex.h"
#include "fyrne/platform/Processors.h"
#include "fyrne/platform/ThreadPool.h"

namespace fyrne::detail {
namespace {

// The workers of every storage's visits: a visit's parts only read, never wait for one another,
// so visits of several threads can share them.
platform::ThreadPool& visitPool() {
  static platform::ThreadPool pool(Storage::kMaxVisitParts - 1);
  return pool;
}

// One runVisitParts() call, shared with the workers it asks for help: a worker that starts late
// finds its part taken by the calling thread and leaves without touching the caller's data.
struct PartsRun {
  explicit PartsRun(Delegate<void(std::size_t)> visit) : visitPart(visit) {}

  // Visits the part unless another thread has taken it.
  void tryVisit(std::size_t part) {
    if (taken[part].exchange(true)) {
      return;
    }
    try {
      visitPart(part);
    } catch (...) {
      std::lock_guard guard(mutex);
      if (!failure) {
        failure = std::current_exception();
      }
    }
  }

  Delegate<void(std::size_t)> visitPart;
  std::array<std::atomic<bool>, Storage::kMaxVisitParts> taken{};
  // The workers inside tryVisit(); one counts itself before it takes a part.
  std::atomic<std::size_t> working{0};
  Mutex mutex{LockRank::kLeaf, "PartsRun::mutex"};
  std::exception_ptr failure;
};

}  // namespace

std::size_t visitPartCount(std::size_t children, std::size_t parts) {
  const std::size_t bound = std::min({parts, Storage::kMaxVisitParts, platform::availableProcessors(),
                                      children / Storage::kMinChildrenPerVisitPart});
  return std::max<std::size_t>(bound, 1);
}

void runVisitParts(std::size_t parts, Delegate<void(std::size_t)> visitPart) {
  FYRNE_ASSERT(parts >= 1 && parts <= Storage::kMaxVisitParts);
  const auto run = std::make_shared<PartsRun>(visitPart);
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      (void)visitPool().submit([run, part] {
        run->working.fetch_add(1);
        run->tryVisit(part);
        if (run->working.fetch_sub(1) == 1) {
          run->working.notify_all();
        }
      });
    } catch (const std::system_error&) {
      // No worker could be started: the calling thread takes the part below.
    }
  }
  // The calling thread visits part 0, then every part no worker has started yet, so a pass is
  // not held up by workers that do not get a processor.
  for (std::size_t part = 0; part < parts; ++part) {
    run->tryVisit(part);
  }
  // Every part a worker took ends before the caller's data it reads goes away.
  for (std::size_t working = run->working.load(); working != 0; working = run->working.load()) {
    run->working.wait(working);
  }
  if (run->failure) {
    std::rethrow_exception(run->failure);
  }
}

}  // namespace fyrne::detail
