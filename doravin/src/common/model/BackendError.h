#pragma once

#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/LogLevel.h"
#include "fyrne/TimePoint.h"
#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common::model {

// The cloud API answered with an error, or its answer was unreadable.
struct BackendError {
  fyrne::LogLevel severity = fyrne::LogLevel::kError;
  // For an error read from an API error body: that body's own time stamp.
  fyrne::TimePoint timestampUnix{};
  fyrne::net::HttpStatusCode httpStatusCode = fyrne::net::HttpStatusCode::kInvalid;
  // The status number inside the API error body.
  int apiStatusCode = 0;
  std::string details;
  // Named error entries copied from the API error record; absent when it has none.
  std::optional<fyrne::Dictionary<fyrne::Any>> errors;

  BackendError() = default;
  // A locally detected failure: severity kError, stamped now, no status, no entries.
  explicit BackendError(std::string text);
};

}  // namespace qeth::common::model
