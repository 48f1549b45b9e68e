#pragma once

#include <memory>

#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"

namespace spdlog {
class logger;
}

namespace qeth::app {

class TelemetryService;

// Drives every product task, from the moment its entity (a child of the data root) gains a
// `ProductTask` until that component is removed: once per tick it notices new and removed tasks
// and starts at most one cleanup, or one download and one extraction, on the queues "download"
// (two at a time) and "extract" (one at a time, shared by extractions and cleanups). It keeps
// each task's phase, carries out the task actions through their hooks, folds the steps'
// progress and outcomes into the task, and cancels the transfer queues when the application
// leaves its online state. A task that fails (but for a file conflict, a question to the user)
// has its extraction rolled back at once and waits in Error over the installed version. A task
// that enters its cleanup stage starts its cleanup only once a save of the user data
// (`DoSaveUserData`) that began after that moment has been written: what is on disk about the
// task describes the folder whenever the cleanup is cut short.
//
// Main thread only. The steps run on workers and reach the task only through their reports,
// which the runner hands to the controller on the main thread. In-flight steps are found by
// asking the action runner, never kept in a list of the controller's own. The System outlives
// the controller; hooks it leaves with the action runner do nothing once the controller is gone.
class TaskController {
public:
  // `telemetry` may be null: nothing is counted then.
  TaskController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                 TelemetryService* telemetry);
  ~TaskController();
  TaskController(const TaskController&) = delete;
  TaskController& operator=(const TaskController&) = delete;

  // Sets the queue limits, registers the action hooks and step handlers and connects the
  // observers of the tasks and of the application status. Always succeeds.
  fyrne::Result<fyrne::Nothing> initialize();
  // Once per tick: new and removed tasks, a status not yet acted on, then the scheduling pass.
  void onProductTasksChanged();
  // The same; the application module's name for the per-tick call.
  void tick() { onProductTasksChanged(); }
  // Cancels the transfer queues when the status changed since the controller last acted on it
  // (here or at a tick) and the application is not online.
  void onAppStatusChanged();
  // Cancels both queues, waits for their running steps and collects them, so that every
  // handler of theirs has run when this returns.
  void shutdown();

  // Whether a step was started for the task entity.
  bool tryStartDownload(fyrne::EntityId entity);
  bool tryStartExtraction(fyrne::EntityId entity);
  bool tryStartCleanup(fyrne::EntityId entity);
  // Derives the task's phase from its tags and in-flight steps and writes it.
  void updateTaskPhase(fyrne::EntityId entity);
  // Resumes, pauses, or cancels (a completed task: dismisses) the task.
  void startTask(fyrne::EntityId entity);
  void suspendTask(fyrne::EntityId entity);
  void cancelTask(fyrne::EntityId entity);
  // Finishes the task when all its packages are extracted; whether it did.
  bool checkTaskCompletion(fyrne::EntityId entity);

private:
  struct Pimpl;
  std::shared_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
