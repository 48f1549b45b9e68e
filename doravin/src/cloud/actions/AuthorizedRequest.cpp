#include "cloud/actions/AuthorizedRequest.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "fyrne/net/HttpStatusCode.h"

#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/Util.h"
#include "cloud/model/AuthData.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"

namespace qeth::cloud::actions {
namespace {

using fyrne::net::HttpStatusCode;

// Header names compare without regard to ASCII letter case.
bool isHeaderName(std::string_view key, std::string_view name) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(key, name, [&](char x, char y) { return lower(x) == lower(y); });
}

// The access token stored now; none without AuthData.
std::optional<std::string> storedAccessToken(fyrne::ActionContext& context) {
  std::optional<model::AuthData> tokens = readAuthData(context);
  if (!tokens) {
    return std::nullopt;
  }
  return std::move(tokens->access_token);
}

// Sets the bearer header from the stored access token; the token set, or none when there is no
// AuthData or its access token is empty.
std::optional<std::string> applyStoredToken(fyrne::ActionContext& context, fyrne::Dictionary<std::string>& headers) {
  std::optional<std::string> token = storedAccessToken(context);
  if (!token || token->empty()) {
    return std::nullopt;
  }
  for (auto it = headers.begin(); it != headers.end();) {
    it = isHeaderName(it->key, "authorization") ? headers.erase(it) : it + 1;
  }
  headers["authorization"] = "Bearer " + *token;
  return token;
}

// Renews the tokens for a request that carried `carriedToken` (empty when it had none) and sets
// the bearer header; the token now carried. Under the refresh lock: when another request has
// stored a different access token meanwhile, that one is used and the sign-in server is not asked;
// otherwise ApiSignIn refreshes. A refresh that leaves no access token is refused, so the request
// is never sent without one.
fyrne::Result<std::string> refresh(fyrne::ActionContext& context, fyrne::Dictionary<std::string>& headers,
                                   const std::string& carriedToken) {
  {
    const std::lock_guard lock(authRefreshMutex(context));
    const std::optional<std::string> stored = storedAccessToken(context);
    if (!stored || stored->empty() || *stored == carriedToken) {
      fyrne::Result<fyrne::Nothing> refreshed = context.run(ApiSignIn{}, dataRootEntity(context));
      if (!refreshed) {
        return refreshed.error();
      }
    }
  }
  std::optional<std::string> token = applyStoredToken(context, headers);
  if (!token) {
    return typedError(common::model::AuthError(HttpStatusCode::kInvalid, "Invalid authorization data"));
  }
  return std::move(*token);
}

fyrne::Error makeTransferError(const fyrne::Error& failure) {
  return typedError(common::model::NetworkError(std::string(failure.message())));
}

}  // namespace

bool applyBearerToken(fyrne::ActionContext& context, fyrne::Dictionary<std::string>& headers) {
  return applyStoredToken(context, headers).has_value();
}

namespace detail {

fyrne::Result<fyrne::net::HttpResponse> sendAuthorized(fyrne::ActionContext& context,
                                                       fyrne::Dictionary<std::string>& headers,
                                                       const void* request, SendRequest send) {
  // 1. Tokens.
  if (!storedAccessToken(context)) {
    return typedError(common::model::InternalError(fyrne::LogLevel::kError, "Authorization data not found"));
  }
  // 2. and 3. A refresh when there is no access token, then the bearer header.
  bool refreshed = false;
  std::optional<std::string> carried = applyStoredToken(context, headers);
  if (!carried) {
    fyrne::Result<std::string> renewed = refresh(context, headers, {});
    if (!renewed) {
      return renewed.error();
    }
    carried = std::move(*renewed);
    refreshed = true;
  }

  // 4. and 5. Send; without a response the cancellation decides.
  fyrne::Result<fyrne::net::HttpResponse> response = send(context, request);
  if (!response) {
    return context.shouldRun() ? makeTransferError(response.error()) : fyrne::Error("Action was canceled");
  }
  // 6. One refresh and second send after a 401.
  if (response->statusCode == HttpStatusCode::kUnauthorized && !refreshed) {
    if (auto renewed = refresh(context, headers, *carried); !renewed) {
      return renewed.error();
    }
    response = send(context, request);
    if (!response) {
      return makeTransferError(response.error());
    }
  }
  // 7. and 8.
  if (isSuccessStatus(response->statusCode)) {
    return response;
  }
  if (!context.shouldRun()) {
    return fyrne::Error("Action was canceled");
  }
  return makeResponseError(*response);
}

fyrne::Error makeDecodingError(const fyrne::Error& decoding) {
  return typedError(common::model::BackendError(std::string(decoding.message())));
}

}  // namespace detail

}  // namespace qeth::cloud::actions
