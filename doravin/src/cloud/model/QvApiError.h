#pragma once

#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/TimePoint.h"
#include "fyrne/net/HttpStatusCode.h"

#include "common/model/BackendError.h"

namespace qeth::cloud::model {

// The error body the cloud API sends with a failed request.
struct QvApiError {
  int status = 0;  // the status code the API puts in the body
  std::optional<std::string> title;
  std::string detail;
  fyrne::TimePoint timestampUnix;  // when the error happened, as the API reports it
  // Per-key details; not bound, so a body read never fills it.
  std::optional<fyrne::Dictionary<fyrne::Any>> errors;

  // The application's error for this body, carried by a response with the given HTTP status:
  // the body's status, time and entries, and its title and detail as "({}) {}: {}", or
  // "({}) {}" without a title.
  common::model::BackendError toBackendError(fyrne::net::HttpStatusCode httpStatusCode) const;
};

}  // namespace qeth::cloud::model
