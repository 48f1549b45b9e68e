#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"
#include "fyrne/fwd.h"

namespace spdlog {
class logger;
}

namespace qeth::app {

class TelemetryService;

// The application's state controller. It owns the application status (AppState.status on the
// data root entity), loads the saved data at start, turns the failures of actions into states,
// applies the privacy settings to telemetry, takes sign-in redirects, keeps the product and asset
// lists sorted and filtered, saves the user data every 60 seconds while offline or online, uploads
// the telemetry while online (after a sign-in, then every 60 seconds, waiting longer after failed
// uploads), and saves user and partner data at shutdown. Its queues are "app", "asset", "lists"
// and "telemetry" (actions::kTelemetryUploadQueue), one action at a time each. Each job has a file
// of its own (AppController*.cpp), listed in AppControllerPimpl.h.
//
// Everything here runs on the main thread, except the HTTP finalizers, which record connect times
// on the thread of the request. The System (its storage, action runner, event manager and modules)
// outlives the controller; the hooks, finalizers and error handlers it leaves with the action
// runner do nothing once the controller is gone, and its signal connections and the handles of the
// actions it queued end with it. One controller per System: it takes the cloud module's redirect
// handler while it lives.
class AppController {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds kUserDataSaveInterval{60};
  // The wait between telemetry uploads. After a failed upload the wait doubles, up to
  // kTelemetryRetryCap, so that an endpoint that keeps failing gets an attempt every half hour
  // rather than every minute, and the records still go out within half an hour of its return;
  // an upload that sends sets the interval again.
  static constexpr std::chrono::seconds kTelemetryUploadInterval{60};
  static constexpr std::chrono::seconds kTelemetryRetryCap{1800};

  // `telemetry` may be null: the telemetry steps are then skipped. `clock` is the steady clock
  // the periodic save and upload read.
  AppController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                TelemetryService* telemetry, Clock clock = &std::chrono::steady_clock::now);
  ~AppController();
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  // Creates the queues, registers the handlers and callbacks, attaches the observers, writes this
  // build's AppData and loads the saved data; a failed load settles the status (kUpdateRequired)
  // or asks for an import and a first sync. Always succeeds.
  fyrne::Result<fyrne::Nothing> start();
  // Once per frame: in kOffline and kOnline, re-sorts and re-filters what the observers saw
  // changing and saves the user data when the interval has passed; in kOnline, uploads the
  // telemetry when its wait has passed.
  void tick();
  // Sets kShutdown, cancels the queues (waiting for running actions) and saves user and partner
  // data.
  void shutdown();

  // Turns the failure of `instigator` into a status by the type of the error's payload; first
  // cancels the queues "app" and "asset". An unstable application stays unstable.
  void handleActionError(std::string_view instigator, const fyrne::Error& error);
  // Applies the entity's PrivacySettings to the telemetry service.
  void onPrivacySettingsChanged(fyrne::EntityId entity);
  // Signs in with the code of a sign-in redirect, if the cloud module accepts it as the answer to
  // a sign-in this instance started (one that carries the sign-in server's error instead is kept
  // for the sign-in view); anything else is dropped with an error line.
  void handleLoginRedirect(const fyrne::Path& path);

private:
  struct Pimpl;
  struct Lifeline;

  void registerEventHandlers();
  void registerActionHooks();
  void registerErrorHandlers();
  void connectActionCallbacks();
  void registerActionFinalizers();

  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
