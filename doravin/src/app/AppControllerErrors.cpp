/*
 * Turns failed actions into log lines, error records and an application status. The handlers that
 * registerErrorHandlers leaves with the runner receive the typed record of a failure. A fatal
 * internal error goes on to handleActionError, a refused sign-in to endRefusedSignIn, and a
 * backend error is only logged. handleActionError cancels the app and asset queues, then picks the
 * status from the payload's type and, for some types, stores the payload on the data root.
 */
#include "app/AppControllerPimpl.h"

#include <fmt/format.h>

#include <functional>
#include <string_view>

#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/Assert.h"
#include "fyrne/Logger.h"

namespace qeth::app {

namespace {

using common::model::AuthError;
using common::model::BackendError;
using common::model::InternalError;
using common::model::NetworkError;
using common::model::VersionMismatchError;

}  // namespace

void AppController::handleActionError(std::string_view instigator, const fyrne::Error& error) {
  Pimpl& p = *m_pimpl;
  const EntityId root = p.dataRoot();
  // Both queues are cancelled before the status check, so work queued since an earlier failure
  // stops as well. The lists, tokens and telemetry queues are not touched here.
  p.runner().cancelQueue(kAppQueue, false);
  p.runner().cancelQueue(kAssetQueue, false);
  // The first unstable error wins: after an internal error has set kUnstable, a later auth error
  // returns here, and neither the status nor the stored record is replaced.
  if (p.status() == AppStatus::kUnstable) {
    return;
  }

  const Any& payload = error.payload();
  // The record becomes a component of the data root, which the error view shows. A payload of an
  // unregistered type cannot be stored; the storage's refusal is dropped.
  const auto store = [&] {
    // An error without a payload has nothing to store; it matches none of the types below and ends
    // in the last branch.
    if (!payload.empty()) {
      (void)p.storage().assignOrUpdate(root, fyrne::ComponentData<>(payload));
    }
  };
  if (payload.tryGet<AuthError>() != nullptr) {
    p.logger->debug("App state change due to auth error instigated by {}: {}", instigator, error);
    p.setStatus(AppStatus::kAuthError);
  } else if (payload.tryGet<NetworkError>() != nullptr) {
    p.logger->debug("App state change due to network error instigated by {}: {}", instigator, error);
    // The connection view says what the request met: no answer, or the status of one.
    store();
    p.setStatus(AppStatus::kConnectionError);
  } else if (payload.tryGet<VersionMismatchError>() != nullptr) {
    p.logger->warn("App requires update due to version mismatch error instigated by {}: {}", instigator, error);
    p.setStatus(AppStatus::kUpdateRequired);
  } else if (payload.is<BackendError>()) {
    // is() has just matched the type, so the pointer must be set; the assertion states that before
    // the log call dereferences it.
    const auto* backendError = payload.tryGet<BackendError>();
    FYRNE_ASSERT(backendError != nullptr, "backendError != nullptr");
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to backend error instigated by {}: {} / {} - {}", instigator,
                    static_cast<int>(backendError->httpStatusCode), backendError->apiStatusCode,
                    backendError->details);
  } else if (payload.is<InternalError>()) {
    const auto* internalError = payload.tryGet<InternalError>();
    FYRNE_ASSERT(internalError != nullptr, "internalError != nullptr");
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to internal error instigated by {}: {}", instigator,
                    internalError->details);
  } else {
    // Payloads of any other type land here, and so do errors without one. No field is known, so
    // the log formats the whole error.
    p.setStatus(AppStatus::kUnstable);
    store();
    p.logger->error("App became unstable due to unknown error instigated by {}: {}", instigator, error);
  }
}

// Network and version mismatch errors get no handler here; handleActionError judges them when a
// caller passes an Error that carries them.
void AppController::registerErrorHandlers() {
  Pimpl& p = *m_pimpl;
  (void)p.runner().registerActionErrorHandler<InternalError>(std::function<void(const Any&, const InternalError&)>(
      [lifeline = p.lifeline](const Any& action, const InternalError& record) {
        if (lifeline->owner == nullptr) {
          return;
        }
        const std::string_view name = action.type().name;
        // Only a fatal record changes the status: wrapped in an Error again, it matches the
        // InternalError branch of handleActionError and gives kUnstable. Lower severities are just
        // logged at their own level.
        if (record.severity == fyrne::LogLevel::kFatal) {
          lifeline->owner->handleActionError(name, fyrne::Error(Any(record)));
          return;
        }
        // A record of information level (a first start's missing data file) is said as it is.
        fyrne::log(lifeline->owner->logger, record.severity,
                   record.severity > fyrne::LogLevel::kInfo ? fmt::format("Internal error caused by {}: {}", name, record.details)
                                                            : fmt::format("{}: {}", name, record.details));
      }));
  // A refused sign-in ends it wherever it shows: in the sign-in's own actions, in a catalog sync
  // or in a task's download.
  (void)p.runner().registerActionErrorHandler<AuthError>(std::function<void(const Any&, const AuthError&)>(
      [lifeline = p.lifeline](const Any& action, const AuthError& record) {
        if (lifeline->owner != nullptr) {
          // This does not go through handleActionError, whose auth branch sets the status but
          // stores no record.
          lifeline->owner->endRefusedSignIn(action.type().name, record);
        }
      }));
  (void)p.runner().registerActionErrorHandler<BackendError>(std::function<void(const Any&, const BackendError&)>(
      [lifeline = p.lifeline](const Any& action, const BackendError& record) {
        // The status stays as it is here; a backend error makes the app unstable only when it
        // reaches handleActionError.
        if (lifeline->owner != nullptr) {
          lifeline->owner->logger->error("Backend error caused by {}: {}", action.type().name, record.details);
        }
      }));
}

}  // namespace qeth::app
