#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/platform/CriticalSection.h"

#include "cloud/model/AuthData.h"

namespace qeth::common::model {
struct AuthError;
}

namespace qeth::cloud::actions {

// An error that carries the record (one of the common error records) as its payload.
template <typename Record>
fyrne::Error typedError(Record record) {
  return fyrne::Error(fyrne::Any(std::move(record)));
}

// The re-entrant refresh lock of the cloud services. A token refresh holds it from reading the
// stored refresh token to storing the answer; the request road takes it before it refreshes, so
// two overlapping requests never refresh with one refresh token twice. Take it before any storage
// lock.
fyrne::CriticalSection& authRefreshMutex(const fyrne::ActionContext& context);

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

// Whether the status is in 200..299.
bool isSuccessStatus(fyrne::net::HttpStatusCode status);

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

}  // namespace qeth::cloud::actions
