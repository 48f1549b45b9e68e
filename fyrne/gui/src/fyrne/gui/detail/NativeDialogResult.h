#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Result.h"

namespace fyrne::gui::detail {

// Carries a file dialog's answer from SDL's callback (any thread) to the action waiting for
// it: the callback stores `result`, then sets `isDone`; the action reads `result` only after
// it has seen `isDone`.
struct NativeDialogResult {
  std::atomic<bool> isDone{false};
  // The chosen entries in SDL's order (none when cancelled), or SDL's error text.
  std::optional<Result<std::vector<std::string>>> result;
};

}  // namespace fyrne::gui::detail
