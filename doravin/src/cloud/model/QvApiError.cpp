#include "cloud/model/QvApiError.h"

#include <fmt/format.h>

namespace qeth::cloud::model {

common::model::BackendError QvApiError::toBackendError(fyrne::net::HttpStatusCode httpStatusCode) const {
  common::model::BackendError error;
  error.severity = fyrne::LogLevel::kError;
  error.timestampUnix = timestampUnix;
  error.httpStatusCode = httpStatusCode;
  error.apiStatusCode = status;
  // The long form is chosen by the title's presence, not by its content.
  error.details = title ? fmt::format("({}) {}: {}", status, *title, detail) : fmt::format("({}) {}", status, detail);
  error.errors = errors;
  return error;
}

}  // namespace qeth::cloud::model
