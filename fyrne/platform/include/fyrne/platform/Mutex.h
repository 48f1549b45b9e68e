#pragma once

#include <mutex>

#include "fyrne/platform/RankedLock.h"

namespace fyrne {

// A plain lock, ranked in the program's lock order (LockRank.h) with a name for reports: not
// re-entrant, so taking it again on the thread that holds it ends the process in builds with
// lock ranks (and hangs in others). ConditionVariable waits on it.
using Mutex = RankedLock<std::mutex>;

}  // namespace fyrne
