#pragma once

#include <mutex>

#include "fyrne/platform/LockRank.h"
#include "fyrne/platform/RankedLock.h"

namespace fyrne {

// The lock of every shared service. Re-entrant: the thread that holds it may take it
// again (and must release it as often). Ranked in the program's lock order (LockRank.h), with
// a name for reports: CriticalSection lock{LockRank::kStorage, "storage"}.
using CriticalSection = RankedLock<std::recursive_mutex>;

// The lock of objects that live on one thread: every operation does nothing. It takes a rank
// and a name as CriticalSection does, so that code over either type constructs both alike.
class DummyCriticalSection {
public:
  constexpr DummyCriticalSection() noexcept = default;
  constexpr DummyCriticalSection(LockRank /*rank*/, const char* /*name*/) noexcept {}
  void lock() noexcept {}
  void unlock() noexcept {}
  bool try_lock() noexcept { return true; }
};

}  // namespace fyrne
