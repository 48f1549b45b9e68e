#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/TypeDb.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "support/TestHost.h"
#include "support/TimeScale.h"

namespace fyrne {
namespace {

using Log = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
const auto kLimit = fyrne::testing::scaledLimit(std::chrono::seconds(60));  // only ends a test that would hang

bool onMain() {
  return debug::ProfilerUtil::isMainThread();
}

// Shared between a test and the bodies of its worker actions.
struct Probe {
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> innerDone{false};
  std::atomic<bool> bodyReturned{false};

  void open() { gate.set_value(); }
  bool waitOpen() const { return opened.wait_for(kLimit) == std::future_status::ready; }
};

// Main-thread action: records its name when its body runs.
struct Step {
  Log* log = nullptr;
  std::string name;
  void operator()(ActionContext&) const { log->push_back(name); }
};
// Worker action: returns its value once the probe's gate opens.
struct Blocking {
  std::shared_ptr<Probe> probe;
  int value = 0;
  Result<int> operator()(ActionContext&) const {
    if (!probe->waitOpen()) {
      return Error("gate never opened");
    }
    return value;
  }
};
// Main-thread action: 42 when it runs on the main thread.
struct Inner {
  Result<int> operator()(ActionContext&) const { return onMain() ? 42 : -1; }
};
// Worker action: once the gate opens, runs Inner (deferred to the main thread) and adds one.
struct Outer {
  std::shared_ptr<Probe> probe;
  Result<int> operator()(ActionContext& context) const {
    if (onMain() || !probe->waitOpen()) {
      return Error("not on a worker, or the gate never opened");
    }
    Result<int> inner = context.run(Inner{});
    probe->innerDone = true;
    if (!inner) {
      return inner.error();
    }
    return *inner + 1;
  }
};
// Worker action that ignores cancellation until Outer's sub-action is done.
struct Holdout {
  std::shared_ptr<Probe> probe;
  Result<Nothing> operator()(ActionContext&) const {
    const auto deadline = Clock::now() + kLimit;
    while (!probe->innerDone && Clock::now() < deadline) {
      std::this_thread::yield();
    }
    probe->bodyReturned = true;
    return probe->innerDone ? Result<Nothing>() : Result<Nothing>(Error("sub-action never ran"));
  }
};
// Worker action: reports progress, then hands over partial results until it is canceled.
struct Reporting {
  std::shared_ptr<Probe> probe;
  Result<Nothing> operator()(ActionContext& context) const {
    context.setProgress(0.5f, Any(std::string("half")));
    const auto deadline = Clock::now() + kLimit;
    while (context.tick()) {
      if (Clock::now() > deadline) {
        return Error("never canceled");
      }
    }
    probe->bodyReturned = true;
    return Nothing{};
  }
};
struct Problem {
  int code = 0;
};
struct Failing {
  Result<int> operator()(ActionContext&) const { return Error(Any(Problem{3})); }
};
struct Throwing {
  Result<int> operator()(ActionContext&) const { throw std::runtime_error("thrown in a body"); }
};
struct Asserting {
  void operator()(ActionContext&) const { FYRNE_ASSERT(false, "on a worker"); }
};
struct AsyncTestTypes {};

class AsyncActionTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    db().bindModule<AsyncTestTypes>("asyncTest", [](TypeDb& typeDb) {
      typeDb.registerAction<Step>("Step");
      typeDb.registerAction<Inner>("Inner");
      typeDb.registerAction<Blocking>("Blocking", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Outer>("Outer", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Holdout>("Holdout", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Reporting>("Reporting", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Failing>("Failing", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Throwing>("Throwing", TypeOptions::kWorkerSafe);
      typeDb.registerAction<Asserting>("Asserting", TypeOptions::kWorkerSafe);
      typeDb.registerModel<Problem>("Problem");
    });
    ASSERT_TRUE(host().system().start());
  }

  ActionRunner& runner() { return host().runner(); }

public:
  AsyncHandle<Any> step(std::string_view queue, std::string name, EntityId entity = EntityId{0}) {
    return runner().runAsync(queue, Any(Step{&log, std::move(name)}), entity).value();
  }

  void onFinished(const Any&, const ActionContext&, const Result<Any>& outcome) {
    finished.push_back(outcome ? "ok" : std::string(outcome.error().message()));
  }

  Log log;
  Log finished;
};

TEST_F(AsyncActionTest, LimitOneStartsOneActionPerTickAndCanceledWaitingOnesDoNotBlock) {
  runner().setQueueLimit("limited", 1);
  AsyncHandle<Any> canceled = step("limited", "0");
  std::vector<AsyncHandle<Any>> handles;
  for (const char* name : {"1", "2", "3"}) {
    handles.push_back(step("limited", name));
  }
  bool told = false;
  canceled.setCanceledCallback([&] { told = onMain(); });
  canceled.cancel(false);
  EXPECT_EQ(runner().queueSize("limited"), 4u);

  host().tick();
  EXPECT_EQ(log, (Log{"1"}));
  EXPECT_TRUE(told) << "a handle of an action canceled before it started is told, on the main thread";
  EXPECT_TRUE(canceled.isCanceled());
  EXPECT_FALSE(canceled.result().has_value());
  host().tick();
  EXPECT_EQ(log, (Log{"1", "2"}));
  host().tick();
  EXPECT_EQ(log, (Log{"1", "2", "3"}));
  EXPECT_EQ(runner().queueSize("limited"), 0u);
  for (const AsyncHandle<Any>& handle : handles) {
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(handle.progress(), 1.0f);
  }
}

TEST_F(AsyncActionTest, NegativeLimitIsStoredAsNoLimit) {
  runner().setQueueLimit("free", 1);
  runner().setQueueLimit("free", -3);
  EXPECT_EQ(runner().getQueue("free").limit(), 0);
  for (const char* name : {"a", "b"}) {
    step("free", name);
  }
  // A typed handle of an action that yields nothing receives success.
  AsyncHandle<Nothing> typed = runner().runAsync("free", Step{&log, "c"}).value();
  std::optional<Result<Nothing>> received;
  typed.onResult([&](const Result<Nothing>& result) { received = result; });
  host().tick();
  EXPECT_EQ(log, (Log{"a", "b", "c"}));
  ASSERT_TRUE(received.has_value());
  EXPECT_TRUE(*received);
}

TEST_F(AsyncActionTest, QueuesThatDoNotExistAreNotCreatedByQueries) {
  EXPECT_EQ(runner().queueSize("nowhere"), 0u);
  EXPECT_EQ(runner().cancelQueue("nowhere", true), 0u);
  EXPECT_EQ(runner().findInQueue<Step>("nowhere").error().message(), "Queue not found");
  runner().setQueueLimit("nowhere", 2);
  EXPECT_EQ(runner().findInQueue<Step>("nowhere").error().message(), "Action not found in queue");
}

TEST_F(AsyncActionTest, FindInQueueMatchesTypeAndEntityInQueueOrder) {
  AsyncHandle<Any> first = step("find", "first", EntityId{1});
  AsyncHandle<Any> second = step("find", "second", EntityId{2});

  Result<AsyncHandle<Nothing>> any = runner().findInQueue<Step>("find");
  ASSERT_TRUE(any);
  EXPECT_EQ(any->actionId(), first.actionId());
  Result<AsyncHandle<Nothing>> ofEntity = runner().findInQueue<Step>("find", EntityId{2});
  ASSERT_TRUE(ofEntity);
  EXPECT_EQ(ofEntity->actionId(), second.actionId());
  EXPECT_FALSE(runner().findInQueue<Inner>("find"));

  host().tick();
  EXPECT_EQ(runner().findInQueue<Step>("find").error().message(), "Action not found in queue");
  EXPECT_TRUE(ofEntity->result().has_value()) << "a found handle receives the result like the first";
}

TEST_F(AsyncActionTest, PrioritizeMovesAWaitingActionBehindTheRunningOnes) {
  runner().setQueueLimit("p", 2);
  auto probe = std::make_shared<Probe>();
  AsyncHandle<int> runningA = runner().runAsync("p", Blocking{probe, 1}).value();
  AsyncHandle<int> runningB = runner().runAsync("p", Blocking{probe, 2}).value();
  host().tick();
  ASSERT_TRUE(runningA.isRunning() && runningB.isRunning());

  std::vector<AsyncHandle<Any>> waiting;
  for (const char* name : {"w1", "w2", "w3", "w4", "w5"}) {
    waiting.push_back(step("p", name));
  }
  waiting[4].prioritize(false);  // the last of five becomes the third in order
  waiting[3].prioritize(true);   // now the last: nothing changes
  waiting[0].prioritize(true);   // to the end
  runningA.prioritize(false);    // running: stays

  probe->open();
  ASSERT_TRUE(host().tickUntil([&] { return runner().queueSize("p") == 0; }));
  EXPECT_EQ(log, (Log{"w5", "w2", "w3", "w4", "w1"}));
}

TEST_F(AsyncActionTest, WorkerStartedSubActionWithoutWorkerFlagRunsOnTheMainThread) {
  auto probe = std::make_shared<Probe>();
  AsyncHandle<int> handle = runner().runAsync("app", Outer{probe}).value();
  std::optional<Result<int>> received;
  handle.onResult([&](const Result<int>& result) { received = result; });
  probe->open();

  ASSERT_TRUE(host().tickUntil([&] { return received.has_value(); }));
  ASSERT_TRUE(*received) << received->error().message();
  EXPECT_EQ(received->value(), 43) << "the sub-action ran on the main thread and the worker got its result";
  EXPECT_EQ(runner().queueSize("_autodefer"), 0u);
}

TEST_F(AsyncActionTest, WaitingOnTheMainThreadServesDeferredSubActions) {
  auto probe = std::make_shared<Probe>();
  AsyncHandle<int> outer = runner().runAsync("outer", Outer{probe}).value();
  AsyncHandle<Nothing> holdout = runner().runAsync("holdout", Holdout{probe}).value();
  host().tick();
  ASSERT_TRUE(outer.isRunning() && holdout.isRunning());

  // Outer defers its sub-action; no tick will run it. Holdout returns only after it ran.
  probe->open();
  const auto deadline = Clock::now() + kLimit;
  while (runner().queueSize("_autodefer") == 0 && Clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(runner().queueSize("_autodefer"), 1u);

  holdout.cancel(true);  // waits for Holdout's body: the main thread must run the sub-action meanwhile
  EXPECT_TRUE(probe->bodyReturned);
  EXPECT_TRUE(probe->innerDone);

  std::optional<Result<int>> received;
  outer.onResult([&](const Result<int>& result) { received = result; });
  ASSERT_TRUE(host().tickUntil([&] { return received.has_value(); }));
  EXPECT_EQ(received->value(), 43);
}

TEST_F(AsyncActionTest, CancellationAndProgressReachTheHandlesOnTheMainThread) {
  runner().onActionFinished(typeInfo<Reporting>().id).connect<&AsyncActionTest::onFinished>(*this);
  std::atomic<int> finalizedOnMain{-1};
  ASSERT_TRUE(runner().registerActionFinalizer<Reporting>(
      [&](const ActionContext*, const Reporting&, const Result<Any>&) { finalizedOnMain = onMain() ? 1 : 0; }));

  auto probe = std::make_shared<Probe>();
  AsyncHandle<Nothing> handle = runner().runAsync("report", Reporting{probe}).value();
  Log calls;
  handle.setStartedCallback([&] { calls.push_back(onMain() ? "started on main" : "started elsewhere"); });
  handle.setProgressCallback([&](float fraction, const Any& payload) {
    const std::string* text = payload.tryGet<std::string>();
    calls.push_back(std::string(onMain() ? "progress on main " : "progress elsewhere ") + std::to_string(fraction) +
                    " " + (text != nullptr ? *text : "?"));
  });
  handle.setCanceledCallback([&] { calls.push_back(onMain() ? "canceled on main" : "canceled elsewhere"); });
  handle.onResult([&](const Result<Nothing>&) { calls.push_back("result"); });

  ASSERT_TRUE(host().tickUntil([&] { return calls.size() >= 2; }));
  EXPECT_TRUE(handle.isThreaded());
  EXPECT_FLOAT_EQ(handle.progress(), 0.5f);

  handle.cancel(false);
  ASSERT_TRUE(host().tickUntil([&] { return handle.isFinished(); }));
  EXPECT_EQ(calls, (Log{"started on main", "progress on main 0.500000 half", "canceled on main"}));
  EXPECT_TRUE(handle.isCanceled());
  EXPECT_TRUE(probe->bodyReturned) << "the body saw the cancellation through tick()";
  EXPECT_EQ(finalizedOnMain.load(), 0) << "finalizers run with the body, on the worker";
  EXPECT_EQ(finished, (Log{"Action was canceled"})) << "the finished signal reports the cancellation";
}

TEST_F(AsyncActionTest, EveryCopyAndMovedHandleReceivesTheResultOnce) {
  auto probe = std::make_shared<Probe>();
  AsyncHandle<int> typed = runner().runAsync("copies", Blocking{probe, 5}).value();
  AsyncHandle<Any> copy(typed);
  int typedCalls = 0;
  int copyCalls = 0;
  typed.onResult([&](const Result<int>& result) { typedCalls += result.value() == 5 ? 1 : 100; });
  copy.setResultCallback([&](const Result<Any>&) { ++copyCalls; });
  std::vector<AsyncHandle<int>> moved;
  moved.push_back(std::move(typed));
  moved.reserve(8);  // moves the handle once more

  probe->open();
  ASSERT_TRUE(host().tickUntil([&] { return copy.isFinished(); }));
  EXPECT_EQ(typedCalls, 1);
  EXPECT_EQ(copyCalls, 1);
  AsyncHandle<Any> late(copy);
  EXPECT_TRUE(late.result().has_value()) << "a copy made afterwards holds the result";

  AsyncHandle<Any> fromError(Error("no action"));
  EXPECT_TRUE(fromError.isFinished());
  EXPECT_FALSE(fromError.isCanceled());
  EXPECT_EQ(fromError.progress(), 1.0f);
  EXPECT_EQ(fromError.result()->error().message(), "no action");
}

TEST_F(AsyncActionTest, FailuresReachHandlesAndErrorHandlersOnTheMainThread) {
  bool handledOnMain = false;
  ASSERT_TRUE(runner().registerActionErrorHandler<Problem>(
      [&](const Any&, const Problem& problem) { handledOnMain = onMain() && problem.code == 3; }));
  AsyncHandle<int> failing = runner().runAsync("fail", Failing{}).value();
  AsyncHandle<int> throwing = runner().runAsync("fail", Throwing{}).value();
  Log errors;
  failing.onResult([&](const Result<int>& result) { errors.emplace_back(result.error().message()); });
  throwing.onResult([&](const Result<int>& result) { errors.emplace_back(result.error().message()); });

  ASSERT_TRUE(host().tickUntil([&] { return errors.size() == 2; }));
  EXPECT_TRUE(handledOnMain);
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (Log{"Problem", "thrown in a body"}));
}

// An owner that may end where the runner's lock must not be taken (a script's collector inside
// a storage's change signal) hands its handle to the runner: the test build's lock ranks end the
// process if that took the runner's lock under the storage's, and the handle must be gone, not
// just dropped, by the runner's next step, so the result that comes later does not reach it.
TEST_F(AsyncActionTest, AHandleReleasedUnderTheStorageLockGoesAtTheRunnersNextStep) {
  auto probe = std::make_shared<Probe>();
  AsyncHandle<Any> kept = runner().runAsync("released", Any(Blocking{probe, 5}), EntityId{0}).value();
  auto released = std::make_unique<AsyncHandle<Any>>(kept);
  int releasedCalls = 0;
  released->setResultCallback([&](const Result<Any>&) { ++releasedCalls; });
  {
    std::scoped_lock storageLock(*host().system().context().storage);
    AsyncHandle<Any>::releaseAtRunnersStep(std::move(released));
  }
  host().tick();
  probe->open();
  ASSERT_TRUE(host().tickUntil([&] { return kept.result().has_value(); }));
  EXPECT_TRUE(kept.result()->hasValue());
  EXPECT_EQ(releasedCalls, 0);
}

using AsyncActionDeathTest = AsyncActionTest;

TEST_F(AsyncActionDeathTest, FailedCheckOnAWorkerEndsTheProcessWithOne) {
  auto failOnWorker = [this] {
    testing::reportAssertionsToStderr();
    (void)runner().runAsync("assert", Asserting{});
    (void)host().tickUntil([] { return false; });
  };
  EXPECT_EXIT(failOnWorker(), ::testing::ExitedWithCode(1), "\"on a worker\"");
}

}  // namespace
}  // namespace fyrne
