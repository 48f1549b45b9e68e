#pragma once

#include <string>
#include <type_traits>

#include "fyrne/ActionContext.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Error.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"

#include "cloud/actions/RecordList.h"

namespace qeth::cloud::actions {

// Sets the header "authorization" to "Bearer <access token>" of the data-root entity's AuthData,
// replacing an earlier value of it in any letter case. False, leaving the headers unchanged, when
// there is no AuthData or its access token is empty.
bool applyBearerToken(fyrne::ActionContext& context, fyrne::Dictionary<std::string>& headers);

template <typename Request>
bool applyBearerToken(fyrne::ActionContext& context, Request& request) {
  return applyBearerToken(context, request.headers);
}

namespace detail {

// Sends one request: runs the request's HTTP action as a nested action.
using SendRequest = fyrne::Result<fyrne::net::HttpResponse> (*)(fyrne::ActionContext& context, const void* request);

// The request road up to a successful response: tokens, a refresh when the access token is empty,
// the bearer header, the send, and one refresh and second send after a 401. The response returned
// has a status in 200..299; every other outcome is the road's error.
fyrne::Result<fyrne::net::HttpResponse> sendAuthorized(fyrne::ActionContext& context,
                                                       fyrne::Dictionary<std::string>& headers,
                                                       const void* request, SendRequest send);

// The BackendError for a successful response whose body could not be decoded.
fyrne::Error makeDecodingError(const fyrne::Error& decoding);

}  // namespace detail

// Sends the request (an HttpGet or HttpPost built with the common settings) for the signed-in user
// and decodes a successful answer as T (fyrne::Nothing reads no body). Refreshes the tokens through
// ApiSignIn when the stored access token is empty, or once after a 401; at most one refresh and two
// sends per call. Failures carry the common error records, or "Action was canceled".
// With kSkipUnreadable a list of records (RecordList.h) keeps every record that reads: for the
// catalog's pages, where one bad record must not cost the user the others.
enum class UnreadableRecords { kFailTheList, kSkipUnreadable };

template <typename T, typename Request>
fyrne::Result<T> performAuthorizedRequest(fyrne::ActionContext& context, Request request,
                                          UnreadableRecords unreadable = UnreadableRecords::kFailTheList) {
  const detail::SendRequest send = [](fyrne::ActionContext& ctx, const void* held) {
    return ctx.run(*static_cast<const Request*>(held), ctx.entityId());
  };
  fyrne::Result<fyrne::net::HttpResponse> response = detail::sendAuthorized(context, request.headers, &request, send);
  if (!response) {
    return response.error();
  }
  if constexpr (std::is_same_v<T, fyrne::Nothing>) {
    return fyrne::Nothing{};
  } else {
    if constexpr (kIsRecordList<T>) {
      if (unreadable == UnreadableRecords::kSkipUnreadable) {
        fyrne::Result<T> list = readRecordList<T>(*response);
        if (!list) {
          return detail::makeDecodingError(list.error());
        }
        return list;
      }
    }
    fyrne::Result<T> value = response->template parseBody<T>();
    if (!value) {
      return detail::makeDecodingError(value.error());
    }
    return value;
  }
}

}  // namespace qeth::cloud::actions
