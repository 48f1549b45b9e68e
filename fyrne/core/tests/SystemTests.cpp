/*
 * Runs a System through load, start, tick and stop and compares the exact order of the steps with
 * an expected list. Modules, queued actions, event handlers and the storage's flush signal append
 * strings to one shared log, so a single comparison covers how they interleave. Loading a module
 * already runs its prepare step, so entries appear before start(). The ordering test clears the
 * log between phases, while the dependency test keeps one log for the whole life. Cases that must
 * end the process run as death tests.
 */
#include "fyrne/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/EventManager.h"
#include "fyrne/Module.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/core/Events.h"
#include "fyrne/detail/StorageSignalInterface.h"
#include "support/TestHost.h"

namespace fyrne {
namespace {

using Log = std::vector<std::string>;

struct UpdateEvent {};
// A main-thread action: its body runs inside the queue advance of a tick.
struct LogAction {
  // The call dereferences this without a check, so an action needs a log before it is queued.
  Log* log = nullptr;
  void operator()(ActionContext&) const { log->push_back("action"); }
};

// Records every step it takes; `fail` names a step that fails.
template <StringId Name>
class Recorder : public Module<Name> {
public:
  // Only prepare, start and postStart can be made to fail, since they go through step(); update,
  // shutdown and destroy just record.
  Recorder(Log* log, std::string fail = {}) : m_log(log), m_fail(std::move(fail)) {}
  // Writes through m_log, so the log has to outlive the module.
  ~Recorder() override { record("destroy"); }

  Result<Nothing> prepare() override { return step("prepare"); }
  Result<Nothing> start() override { return step("start"); }
  Result<Nothing> postStart() override { return step("postStart"); }
  // Queues the event instead of sending it, so its handler runs later in the tick, after the
  // updates, the actions and the flush.
  void update() override {
    record("update");
    this->context().eventManager->queueEvent(UpdateEvent{});
  }
  void shutdown() override { record("shutdown"); }

protected:
  void record(const std::string& what) { m_log->push_back(std::string(this->name()) + "." + what); }
  // Records before it checks for failure, so a failing step still leaves its entry: with fail set
  // to "start", module a logs "a.start" and then returns "a failed to start".
  Result<Nothing> step(const std::string& what) {
    record(what);
    if (what == m_fail) {
      return Error(std::string(this->name()) + " failed to " + what);
    }
    return Nothing{};
  }

  Log* m_log;
  std::string m_fail;
};

struct ModuleA : Recorder<StringId{"a"}> {
  using Recorder::Recorder;
};
struct ModuleB : Recorder<StringId{"b"}> {
  using Recorder::Recorder;
};
struct Dependency : Recorder<StringId{"dependency"}> {
  using Recorder::Recorder;
};
// Loads Dependency while it is prepared.
struct Dependent : Recorder<StringId{"dependent"}> {
  using Recorder::Recorder;
  Result<Nothing> prepare() override {
    record("prepare");
    // The nested load completes while Dependent is still preparing. Dependency therefore comes
    // first in the start order, although its prepare entry is logged second.
    Result<Dependency*> loaded = loadModule<Dependency>(m_log);
    if (!loaded) {
      return loaded.error();
    }
    // Loading it again finds the loaded one.
    return loadModule<Dependency>(m_log).value() == *loaded ? Result<Nothing>() : Error("loaded twice");
  }
};
struct CycleB;
// CycleA loads CycleB, which loads CycleA again.
struct CycleA : Recorder<StringId{"cycleA"}> {
  using Recorder::Recorder;
  Result<Nothing> prepare() override;
};
struct CycleB : Recorder<StringId{"cycleB"}> {
  using Recorder::Recorder;
  Result<Nothing> prepare() override {
    // CycleA is still inside its own prepare here, so this load fails with "Module not available".
    // The error is logged and not returned, which lets CycleB, and then CycleA, finish preparing.
    Result<CycleA*> inner = loadModule<CycleA>(m_log);
    record(inner ? "inner loaded" : "inner: " + std::string(inner.error().message()));
    return Nothing{};
  }
};
// Defined after CycleB because loading a module by type needs the complete class.
Result<Nothing> CycleA::prepare() {
  Result<CycleB*> loaded = loadModule<CycleB>(m_log);
  return loaded ? Result<Nothing>() : Result<Nothing>(loaded.error());
}
// Counts its constructions.
struct Failing : Recorder<StringId{"failing"}> {
  static inline int constructed = 0;
  explicit Failing(Log* log) : Recorder(log, "prepare") { ++constructed; }
};
// Stays unbound until the death test loads it, since a type bound before the start would not
// trigger the refusal.
struct Late : Recorder<StringId{"late"}> {
  using Recorder::Recorder;
};

struct SystemTestTypes {};

// Records the system events, the storage's flush signal and the update events.
class SystemTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The counter is static and would otherwise carry over from an earlier test in the same
    // process.
    Failing::constructed = 0;
    // Has to happen before a test calls start(), which freezes the TypeDb against new modules.
    db().bindModule<SystemTestTypes>("systemTest", [](TypeDb& typeDb) {
      typeDb.registerEvent<UpdateEvent>("UpdateEvent");
      typeDb.registerAction<LogAction>("LogAction");
    });
  }

