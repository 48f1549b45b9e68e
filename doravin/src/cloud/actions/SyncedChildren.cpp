#include "cloud/actions/SyncedChildren.h"

#include <chrono>
#include <ratio>

namespace qeth::cloud::actions {

fyrne::TimePoint syncTime() {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  const Ticks ticks = std::chrono::floor<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return fyrne::TimePoint(std::chrono::duration_cast<std::chrono::nanoseconds>(ticks));
}

}  // namespace qeth::cloud::actions
