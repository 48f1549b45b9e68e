#pragma once

#include <memory>

#include "app/TaskController.h"
#include "fyrne/Logger.h"
#include "fyrne/Module.h"

namespace qeth::app {
class TelemetryService;
}

namespace qeth::app::testing {

// Owns a task controller as the application module does: made and initialised in the start
// step, ticked on every update, stopped and destroyed in the shutdown step.
class TaskControllerModule : public fyrne::Module<fyrne::StringId{"tasks"}> {
public:
  // `telemetry` may be null; it must outlive the module.
  explicit TaskControllerModule(TelemetryService* telemetry = nullptr) : m_telemetry(telemetry) {}

  fyrne::Result<fyrne::Nothing> start() override {
    m_controller = std::make_unique<TaskController>(context(), fyrne::getLogger("app.tasks"), m_telemetry);
    return m_controller->initialize();
  }
  void update() override {
    if (m_controller) {
      m_controller->tick();
    }
  }
  void shutdown() override {
    if (m_controller) {
      m_controller->shutdown();
      m_controller.reset();
    }
  }
  TaskController& controller() { return *m_controller; }

private:
  TelemetryService* m_telemetry;
  std::unique_ptr<TaskController> m_controller;
};

}  // namespace qeth::app::testing
