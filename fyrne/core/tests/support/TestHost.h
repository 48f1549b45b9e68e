#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "fyrne/ActionRunner.h"
#include "fyrne/EventManager.h"
#include "fyrne/System.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "TimeScale.h"
#include "TypeDbFixture.h"

namespace fyrne::testing {

// Stands in for the window host: records the calling thread as the main thread, builds a
// System with the "core" module and ticks it.
class TestHost {
public:
  TestHost() {
    m_system = std::make_unique<System>("fyrne", true);
    debug::ProfilerUtil::setMainThread();
    if (!m_system->loadModule<core::CoreModule>()) {
      m_system->setCriticalError();
    }
  }

  System& system() { return *m_system; }
  ActionRunner& runner() { return m_system->actionRunner(); }
  EventManager& events() { return m_system->eventManager(); }

  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      m_system->tick();
    }
  }

  // Ticks until `done()` holds; false when it still does not after `limit` (scaled). The limit
  // is generous: it only ends a test that would otherwise hang.
  template <typename Done>
  bool tickUntil(Done&& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + scaledLimit(limit);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      m_system->tick();
      std::this_thread::yield();
    }
    return true;
  }

  // Destroys the System (stopping it first).
  void reset() { m_system.reset(); }

private:
  std::unique_ptr<System> m_system;
};

// A fresh type database and a host for every test; the host goes before the database is
// reset.
class RuntimeTest : public TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    m_host = std::make_unique<TestHost>();
  }
  void TearDown() override {
    m_host.reset();
    TypeDbTest::TearDown();
  }

  TestHost& host() { return *m_host; }

private:
  std::unique_ptr<TestHost> m_host;
};

}  // namespace fyrne::testing
