#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "cloud/model/CloudTypes.h"
#include "common/CommonModule.h"
#include "fyrne/Module.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/platform/UserFolders.h"
#include "support/BasicAppTestModule.h"
#include "support/GuiStandInModule.h"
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

// The application module with the stand-in "cloud".
using AppTestModule = BasicAppTestModule<CloudTestModule>;

// Switches the system's long-path support off for one test.
class LongPathsOff {
public:
  LongPathsOff() { fyrne::platform::setLongPathsEnabledForTesting(false); }
  ~LongPathsOff() { fyrne::platform::setLongPathsEnabledForTesting(true); }
  LongPathsOff(const LongPathsOff&) = delete;
  LongPathsOff& operator=(const LongPathsOff&) = delete;
};

// A fresh type database and a test host with "core", the stand-in "gui" and the stand-in "app"
// loaded, as the application's start-up loads them; not started.
class AppRuntimeTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    ASSERT_TRUE(system().loadModule<GuiStandInModule>().hasValue());
    ASSERT_TRUE(system().loadModule<AppTestModule>().hasValue());
  }

  fyrne::System& system() { return host().system(); }
  fyrne::Storage& storage() { return system().storage(); }
};

}  // namespace qeth::app::testing
