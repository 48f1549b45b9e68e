#pragma once

#include <string>

#include "fyrne/Array.h"

namespace fyrne::gui::events {

// Queued when the application starts (flag false) and when a later instance hands its command
// line over (flag true). `args` are the process arguments in order, the program path first.
struct AppStartEvent {
  bool isAdditionalInstance = false;
  Array<std::string> args;
};

}  // namespace fyrne::gui::events
