#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/Storage.h"

namespace fyrne::detail {

// The storage an action's body works on, in front of the storage its changes go to.
//
// For now the body works on the target storage itself: storage() is the target, and
// commit() has nothing to move. The staging storage (changes kept apart until the run
// succeeds, dropped when it fails) takes this place without changing the runner: the
// runner commits exactly when a staged run's changes are due.
class ActionStaging {
public:
  explicit ActionStaging(Storage& target) noexcept : m_target(&target) {}
  ActionStaging(const ActionStaging&) = delete;
  ActionStaging& operator=(const ActionStaging&) = delete;

  // Where the body reads and writes.
  Storage* storage() const noexcept { return m_target; }
  // Where committed changes go.
  Storage* target() const noexcept { return m_target; }
  // Whether storage() is a staging storage whose changes commit() moves into the target.
  bool isStaged() const noexcept { return false; }
  // Moves the staged changes into the target; fails when the target refuses them.
  Result<Nothing> commit() { return Nothing{}; }

private:
  Storage* m_target;
};

}  // namespace fyrne::detail