  // Called by the tests that expect events and flushes in the log; the others compare module steps
  // alone. The cast to a reference throws std::bad_cast if the storage lacks the signal interface.
  void listen() {
    EventManager& events = host().events();
    events.connect<core::events::StartEvent>(&m_start);
    events.connect<core::events::TickEvent>(&m_tick);
    events.connect<core::events::ShutdownEvent>(&m_shutdown);
    events.connect<UpdateEvent>(&m_update);
    auto& signals = dynamic_cast<detail::StorageSignalInterface&>(host().system().storage());
    signals.onFlush().connect<&SystemTest::onFlush>(*this);
  }

  void onFlush() { log.push_back("flush"); }

  // Declared before the handlers that write to it, so it is destroyed after them.
  Log log;
  EventHandler<core::events::StartEvent> m_start{[this](const auto&) { log.push_back("StartEvent"); }};
  EventHandler<core::events::TickEvent> m_tick{[this](const auto&) { log.push_back("TickEvent"); }};
  EventHandler<core::events::ShutdownEvent> m_shutdown{[this](const auto&) { log.push_back("ShutdownEvent"); }};
  EventHandler<UpdateEvent> m_update{[this](const auto&) { log.push_back("UpdateEvent"); }};
};

TEST_F(SystemTest, StartTickAndStopRunTheirStepsInOrder) {
  System& system = host().system();
  ASSERT_TRUE(system.loadModule<ModuleA>(&log));
  ASSERT_TRUE(system.loadModule<ModuleB>(&log));
  listen();
  EXPECT_EQ(log, (Log{"a.prepare", "b.prepare"}));

  log.clear();
  ASSERT_TRUE(system.start());
  EXPECT_TRUE(TypeDb::instance().isFrozen());
  // The start goes phase by phase: both modules finish start before either runs postStart, and
  // StartEvent follows the flush.
  EXPECT_EQ(log, (Log{"a.start", "b.start", "a.postStart", "b.postStart", "flush", "StartEvent"}));

  log.clear();
  ASSERT_TRUE(host().runner().runAsync("q", LogAction{&log}));
  system.tick();
  // The action was queued before the tick but runs after both updates. The two UpdateEvents, one
  // from a and one from b, are delivered last, after the flush.
  EXPECT_EQ(log, (Log{"TickEvent", "a.update", "b.update", "action", "flush", "UpdateEvent", "UpdateEvent"}));

  log.clear();
  system.stop();
  // Shutdown runs in reverse load order, so a module can still use what was loaded before it;
  // destruction then follows load order.
  EXPECT_EQ(log, (Log{"flush", "ShutdownEvent", "b.shutdown", "a.shutdown", "a.destroy", "b.destroy"}));
  EXPECT_FALSE(TypeDb::instance().isFrozen());
  EXPECT_EQ(system.getModule(ModuleA::kId), nullptr);

  log.clear();
  system.stop();  // a second stop only sends another ShutdownEvent
  EXPECT_EQ(log, (Log{"flush", "ShutdownEvent"}));
}

