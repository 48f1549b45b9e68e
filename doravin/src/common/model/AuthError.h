#pragma once

#include <string>

#include "fyrne/LogLevel.h"
#include "fyrne/TimePoint.h"
#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common::model {

// Sign-in or authorisation failed: HTTP 401, a refused grant, a failed token exchange.
struct AuthError {
  fyrne::LogLevel severity = fyrne::LogLevel::kError;
  fyrne::net::HttpStatusCode statusCode = fyrne::net::HttpStatusCode::kInvalid;
  fyrne::TimePoint timestampUnix{};
  std::string details;

  AuthError() = default;
  // Severity kError, stamped now.
  AuthError(fyrne::net::HttpStatusCode status, std::string text);
};

}  // namespace qeth::common::model
