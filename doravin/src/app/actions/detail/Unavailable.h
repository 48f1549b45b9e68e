#pragma once

#include <string_view>

#include "fyrne/Error.h"

namespace qeth::app::actions::detail {

// The failure of an action whose work is not part of this build yet; it names the action so
// that a caller's log shows which one refused.
inline fyrne::Error unavailable(std::string_view action) {
  return fyrne::Error("The action {} is not available", action);
}

}  // namespace qeth::app::actions::detail
