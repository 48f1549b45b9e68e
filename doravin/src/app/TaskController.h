#pragma once

#include <memory>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"

namespace spdlog {
class logger;
}

namespace qeth::app {

class TelemetryService;

// Runs the product tasks' steps on the queues "download" (two at a time) and "extract" (one at a
// time). So far it owns the two queues and the finalizers of the download and extract steps; the
// scheduling of the tasks comes later.
//
// Main thread only. The System outlives the controller; finalizers it leaves with the action
// runner do nothing once the controller is gone.
class TaskController {
public:
  // `telemetry` may be null.
  TaskController(const fyrne::SystemContext& context, std::shared_ptr<spdlog::logger> logger,
                 TelemetryService* telemetry);
  ~TaskController();
  TaskController(const TaskController&) = delete;
  TaskController& operator=(const TaskController&) = delete;

  // Sets the queue limits and registers the step finalizers. Always succeeds.
  fyrne::Result<fyrne::Nothing> initialize();
  // Once per frame.
  void tick();
  // Cancels both queues, waits for their running steps and collects them, so that every
  // finalizer and finished callback of theirs has run when this returns.
  void shutdown();

private:
  struct Pimpl;
  std::shared_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
