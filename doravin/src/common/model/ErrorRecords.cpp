/*
 * Defines the error records' constructors, which take the current time as the stamp and move the
 * text into the record. Members they don't name keep the defaults from the struct, such as
 * severity kError in AuthError. A default-constructed record passes through none of this and keeps
 * a zero stamp.
 */
#include <chrono>
#include <utility>

#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/VersionMismatchError.h"

namespace qeth::common::model {
namespace {

// The system clock's own tick differs between standard libraries, hence the explicit cast to
// nanoseconds.
fyrne::TimePoint now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

}  // namespace

AuthError::AuthError(fyrne::net::HttpStatusCode status, std::string text)
    : statusCode(status), timestampUnix(now()), details(std::move(text)) {}

BackendError::BackendError(std::string text) : timestampUnix(now()), details(std::move(text)) {}

InternalError::InternalError(fyrne::LogLevel level, std::string text)
    : severity(level), timestampUnix(now()), details(std::move(text)) {}

InternalError::InternalError(fyrne::LogLevel level, std::string_view text) : InternalError(level, std::string(text)) {}

// Building the std::string here selects the owning overload; `text` must not be null.
InternalError::InternalError(fyrne::LogLevel level, const char* text) : InternalError(level, std::string(text)) {}

NetworkError::NetworkError(std::string text) : timestampUnix(now()), details(std::move(text)) {}

VersionMismatchError::VersionMismatchError(fyrne::LogLevel level, std::string version)
    : severity(level), timestampUnix(now()), requiredVersion(std::move(version)) {}

}  // namespace qeth::common::model
