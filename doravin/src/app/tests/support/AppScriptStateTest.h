#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "fyrne/Logger.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppTestHost.h"

namespace qeth::app::testing {

// The application's runtime, started with the script module, and a script state bound to its
// system as the user interface's documents get one: the application's types, the storage, the
// action runner and the resources.
class AppScriptStateTest : public AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    ASSERT_TRUE(system().loadModule<fyrne::script::ScriptModule>().hasValue());
    ASSERT_TRUE(system().start().hasValue());
    m_state = fyrne::script::bindScriptStateWithSystemContext(system().context(), fyrne::getLogger("script.test"));
  }
  void TearDown() override {
    m_state.reset();
    AppRuntimeTest::TearDown();
  }

  std::unique_ptr<fyrne::script::ScriptState> m_state;
};

}  // namespace qeth::app::testing
