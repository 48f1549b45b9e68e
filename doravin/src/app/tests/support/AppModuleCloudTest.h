#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/sink.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppModule.h"
#include "app/LogSetup.h"
#include "app/model/AppState.h"
#include "app/model/PrivacySettings.h"
#include "app/telemetry/TelemetryService.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "support/CloudApiTest.h"
#include "support/GuiTestHooks.h"
#include "support/TempFolder.h"

namespace qeth::app::testing {

using cloud::test::apiPath;
using cloud::test::jsonAnswer;

// The whole application module, with its controller, against the fake cloud API.
class AppCloudModuleTest : public cloud::test::CloudApiTest {
protected:
  void SetUp() override {
    m_environment.set("LOCALAPPDATA", m_folder.native("local").string());
    CloudApiTest::SetUp();
  }
  void TearDown() override {
    // The module's shutdown logs through the sinks, so they go after the System stopped.
    stopApp();
    for (const auto& sink : {m_fileSink, m_telemetrySink}) {
      if (sink) {
        fyrne::detail::distributingSink()->remove_sink(sink);
      }
    }
    CloudApiTest::TearDown();
    GuiTestHooks::resetHooks();
  }

  void loadFurtherModules() override {
    ASSERT_TRUE(GuiTestHooks::load(host().system()).hasValue());
    GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
    auto app = host().system().loadModule<AppModule>();
    ASSERT_TRUE(app.hasValue()) << app.error().message();
    m_app = *app;
    if (LogSetup* logs = m_app->logSetup()) {
      m_fileSink = logs->fileSink();
      m_telemetrySink = logs->telemetrySink();
    }
  }

  // Starts the application against the fake cloud and leaves it online with usage statistics
  // allowed and an empty telemetry buffer; the import of earlier data that the start queued is
  // cancelled before it runs.
  void startApp(nlohmann::json routes) {
    routes["GET /probe"] = nlohmann::json::array({jsonAnswer(200, nlohmann::json::object())});
    routes["POST /probe"] = nlohmann::json::array({jsonAnswer(200, nlohmann::json::object())});
    start({{"routes", routes}});
    runner().cancelQueue("app", true);
    host().tick();
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{AppStatus::kOnline}));
    setPrivacy(true, true);
    (void)telemetry().takeBuffered();
  }

  // Stops the System, which destroys the modules.
  void stopApp() {
    if (m_module != nullptr) {
      m_module->setRedirectHandler({});
      m_module = nullptr;
    }
    host().system().stop();
  }

  fyrne::ActionRunner& runner() { return host().runner(); }
  TelemetryService& telemetry() { return m_app->telemetry(); }

  void setPrivacy(bool diagnostics, bool usage) {
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::PrivacySettings{diagnostics, usage}));
  }

  // The buffer's records as "log <message>" and "metric <name>", logs first.
  std::vector<std::string> buffered() {
    const std::scoped_lock lock(telemetry().lock());
    std::vector<std::string> found;
    for (const auto& item : telemetry().buffered().logs) {
      found.push_back("log " + item.message);
    }
    for (const auto& item : telemetry().buffered().metrics) {
      found.push_back("metric " + item.name);
    }
    return found;
  }

  fyrne::vfs::test::TempFolder m_folder;
  AppModule* m_app = nullptr;
  std::shared_ptr<spdlog::sinks::sink> m_fileSink;
  std::shared_ptr<spdlog::sinks::sink> m_telemetrySink;
};

}  // namespace qeth::app::testing
