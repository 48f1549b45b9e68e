#include "cloud/actions/ApiSignIn.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cloud/CloudServices.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/AuthData.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/NetworkError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Dictionary.h"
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
  post.url = makeTokenEndpoint(cloudServices(context).endpoints.signIn);
  post.setContentType(fyrne::net::kMimeFormUrlEncoded);
  return post;
}

// The text of a member of the answer's error body (serverWords); empty when it has none.
std::string memberText(const fyrne::Dictionary<fyrne::Any>& body, std::string_view key) {
  const auto entry = body.find(key);
  return entry != body.end() ? serverWords(entry->value.tryConvert<std::string>().value_or("")) : std::string();
}

// The sign-in server's own words on a refused token request: its "error" and
// "error_description", as "invalid_client: client authentication failed"; empty when the body
// names no error. A bare "invalid_grant" adds nothing to "Invalid Grant" and is left out.
std::string refusalCause(const fyrne::net::HttpResponse& response) {
  const fyrne::Result<fyrne::Dictionary<fyrne::Any>> body = response.parseBodyToDictionary();
  if (!body) {
    return {};
  }
  const std::string error = memberText(*body, "error");
  const std::string description = memberText(*body, "error_description");
  if (error.empty() || (description.empty() && error == "invalid_grant")) {
    return {};
  }
  return description.empty() ? error : fmt::format("{}: {}", error, description);
}

// The error of an unsuccessful answer of the token endpoint: an error status without a readable
// API error body is a failed authorisation. The sign-in server's words on why go with it, and
// the refusal is logged on "cloud" (the answer carries no secret).
fyrne::Error refusalError(const fyrne::ActionContext& context, const fyrne::net::HttpResponse& response) {
  fyrne::Error error = makeResponseError(response);
  std::optional<AuthError> refused;
  if (const auto* auth = error.payload().tryGet<AuthError>()) {
    refused = *auth;
  } else if (const auto* network = error.payload().tryGet<NetworkError>()) {
    refused = AuthError(network->statusCode, "Authorization failed");
  }
  const std::string cause = refusalCause(response);
  cloudServices(context).logger->warn("The sign-in server answered the token request with HTTP {}{}",
                                     static_cast<int>(response.statusCode), cause.empty() ? "" : ": " + cause);
  if (!refused) {
    return error;
  }
  if (!cause.empty()) {
    refused->details = fmt::format("{} ({})", refused->details, cause);
  }
  return fyrne::Error(fyrne::Any(std::move(*refused)));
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
      return refusalError(context, *response);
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
    std::optional<CodeGrant> grant = cloudServices(context).pendingSignIns.takeCodeGrant(*authCode);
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