TEST_F(SystemTest, LoadingAModuleLoadsItsDependenciesFirst) {
  System& system = host().system();
  Result<Dependent*> dependent = system.loadModule<Dependent>(&log);
  ASSERT_TRUE(dependent);
  EXPECT_EQ(system.loadModule<Dependent>(&log).value(), *dependent) << "loaded once";
  EXPECT_TRUE(system.getModule<Dependency>());
  ASSERT_TRUE(system.start());
  system.tick();
  system.stop();
  // The log was never cleared, so the single "dependent.prepare" also shows that the second load
  // prepared nothing.
  EXPECT_EQ(log, (Log{"dependent.prepare", "dependency.prepare", "dependency.start", "dependent.start",
                      "dependency.postStart", "dependent.postStart", "dependency.update", "dependent.update",
                      "dependent.shutdown", "dependency.shutdown", "dependency.destroy", "dependent.destroy"}));
}

TEST_F(SystemTest, CycleAndFailedPrepareAreNotAvailable) {
  System& system = host().system();
  ASSERT_TRUE(system.loadModule<CycleA>(&log));
  EXPECT_NE(std::find(log.begin(), log.end(), "cycleB.inner: Module not available"), log.end());
  EXPECT_TRUE(system.getModule<CycleA>());
  EXPECT_TRUE(system.getModule<CycleB>());

  Result<Failing*> failing = system.loadModule<Failing>(&log);
  ASSERT_FALSE(failing);
  EXPECT_EQ(failing.error().message(), "failing failed to prepare") << "the prepare error comes back unchanged";
  // The first failure returns the prepare error, but later loads get the generic one. The count of
  // 1 shows that the failed module is not constructed again.
  Result<Failing*> again = system.loadModule<Failing>(&log);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "Module not available");
  EXPECT_EQ(Failing::constructed, 1);
  EXPECT_EQ(system.getModule<Failing>().error().message(), "Module not available");
}

TEST_F(SystemTest, FailedStartKeepsFailing) {
  System& system = host().system();
  ASSERT_TRUE(system.loadModule<ModuleA>(&log, "start"));
  ASSERT_TRUE(system.loadModule<ModuleB>(&log));
  log.clear();

  Result<Nothing> first = system.start();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().message(), "a failed to start");
  EXPECT_EQ(log, (Log{"a.start"})) << "later modules are not started";

  Result<Nothing> second = system.start();
  ASSERT_FALSE(second) << "a later start must not report success";
  EXPECT_EQ(second.error().message(), "a failed to start");
  // The log is not cleared between the two starts, so a repeated step would show up as a second
  // entry.
  EXPECT_EQ(log, (Log{"a.start"})) << "no step runs again";
}

TEST_F(SystemTest, CriticalErrorRefusesStartAndStopOnlySendsTheShutdownEvent) {
  System& system = host().system();
  ASSERT_TRUE(system.loadModule<ModuleA>(&log));
  listen();
  system.setCriticalError();
  log.clear();

  Result<Nothing> started = system.start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "System has critical error");
  system.stop();
  // Neither "a.start" nor "StartEvent" appears, so the refusal comes before any start step;
  // "a.shutdown" is missing because stop leaves the modules alone.
  EXPECT_EQ(log, (Log{"flush", "ShutdownEvent"}));
  EXPECT_NE(system.getModule(ModuleA::kId), nullptr) << "modules stay";
}

using SystemDeathTest = SystemTest;

TEST_F(SystemDeathTest, BindingAModuleAfterStartEndsTheProcess) {
  System& system = host().system();
  // The freeze applies to the shared TypeDb::instance(), which is why a second, unstarted System
  // cannot bind a new module either.
  ASSERT_TRUE(system.start());
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        System other("other", false);
        (void)other.loadModule<Late>(&log);
      },
      ::testing::ExitedWithCode(1), "Must bind all modules before starting the first system!");
}

TEST_F(SystemDeathTest, TickBeforeStartEndsTheProcess) {
  // Assertions are not redirected to stderr here, and the pattern accepts only empty output, so
  // the exit code carries the check.
  EXPECT_EXIT(host().system().tick(), ::testing::ExitedWithCode(1), "^$");
}

}  // namespace
}  // namespace fyrne
