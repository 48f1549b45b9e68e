#include "fyrne/detail/VisitParts.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <exception>
#include <future>
#include <system_error>

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/platform/ThreadPool.h"

namespace fyrne::detail {
namespace {

// The processors this process may run on, read once.
std::size_t availableProcessors() {
  static const std::size_t processors = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) {
      return std::size_t{1};
    }
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  }();
  return processors;
}

// The workers of every storage's visits: a visit's parts only read, never wait for one another,
// so visits of several threads can share them.
platform::ThreadPool& visitPool() {
  static platform::ThreadPool pool(Storage::kMaxVisitParts - 1);
  return pool;
}

}  // namespace

std::size_t visitPartCount(std::size_t children, std::size_t parts) {
  const std::size_t bound = std::min({parts, Storage::kMaxVisitParts, availableProcessors(),
                                      children / Storage::kMinChildrenPerVisitPart});
  return std::max<std::size_t>(bound, 1);
}

void runVisitParts(std::size_t parts, Delegate<void(std::size_t)> visitPart) {
  FYRNE_ASSERT(parts >= 1 && parts <= Storage::kMaxVisitParts);
  std::array<std::future<void>, Storage::kMaxVisitParts> others;
  std::exception_ptr failure;
  const auto runHere = [&](std::size_t part) {
    try {
      visitPart(part);
    } catch (...) {
      if (!failure) {
        failure = std::current_exception();
      }
    }
  };
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      others[part] = visitPool().submit([visitPart, part] { visitPart(part); });
    } catch (const std::system_error&) {
      // No worker could be started: the calling thread visits the part itself.
    }
  }
  runHere(0);
  for (std::size_t part = 1; part < parts; ++part) {
    if (!others[part].valid()) {
      runHere(part);
    }
  }
  // Every part ends before the caller's data it reads goes away.
  for (std::size_t part = 1; part < parts; ++part) {
    if (others[part].valid()) {
      try {
        others[part].get();
      } catch (...) {
        if (!failure) {
          failure = std::current_exception();
        }
      }
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

}  // namespace fyrne::detail
