#pragma once

#include <string>
#include <string_view>

#include "fyrne/Identifiers.h"
#include "fyrne/LogLevel.h"
#include "fyrne/TimePoint.h"

namespace qeth::common::model {

// A local failure: a refused precondition, missing or inconsistent application data, a failed
// storage operation, a call on the wrong entity.
struct InternalError {
  fyrne::LogLevel severity = fyrne::LogLevel::kError;
  fyrne::TimePoint timestampUnix{};
  std::string details;
  // The entity the failure concerns; 0 when none. The constructors leave it 0.
  fyrne::EntityId entity{0};

  InternalError() = default;
  // Stamped now.
  InternalError(fyrne::LogLevel level, std::string text);
  InternalError(fyrne::LogLevel level, std::string_view text);
  // A literal, which would otherwise fit both forms above.
  InternalError(fyrne::LogLevel level, const char* text);
};

}  // namespace qeth::common::model
