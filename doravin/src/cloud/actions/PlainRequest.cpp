/*
 * Runs a GET as a nested action on the caller's entity and sorts the outcome into a response or
 * one of the common error records.
 */
#include "cloud/actions/PlainRequest.h"

#include <fmt/format.h>

#include <string>

#include "cloud/actions/Util.h"
#include "common/model/BackendError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions::detail {

fyrne::Result<fyrne::net::HttpResponse> sendPlain(fyrne::ActionContext& context,
                                                  const fyrne::net::actions::HttpGet& request) {
  fyrne::Result<fyrne::net::HttpResponse> response = context.run(request, context.entityId());
  // Must come before the status check, since a failed transfer has no response to read a status
  // from.
  if (!response) {
    return fyrne::Error(fyrne::Any(common::model::NetworkError(std::string(response.error().message()))));
  }
  const auto status = static_cast<int>(response->statusCode);
  // Both bounds are accepted: 200 and 299 pass, while 199, 300 or a 304 become errors.
  if (status < 200 || status > 299) {
    return makeResponseError(*response);
  }
  return response;
}

fyrne::Error makeParseError(std::string_view typeName, const fyrne::Error& decoding) {
  return fyrne::Error(fyrne::Any(common::model::BackendError(
      fmt::format("Failed to parse server response as {}: {}", typeName, decoding.message()))));
}

}  // namespace qeth::cloud::actions::detail
