#pragma once

#include <thread>

#include "fyrne/Result.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/StagingStorage.h"

namespace fyrne::detail {

// The storage an action's body works on, in front of the storage its changes go to: a staging
// overlay over the target. The runner commits it when the run succeeds; dropping it (a failed
// run) discards the changes, and the target never saw them.
//
// Built on the thread that starts the run; the body may use storage() on a worker; commit()
// runs on the thread that finishes the run. One thread at a time.
class ActionStaging {
public:
  explicit ActionStaging(Storage& target) : m_target(&target), m_staging(&target) {}
  ActionStaging(const ActionStaging&) = delete;
  ActionStaging& operator=(const ActionStaging&) = delete;

  // Where the body reads and writes.
  Storage* storage() noexcept { return &m_staging; }
  // Where committed changes go.
  Storage* target() const noexcept { return m_target; }
  // Whether storage() is a staging storage whose changes commit() moves into the target.
  bool isStaged() const noexcept { return true; }
  // Moves the staged changes into the target and empties the overlay. On failure ("Index key
  // collision", "Entity or parent not found") the target is unchanged and the changes stay.
  Result<Nothing> commit() { return m_staging.commit(*m_target, false); }
  // The thread freeing the values the last commit replaced, for the caller to join later: the
  // staging's end then does not wait for it.
  std::thread takeRelease() noexcept { return m_staging.takeRelease(); }

private:
  Storage* m_target;
  StagingStorage m_staging;
};

}  // namespace fyrne::detail
