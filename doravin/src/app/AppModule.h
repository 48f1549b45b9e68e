#pragma once

#include <chrono>
#include <memory>

#include "app/telemetry/TelemetryOwner.h"
#include "fyrne/Module.h"
#include "fyrne/fwd.h"

namespace qeth::app {

class AppController;
class AudioController;
class GuiController;
class LogSetup;
class TaskController;
class TelemetryService;

// The module "app": the application's own module. Its load step brings in the modules the
// application needs and the log set-up; its start steps mount the file systems, enable the
// download cache and create and start the controllers; each tick runs the controllers; its
// shutdown saves what must survive the process, in a fixed order.
class AppModule : public fyrne::Module<fyrne::StringId{"app"}>, public TelemetryOwner {
public:
  // The telemetry backup file in the "logs" folder of the local application data.
  static constexpr const char* kTelemetryBackupName = "tlm.bak";

  AppModule();
  ~AppModule() override;

  // The binding: the application metadata in the module's attribute group, then the
  // application's types in their fixed order.
  static void registerTypes(fyrne::TypeDb& db);
  static void bindTypes(fyrne::TypeDb& db) { registerTypes(db); }

  // Loads "vfs" (and mounts the native file system), "audio" (over the audio system that
  // $DORAVIN_AUDIO_DRIVER chooses), "cloud", "common" and "db", loads the telemetry backup and
  // creates the log set-up.
  fyrne::Result<fyrne::Nothing> prepare() override;
  // Mounts "res" and the HTTP file system with its download cache, sets the resource queue
  // limit and the retention limits, creates and starts the application, task, GUI (its font)
  // and audio controllers.
  fyrne::Result<fyrne::Nothing> start() override;
  // Runs Startup on the data root entity, then opens the main window with its documents.
  fyrne::Result<fyrne::Nothing> postStart() override;
  // The application controller's tick, then the task controller's.
  void update() override;
  // Flushes telemetry (within kShutdownUploadLimit), closes the audio device and drops the audio
  // and GUI controllers, stops the task queues, saves the user data, the cache state, flushes the
  // log sinks and saves the telemetry backup, in this order.
  void shutdown() override;
  // What the telemetry upload may take of the shutdown: an upload still running is cancelled,
  // and the last one gets what is left of this. What they do not send stays in the backup file
  // for the next start.
  static constexpr std::chrono::milliseconds kShutdownUploadLimit{1000};

  TelemetryService& telemetry() override;
  // Null outside start and shutdown.
  AppController* appController();
  TaskController* taskController();
  LogSetup* logSetup();
  GuiController* guiController();
  AudioController* audioController();

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
