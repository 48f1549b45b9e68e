/*
 * Fills the telemetry service and decides when its records are sent. One upload runs at a time:
 * the periodic check or a finished sign-in starts it, and onTelemetryUploadEnded works out when
 * the next is due. The privacy settings switch logs and metrics separately, and switching both off
 * drops what is held. Finalizers for HTTP requests add connect times; they reach the service
 * through the shared lifeline and its lock, not through the controller.
 */
#include "app/AppControllerPimpl.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/model/PrivacySettings.h"
#include "app/telemetry/TelemetryService.h"
#include "fyrne/Assert.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"

namespace qeth::app {

namespace {

// Wall-clock time since the epoch, used as the timestamp of log events. The upload schedule uses
// clock() instead.
long long nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Uses telemetry without a null test, so the caller has to make it, as onRestoreAppDataFinished
// does.
void AppController::Pimpl::recordRestore(const model::RestoreAppDataResult& result) const {
  const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  telemetry->addCounter("restoreAppData_total", 1.0,
                        {{"foundUserData", flag(result.foundLegacyUserData)},
                         {"importedUserData", flag(result.importedLegacyUserData)},
                         {"foundProductData", flag(result.foundLegacyProductData)},
                         {"importedProductData", flag(result.importedLegacyProductData)},
                         {"importedVariantCount", std::to_string(result.importedLocalProductVariantCount)},
                         {"skippedVariantCount", std::to_string(result.skippedLocalProductVariantCount)}});
  // The counter above counts every finished restore; the log event is only for one that found data
  // of a previous installation. A fresh computer therefore adds a count with "false" labels and no
  // event.
  if (!result.foundLegacyUserData && !result.foundLegacyProductData) {
    return;
  }
  const bool failed = result.legacyUserDataImportError || result.legacyProductDataImportError;
  telemetry->addLogEvent(
      nowNanoseconds(), "app", failed ? 4 : 2,
      fmt::format("Imported legacy data from previous installation: ud {} iud {} fpd {} ipd {} ivc {} svc {} - "
                  "ude \"{}\" - pde \"{}\"",
                  result.foundLegacyUserData, result.importedLegacyUserData, result.foundLegacyProductData,
                  result.importedLegacyProductData, result.importedLocalProductVariantCount,
                  result.skippedLocalProductVariantCount, result.legacyUserDataImportError.value_or("OK"),
                  result.legacyProductDataImportError.value_or("OK")));
}

void AppController::Pimpl::startTelemetryUpload() {
  if (telemetryUploading) {
    return;
  }
  auto started = runner().runAsync(actions::kTelemetryUploadQueue, Any(actions::FlushTelemetry{}), EntityId{0});
  // If the upload could not be started, the flag and the due time stay as they are, so the next
  // periodic check tries again.
  if (!started) {
    return;
  }
  telemetryUploading = true;
  telemetryUpload.emplace(std::move(*started));
  telemetryUpload->setResultCallback([this](const fyrne::Result<Any>& outcome) {
    // An error, or a result that holds no bool, counts as not sent, just like an explicit false.
    // Cancellation is reported separately with an empty optional, because it says nothing about
    // the endpoint.
    const bool* sent = outcome ? outcome->tryGet<bool>() : nullptr;
    onTelemetryUploadEnded(sent != nullptr && *sent);
  });
  telemetryUpload->setCanceledCallback([this] { onTelemetryUploadEnded(std::nullopt); });
}

// Called repeatedly with the current status; does nothing unless online, with a service and with
// no upload under way.
void AppController::Pimpl::uploadTelemetryWhenDue(AppStatus status) {
  if (telemetry == nullptr || status != AppStatus::kOnline || telemetryUploading) {
    return;
  }
  // The pass requested below comes one millisecond after the due time, so that this test holds
  // when the loop wakes and it need not ask for another short wait.
  if (clock() >= nextTelemetryUpload) {
    startTelemetryUpload();
    return;
  }
  // The main loop sleeps while nothing happens: it wakes for the next upload.
  fyrne::LoopSchedule::main().requestPassIn(nextTelemetryUpload - clock() + std::chrono::milliseconds(1));
}

// Takes three outcomes: true restores the normal interval, false lengthens the wait, and an empty
// optional (cancelled) leaves the wait as it was. The flag is cleared in all three, or no further
// upload could start.
void AppController::Pimpl::onTelemetryUploadEnded(std::optional<bool> sent) {
  telemetryUploading = false;
  if (sent == true) {
    telemetryWait = kTelemetryUploadInterval;
  } else if (sent == false) {
    // Doubles up to the cap. Were the interval 300 s and the cap 1800 s, failures in a row would
    // give 600, 1200, 1800 and again 1800 s. A lengthened wait also keeps onLoginAndSyncFinished
    // from uploading at once.
    telemetryWait = std::min(telemetryWait * 2, kTelemetryRetryCap);
    logger->info("Telemetry upload failed; next attempt in {} s", telemetryWait.count());
  }
  // The wait counts from the end of the upload, not from its start, so a slow upload does not make
  // the next one due immediately.
  nextTelemetryUpload = clock() + telemetryWait;
}

// Applies the privacy settings of the entity to the telemetry service. The first call only
// configures the service; later calls also record which of the two switches changed.
void AppController::onPrivacySettingsChanged(EntityId entity) {
  Pimpl& p = *m_pimpl;
  if (!p.storage().has(entity, typeInfo<model::PrivacySettings>().id)) {
    return;
  }
  auto privacySettings = p.storage().get<model::PrivacySettings>(entity);
  FYRNE_ASSERT(privacySettings && privacySettings->value() != nullptr, "privacySettings");
  const model::PrivacySettings settings = *privacySettings->value();
  TelemetryService* telemetry = p.telemetry;
  const bool wasConfigured = telemetry != nullptr && telemetry->configured().load();
  p.logger->info("Handling change of privacy settings... was already configured: {} - diag: {} - usage: {}",
                 wasConfigured, settings.enableDiagnostics, settings.enableUsageStatistics);
  if (telemetry == nullptr) {
    return;
  }
  // The old values are read before the stores below replace them; the comparisons at the end need
  // both.
  const bool hadLogs = telemetry->includeLogs().load();
  const bool hadMetrics = telemetry->includeMetrics().load();
  telemetry->includeLogs().store(settings.enableDiagnostics);
  telemetry->includeMetrics().store(settings.enableUsageStatistics);
  telemetry->configured().store(true);
  if (!settings.enableDiagnostics && !settings.enableUsageStatistics) {
    // Nothing may leave any more: what was kept goes at once, so that switching on again later
    // sends only what is collected from then on.
    telemetry->discardAll();
  }
  // On the first call the old flags are just the service's initial state, so a difference from the
  // settings is not a change the user made.
  if (!wasConfigured) {
    return;
  }
  const auto record = [&](std::string_view text) { telemetry->addLogEvent(nowNanoseconds(), "app.telemetry", 2, text); };
  if (hadLogs != settings.enableDiagnostics) {
    record(settings.enableDiagnostics ? "Diagnostics enabled" : "Diagnostics disabled");
  }
  if (hadMetrics != settings.enableUsageStatistics) {
    record(settings.enableUsageStatistics ? "Usage statistics enabled" : "Usage statistics disabled");
  }
}

namespace {

// Records the connect time of a finished request as "httpConnectTimeSeconds", labelled with the
// address without its user part, query and fragment (a package address the cloud hands out is
// signed in its query); nothing for a request that asked not to be logged, was cancelled or
// failed.
template <typename Owner>
void recordConnectTime(Owner& lifeline, std::string_view method, const fyrne::ActionContext* context,
                       const std::string& url, bool suppressLogging, const fyrne::Result<Any>& outcome) {
  // A null context counts as not cancelled, so such a request is still recorded.
  if (suppressLogging || (context != nullptr && !context->shouldRun()) || !outcome) {
    return;
  }
  const auto* response = outcome->tryGet<fyrne::net::HttpResponse>();
  if (response == nullptr) {
    return;
  }
  const TelemetryService::Labels labels{{"method", std::string(method)},
                                        {"url", fyrne::redactedUrl(url)},
                                        {"status", std::to_string(static_cast<int>(response->statusCode))}};
  // The labels are built before the lock is taken, to hold it briefly. It covers both the test and
  // the use, so the service cannot go away between them, provided that whoever clears the pointer
  // takes the same lock.
  const std::scoped_lock lock(lifeline.telemetryLock);
  if (lifeline.telemetry != nullptr) {
    lifeline.telemetry->addHistogram("httpConnectTimeSeconds", response->connectTimeSeconds, labels);
  }
}

}  // namespace

// Registers one finalizer for each request type. Each holds its own copy of the lifeline pointer,
// so a request that ends after the controller is gone still finds a valid lock and a pointer it
// can test.
void AppController::registerActionFinalizers() {
  Pimpl& p = *m_pimpl;
  using fyrne::net::actions::HttpGet;
  using fyrne::net::actions::HttpPost;
  (void)p.runner().registerActionFinalizer<HttpGet>(
      [lifeline = p.lifeline](const fyrne::ActionContext* context, const HttpGet& request, const fyrne::Result<Any>& outcome) {
        recordConnectTime(*lifeline, "GET", context, request.url, request.suppressLogging, outcome);
      });
  (void)p.runner().registerActionFinalizer<HttpPost>(
      [lifeline = p.lifeline](const fyrne::ActionContext* context, const HttpPost& request, const fyrne::Result<Any>& outcome) {
        recordConnectTime(*lifeline, "POST", context, request.url, request.suppressLogging, outcome);
      });
}

}  // namespace qeth::app
