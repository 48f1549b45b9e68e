#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <spdlog/sinks/sink.h>

#include "app/AppModule.h"
#include "app/AppTypes.h"
#include "app/LogSetup.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "cloud/model/CloudTypes.h"
#include "common/CommonModule.h"
#include "fyrne/Logger.h"
#include "fyrne/Module.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/platform/UserFolders.h"
#include "support/BasicAppTestModule.h"
#include "support/EnvironmentGuard.h"
#include "support/GuiTestHooks.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace qeth::app::testing {

// Stands in for the cloud module: binds the cloud records and loads "common".
class CloudTestModule : public fyrne::Module<fyrne::StringId{"cloud"}> {
public:
  static void bindTypes(fyrne::TypeDb& db) { cloud::model::registerTypes(db); }

  fyrne::Result<fyrne::Nothing> prepare() override {
    auto common = loadModule<common::CommonModule>();
    if (!common) {
      return common.error();
    }
    return fyrne::Nothing{};
  }
};

// The application's types and modules without its controllers, with the stand-in "cloud": what
// the benchmarks of single actions load.
using AppTestModule = BasicAppTestModule<CloudTestModule>;

// Switches the system's long-path support off for one test.
class LongPathsOff {
public:
  LongPathsOff() { fyrne::platform::setLongPathsEnabledForTesting(false); }
  ~LongPathsOff() { fyrne::platform::setLongPathsEnabledForTesting(true); }
  LongPathsOff(const LongPathsOff&) = delete;
  LongPathsOff& operator=(const LongPathsOff&) = delete;
};

// Whether the application's start has settled: the start's import and sign-in attempt have
// ended (the queue "app" is empty) and the status has left the start-up states.
inline bool startSettled(fyrne::System& system) {
  fyrne::Storage& storage = system.storage();
  const auto state = storage.get<model::AppState>(storage.assure<fyrne::core::SingletonTag>().first);
  if (!state || system.actionRunner().queueSize("app") != 0) {
    return false;
  }
  const AppStatus status = state->value()->status;
  return status != AppStatus::kStartup && status != AppStatus::kStartupDataImport &&
         status != AppStatus::kStartupConnect;
}

// A fresh type database and a test host with "core", the GUI module (headless) and the application
// module "app" loaded, as the application's start-up loads them; not started. The local
// application data folder, where the module keeps its telemetry backup, is a temporary one.
class AppRuntimeTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    m_appEnvironment.set("LOCALAPPDATA", m_appFolder.native("local").string());
    RuntimeTest::SetUp();
    ASSERT_TRUE(GuiTestHooks::load(system()).hasValue());
    auto app = system().loadModule<AppModule>();
    ASSERT_TRUE(app.hasValue()) << app.error().message();
    if (const LogSetup* logs = (*app)->logSetup()) {
      m_logSinks = {logs->fileSink(), logs->telemetrySink()};
    }
    // Stands in for the window host, which puts the application's metadata into the type
    // database's root group, where the settings folder's name is read from.
    setAppMetadata(db().mutableMetaData());
  }
  void TearDown() override {
    // The module's shutdown may still log, so its sinks go after the System.
    RuntimeTest::TearDown();
    for (const auto& sink : m_logSinks) {
      if (sink) {
        fyrne::detail::distributingSink()->remove_sink(sink);
      }
    }
  }

  fyrne::System& system() { return host().system(); }
  fyrne::Storage& storage() { return system().storage(); }

private:
  fyrne::vfs::test::EnvironmentGuard m_appEnvironment;
  fyrne::vfs::test::TempFolder m_appFolder;
  std::vector<std::shared_ptr<spdlog::sinks::sink>> m_logSinks;
};

}  // namespace qeth::app::testing
