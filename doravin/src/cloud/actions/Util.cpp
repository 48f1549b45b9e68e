#include "cloud/actions/Util.h"

#include "fyrne/Assert.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/net/HttpStatusCode.h"

#include "cloud/CloudServices.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/QvApiError.h"
#include "common/HttpReasonPhrase.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"

namespace qeth::cloud::actions {

using fyrne::net::HttpStatusCode;

fyrne::CriticalSection& authRefreshMutex(const fyrne::ActionContext& context) {
  return cloudServices(context).refreshMutex;
}

bool isSuccessStatus(HttpStatusCode status) {
  const auto number = static_cast<int>(status);
  return number >= 200 && number <= 299;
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
  FYRNE_ASSERT(!isSuccessStatus(response.statusCode), "makeResponseError takes an unsuccessful response");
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

}  // namespace qeth::cloud::actions
