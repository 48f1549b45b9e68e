#pragma once

#include <string>

#include "fyrne/LogLevel.h"
#include "fyrne/TimePoint.h"
#include "fyrne/net/HttpStatusCode.h"

namespace qeth::common::model {

// A request got no usable answer: the transfer failed, or the server answered with an error
// status and no API error body. Registered with `statusCode` second, before `timestampUnix`.
struct NetworkError {
  fyrne::LogLevel severity = fyrne::LogLevel::kError;
  fyrne::TimePoint timestampUnix{};
  // kInvalid when no response arrived.
  fyrne::net::HttpStatusCode statusCode = fyrne::net::HttpStatusCode::kInvalid;
  // The transfer's message, the error response's body, or the status's reason phrase.
  std::string details;

  NetworkError() = default;
  // A failed transfer: severity kError, stamped now, no status.
  explicit NetworkError(std::string text);
};

}  // namespace qeth::common::model
