#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"

#include "cloud/actions/RecordList.h"
#include "cloud/model/AuthData.h"

namespace qeth::common::model {
struct AuthError;
}

namespace qeth::cloud {
class CloudModule;
}

namespace qeth::cloud::actions {

// The cloud module of the action's System. Every cloud action is registered by it, so running one
// without it is a programming error, raised as one.
CloudModule& cloudModule(const fyrne::ActionContext& context);

// The cloud module's re-entrant refresh lock. A token refresh holds it from reading the stored
// refresh token to storing the answer; the request road takes it before it refreshes, so two
// overlapping requests never refresh with one refresh token twice. Take it before any storage lock.
std::recursive_mutex& authRefreshMutex(const fyrne::ActionContext& context);

// The data-root entity of the action's storage: the first root-level entity with a SingletonTag,
// created when there is none.
fyrne::EntityId dataRootEntity(fyrne::ActionContext& context);

// Where the signed-in user's tokens (the AuthData of the data-root entity) are read and written:
// the storage the action's changes go to (for runs of the action runner the System's storage)
// when its data-root entity is there, else the action's own storage. Going past the action's
// staged changes, a stored refresh is seen at once by every running action, and no action's later
// commit brings back tokens that a refresh has spent. ApiSignIn and ApiSignOut write the tokens
// only through these functions.
struct TokenStore {
  fyrne::Storage* storage = nullptr;  // null when the action has no storage
  fyrne::EntityId entity{0};          // the data-root entity in `storage`
};
TokenStore tokenStore(fyrne::ActionContext& context);
// The stored tokens; none without AuthData.
std::optional<model::AuthData> readAuthData(fyrne::ActionContext& context);
// Adds or replaces the stored tokens, both together; false when the storage refused them.
bool storeAuthData(fyrne::ActionContext& context, model::AuthData tokens);
// Forgets the stored tokens; false when there were none.
bool removeAuthData(fyrne::ActionContext& context);

// Success when the action's entity carries the SingletonTag; else the InternalError "Action must be
// called on data root entity".
fyrne::Result<fyrne::Nothing> checkDataRootEntity(const fyrne::ActionContext& context);

// The error for a response whose status is not in 200..299: a BackendError from a readable API
// error body; else for 401 the AuthError "Unauthorized"; for 400 whose "error" is "invalid_grant"
// the AuthError "Invalid Grant"; else a NetworkError with the body text, or the status's reason
// phrase when the body is empty.
fyrne::Error makeResponseError(const fyrne::net::HttpResponse& response);

// Whether the error is an AuthError that a server answered: a refused token request (a refresh
// or a code exchange) or a refused access token after its renewal. The stored sign-in is of no
// more use then and the user must sign in again. An AuthError without a status (no tokens stored,
// or an empty refresh token) was refused before anything was sent and is not one.
bool isRefusedSignIn(const fyrne::Error& error);
bool isRefusedSignIn(const common::model::AuthError& error);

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
