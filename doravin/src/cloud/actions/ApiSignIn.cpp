#include "cloud/actions/ApiSignIn.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "cloud/CloudModule.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/AuthData.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/MimeTypes.h"
#include "fyrne/net/actions/HttpPost.h"

namespace qeth::cloud::actions {
namespace {

using common::model::AuthError;
using common::model::NetworkError;
using fyrne::net::HttpStatusCode;

fyrne::Error authError(HttpStatusCode status, std::string text) {
  return fyrne::Error(fyrne::Any(AuthError(status, std::move(text))));
}

// A form post to the token endpoint with the common request settings.
fyrne::net::actions::HttpPost makeTokenRequest(const fyrne::ActionContext& context) {
  fyrne::net::actions::HttpPost post;
  post.url = makeTokenEndpoint(cloudModule(context).endpoints().signIn);
  post.setContentType(fyrne::net::kMimeFormUrlEncoded);
  return post;
}

// Sends the token request and stores the tokens of a successful answer on the action's entity.
fyrne::Result<fyrne::Nothing> requestTokens(fyrne::ActionContext& context, const fyrne::net::actions::HttpPost& post) {
  fyrne::Result<fyrne::net::HttpResponse> response = context.run(post, context.entityId());
  fyrne::Result<model::AuthData> tokens = [&]() -> fyrne::Result<model::AuthData> {
    if (!response) {
      return fyrne::Error(fyrne::Any(NetworkError(std::string(response.error().message()))));
    }
    const auto status = static_cast<unsigned>(response->statusCode);
    if (status < 200 || status > 299) {
      return makeResponseError(*response);
    }
    fyrne::Result<model::AuthData> decoded = response->parseBody<model::AuthData>();
    if (!decoded) {
      return fyrne::Error(fyrne::Any(common::model::BackendError(
          fmt::format("Failed to parse server response as {}: {}", fyrne::typeInfo<model::AuthData>().name,
                      decoded.error().message()))));
    }
    return decoded;
  }();
  if (!tokens) {
    // An error status without a readable API error body is a failed authorisation.
    if (const auto* network = tokens.error().payload().tryGet<NetworkError>();
        network != nullptr && network->statusCode != HttpStatusCode::kInvalid) {
      return authError(network->statusCode, "Authorization failed");
    }
    return tokens.error();
  }
  storeAuthData(context, std::move(*tokens));
  return fyrne::Nothing{};
}

}  // namespace

fyrne::Result<fyrne::Nothing> ApiSignIn::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  // Every token request runs under the one refresh lock, from reading the refresh token to storing
  // the answer: a rotated refresh token is never presented twice by overlapping refreshes, and no
  // refresh stores tokens over those of a sign-in that ended while it ran.
  const std::lock_guard lock(authRefreshMutex(context));
  fyrne::net::actions::HttpPost post = makeTokenRequest(context);
  post.params["client_id"] = fyrne::Any(std::string(kClientId));
  if (authCode) {
    // Only a code that an accepted redirect delivered is exchanged, with the verifier and redirect
    // URI of that sign-in; the stored tokens are not read.
    std::optional<CodeGrant> grant = cloudModule(context).pendingSignIns().takeCodeGrant(*authCode);
    if (!grant) {
      return authError(HttpStatusCode::kInvalid, "Invalid authorization data");
    }
    post.params["code"] = fyrne::Any(*authCode);
    post.params["code_verifier"] = fyrne::Any(std::move(grant->verifier));
    post.params["grant_type"] = fyrne::Any(std::string("authorization_code"));
    post.params["redirect_uri"] = fyrne::Any(std::move(grant->redirectUri));
    return requestTokens(context, post);
  }

  std::optional<model::AuthData> stored = readAuthData(context);
  if (!stored) {
    return authError(HttpStatusCode::kInvalid, "Authorization data not found");
  }
  if (stored->refresh_token.empty()) {
    return authError(HttpStatusCode::kInvalid, "Invalid authorization data");
  }
  post.params["grant_type"] = fyrne::Any(std::string("refresh_token"));
  post.params["refresh_token"] = fyrne::Any(std::move(stored->refresh_token));
  return requestTokens(context, post);
}

}  // namespace qeth::cloud::actions
