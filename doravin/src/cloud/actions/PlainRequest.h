#pragma once

#include <string_view>

#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/actions/HttpGet.h"

namespace qeth::cloud::actions {

namespace detail {

// Sends the GET as it stands and returns a response whose status is in 200..299; a failed
// transfer gives the NetworkError with its message, another status the error of
// makeResponseError.
fyrne::Result<fyrne::net::HttpResponse> sendPlain(fyrne::ActionContext& context,
                                                  const fyrne::net::actions::HttpGet& request);

// The BackendError "Failed to parse server response as <type name>: <message>".
fyrne::Error makeParseError(std::string_view typeName, const fyrne::Error& decoding);

}  // namespace detail

// Sends a cloud API request that needs no sign-in: no token is read, refreshed or sent, and a 401
// is not repeated. A successful answer is decoded as T.
template <typename T>
fyrne::Result<T> performPlainRequest(fyrne::ActionContext& context, const fyrne::net::actions::HttpGet& request) {
  fyrne::Result<fyrne::net::HttpResponse> response = detail::sendPlain(context, request);
  if (!response) {
    return response.error();
  }
  fyrne::Result<T> value = response->template parseBody<T>();
  if (!value) {
    return detail::makeParseError(fyrne::typeInfo<T>().name, value.error());
  }
  return value;
}

}  // namespace qeth::cloud::actions
