#include "cloud/actions/Util.h"

#include <algorithm>
#include <string_view>

#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Storage.h"
#include "fyrne/SystemContext.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/net/HttpStatusCode.h"

#include "cloud/CloudModule.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/QvApiError.h"
#include "common/HttpReasonPhrase.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"

namespace qeth::cloud::actions {
namespace {

using fyrne::net::HttpStatusCode;

template <typename Record>
fyrne::Error typedError(Record record) {
  return fyrne::Error(fyrne::Any(std::move(record)));
}

bool isSuccess(HttpStatusCode code) {
  const auto number = static_cast<int>(code);
  return number >= 200 && number <= 299;
}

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

CloudModule& cloudModule(const fyrne::ActionContext& context) {
  const fyrne::ActionRunner* runner = context.runner();
  const fyrne::ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  auto* module = modules != nullptr ? dynamic_cast<CloudModule*>(modules->find(CloudModule::kId)) : nullptr;
  if (module == nullptr) {
    fyrne::Error("Module not available").raise();
  }
  return *module;
}

std::recursive_mutex& authRefreshMutex(const fyrne::ActionContext& context) {
  return cloudModule(context).refreshMutex();
}

fyrne::EntityId dataRootEntity(fyrne::ActionContext& context) {
  FYRNE_ASSERT(context.storage() != nullptr);
  return context.storage()->assure<fyrne::core::SingletonTag>().first;
}

TokenStore tokenStore(fyrne::ActionContext& context) {
  if (fyrne::Storage* target = context.target(); target != nullptr && target != context.storage()) {
    if (fyrne::Result<fyrne::EntityId> root = target->find(fyrne::EntityId{0}, fyrne::typeInfo<fyrne::core::SingletonTag>().id)) {
      return {target, *root};
    }
  }
  if (context.storage() == nullptr) {
    return {};
  }
  return {context.storage(), dataRootEntity(context)};
}

std::optional<model::AuthData> readAuthData(fyrne::ActionContext& context) {
  const TokenStore store = tokenStore(context);
  if (store.storage == nullptr) {
    return std::nullopt;
  }
  auto tokens = store.storage->get<model::AuthData>(store.entity);
  if (!tokens || tokens->value() == nullptr) {
    return std::nullopt;
  }
  return *tokens->value();
}

bool storeAuthData(fyrne::ActionContext& context, model::AuthData tokens) {
  const TokenStore store = tokenStore(context);
  return store.storage != nullptr && store.storage->assignOrUpdate(store.entity, std::move(tokens)).hasValue();
}

bool removeAuthData(fyrne::ActionContext& context) {
  const TokenStore store = tokenStore(context);
  return store.storage != nullptr && store.storage->remove(store.entity, fyrne::typeInfo<model::AuthData>().id);
}

fyrne::Result<fyrne::Nothing> checkDataRootEntity(const fyrne::ActionContext& context) {
  fyrne::Storage* storage = context.storage();
  if (storage == nullptr || !storage->get<fyrne::core::SingletonTag>(context.entityId())) {
    return typedError(common::model::InternalError(fyrne::LogLevel::kError, "Action must be called on data root entity"));
  }
  return fyrne::Nothing{};
}

fyrne::Error makeResponseError(const fyrne::net::HttpResponse& response) {
  FYRNE_ASSERT(!isSuccess(response.statusCode), "makeResponseError takes an unsuccessful response");
  if (fyrne::Result<model::QvApiError> apiError = response.parseBody<model::QvApiError>()) {
    return typedError(apiError->toBackendError(response.statusCode));
  }
  if (response.statusCode == HttpStatusCode::kUnauthorized) {
    return typedError(common::model::AuthError(HttpStatusCode::kUnauthorized, "Unauthorized"));
  }
  if (response.statusCode == HttpStatusCode::kBadRequest) {
    if (auto pairs = response.parseBodyToDictionary()) {
      auto entry = pairs->find("error");
      if (entry != pairs->end() && entry->value.tryConvert<std::string>() == "invalid_grant") {
        return typedError(common::model::AuthError(HttpStatusCode::kBadRequest, "Invalid Grant"));
      }
    }
  }
  common::model::NetworkError error(response.body.empty()
                                        ? std::string(common::httpReasonPhrase(response.statusCode))
                                        : std::string(response.body.begin(), response.body.end()));
  error.statusCode = response.statusCode;
  return typedError(std::move(error));
}

bool isRefusedSignIn(const fyrne::Error& error) {
  const auto* refused = error.payload().tryGet<common::model::AuthError>();
  return refused != nullptr && isRefusedSignIn(*refused);
}

bool isRefusedSignIn(const common::model::AuthError& error) {
  return error.statusCode != HttpStatusCode::kInvalid;
}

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
  if (isSuccess(response->statusCode)) {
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
