/*
 * Small actions, one for each shape of result, go through the fixture's runner to pin down how
 * hooks, finalizers, error handlers and signals act around a body. SetUp() registers the action
 * and model types; a test then adds its own callbacks, runs an action and compares the returned
 * result and the log the callbacks filled. Callbacks stay registered on a runner, so later steps
 * of a test build on earlier ones unless the fixture is rebuilt. One test works on the host's
 * storage instead and watches weak pointers to learn when replaced component values are freed. The
 * death tests provoke failures that end the process, so those runs happen in a child process.
 */
#include "fyrne/ActionRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/Error.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "support/TestHost.h"

namespace fyrne {
namespace {

using Log = std::vector<std::string>;

// An infallible action with a value.
struct Add {
  int a = 0;
  int b = 0;
  int operator()(ActionContext&) const { return a + b; }
};
// A fallible action without a value; fails when asked to.
struct Check {
  bool fail = false;
  Result<Nothing> operator()(ActionContext&) const {
    if (fail) {
      // The payload's type, not a text, selects the error handlers; the 7 comes back in the test's
      // log as "handler 7 with the action".
      return Error(Any(Problem{7}));
    }
    return Nothing{};
  }
  struct Problem {
    int code = 0;
  };
};
// A body that returns nothing at all.
struct Touch {
  void operator()(ActionContext&) const {}
};
// A fallible action with a value.
struct Count {
  int start = 0;
  Result<int> operator()(ActionContext&) const { return start; }
};
// Runs Add as a sub-action and adds one.
struct AddOne {
  // Yields 20 + 21 + 1 = 42. The 20 also identifies the nested run in the log of Add's finalizer.
  Result<int> operator()(ActionContext& context) const { return context.run(Add{20, 21}) + 1; }
};
// Its field is clamped into [0, 10] before every run.
struct Clamped {
  int value = 0;
  int operator()(ActionContext&) const { return value; }
};
// Edits the field in place: 42 becomes 10, -1 becomes 0, and values from 0 to 10 stay as they are.
void clampToTen(int& value) {
  value = value < 0 ? 0 : (value > 10 ? 10 : value);
}
// A component whose values of one round share a token, which expires once they are all freed.
struct Mark {
  int value = 0;
  // Each copy of a Mark is one more owner, so the token outlives every Mark of its round but the
  // last one freed. SetUp() binds only `value` as a field.
  std::shared_ptr<const int> token;
};
// Gives each listed entity a Mark of the round.
struct Rewrite {
  std::vector<EntityId> entities;
  int round = 0;
  // The action owns the token too, so it can't expire before the action object itself is gone.
  std::shared_ptr<const int> token;
  void operator()(ActionContext& context) const {
    // In the test each entity already has a Mark, so every pass replaces one value per entity;
    // those old values are what the commit has to free.
    for (EntityId entity : entities) {
      (void)context.storage()->assignOrUpdate(entity, ComponentData<>(Mark{round, token}));
    }
  }
};
// Registered as a model only, so its type is known but running or hooking it must be refused.
struct NotAnAction {};
// Absent from SetUp(), so a registration that names it must fail.
struct UnregisteredAction {};
struct RunnerTestTypes {};

// Also the receiver of the signals. The slots and the log are public because a TEST_F body belongs
// to a derived class and could not form &ActionRunnerTest::onStarted from a protected member.
class ActionRunnerTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    db().bindModule<RunnerTestTypes>("runnerTest", [](TypeDb& typeDb) {
      typeDb.registerAction<Add>("Add");
      typeDb.registerAction<Check>("Check");
      typeDb.registerAction<Touch>("Touch");
      typeDb.registerAction<Count>("Count");
      typeDb.registerAction<AddOne>("AddOne");
      typeDb.registerAction<Clamped>("Clamped", [](TypeBuilder<Clamped>& t) {
        // The constraint belongs to the field's binding; the body reads `value` without any
        // clamping of its own.
        t.bindConstrainedField<&Clamped::value, &clampToTen>("value");
      });
      typeDb.registerAction<Rewrite>("Rewrite");
      typeDb.registerModel<Mark>("Mark", [](TypeBuilder<Mark>& t) { t.bindField<&Mark::value>("value"); });
      // An error handler is refused when its error type is not registered, so the payload type
      // needs an entry as well.
      typeDb.registerModel<Check::Problem>("Problem");
      typeDb.registerModel<NotAnAction>("NotAnAction");
    });
  }

  ActionRunner& runner() { return host().runner(); }

public:
  // Records started and finished signals of a type.
  void onStarted(const Any& action, const ActionContext&) { log.push_back(std::string("started ") + std::string(action.type().name)); }
  void onFinished(const Any&, const ActionContext&, const Result<Any>& outcome) {
    log.push_back(outcome ? "finished ok" : "finished: " + std::string(outcome.error().message()));
  }

  Log log;
};

// Hooks run from the last registered to the first, finalizers in the order of registration. A
// refusal by the newer hook keeps "older" out of the log, yet both finalizers still run and
// receive the refusal as the outcome.
TEST_F(ActionRunnerTest, HooksRunNewestFirstAndAnErrorStopsTheChainButNotTheFinalizers) {
  struct Case {
    const char* name;
    bool olderRefuses;
    bool newerRefuses;
    Log expected;
    // Null when the run is expected to succeed.
    const char* error;
  };
  const Case cases[] = {
      {"both pass", false, false, {"newer", "older", "finalizer 1: ok", "finalizer 2: ok"}, nullptr},
      {"newer refuses", false, true, {"newer", "finalizer 1: refused by newer", "finalizer 2: refused by newer"},
       "refused by newer"},
      {"older refuses", true, false, {"newer", "older", "finalizer 1: refused by older", "finalizer 2: refused by older"},
       "refused by older"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilding the fixture drops the hooks and finalizers of the case before, which would
    // otherwise add their own entries to the log. TearDown() comes first because the test
    // framework has already called SetUp() once.
    TearDown();
    SetUp();
    Log calls;
    ASSERT_TRUE(runner().registerActionHook<Check>([&](ActionContext*, const Check&) -> Result<Nothing> {
      calls.push_back("older");
      return c.olderRefuses ? Result<Nothing>(Error("refused by older")) : Nothing{};
    }));
    ASSERT_TRUE(runner().registerActionHook<Check>([&](ActionContext*, const Check&) -> Result<Nothing> {
      calls.push_back("newer");
      return c.newerRefuses ? Result<Nothing>(Error("refused by newer")) : Nothing{};
    }));
    // `index` is captured by value since the finalizers run after this loop has ended; a reference
    // to it would dangle. `calls` outlives the run and can be captured by reference.
    for (int index = 1; index <= 2; ++index) {
      ASSERT_TRUE(runner().registerActionFinalizer<Check>(
          [&calls, index](const ActionContext*, const Check&, const Result<Any>& outcome) {
            calls.push_back("finalizer " + std::to_string(index) + ": " +
                            (outcome ? std::string("ok") : std::string(outcome.error().message())));
          }));
    }
    // Check{} leaves `fail` false, so the body succeeds and a failure can come only from a hook.
    Result<Nothing> result = runner().run(Check{});
    EXPECT_EQ(calls, c.expected);
    if (c.error != nullptr) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.error);
    } else {
      EXPECT_TRUE(result);
    }
  }
}

// Error handlers run in the order of registration, unlike hooks, and each one registered for the
// payload's type is called.
TEST_F(ActionRunnerTest, FailedBodySkipsHooksAndReachesTheErrorHandlersOfItsPayload) {
  Log calls;
  // This hook must stay silent in both halves of the test: first because the body fails, then
  // because a newer hook refuses before its turn.
  ASSERT_TRUE(runner().registerActionHook<Check>([&](ActionContext*, const Check&) { calls.push_back("hook"); }));
  ASSERT_TRUE(runner().registerActionErrorHandler<Check::Problem>([&](const Any& action, const Check::Problem& problem) {
    calls.push_back("handler " + std::to_string(problem.code) + (action.is<Check>() ? " with the action" : ""));
  }));
  ASSERT_TRUE(runner().registerActionErrorHandler<Check::Problem>(
      [&](const Any&, const Check::Problem&) { calls.push_back("second handler"); }));

  Result<Nothing> failed = runner().run(Check{true});
  ASSERT_FALSE(failed);
  // The error was built without a text; the expected message equals the name Problem is registered
  // under.
  EXPECT_EQ(failed.error().message(), "Problem");
  EXPECT_EQ(calls, (Log{"handler 7 with the action", "second handler"}));

  calls.clear();
  ASSERT_TRUE(runner().registerActionHook<Check>(
      [](ActionContext*, const Check&) -> Result<Nothing> { return Error("only a message"); }));
  EXPECT_FALSE(runner().run(Check{}));
  EXPECT_TRUE(calls.empty()) << "the refusing hook stops the older one, and a message reaches no handler";
}

TEST_F(ActionRunnerTest, HookFormsReplaceMapOrRefuseTheValue) {
  ASSERT_TRUE(runner().registerActionHook<Count>([](ActionContext*, const Count&, int&& value) { return value * 10; }));
  ASSERT_TRUE(runner().registerActionHook<Count>(
      [](ActionContext*, const Count&, Any&& value) -> Result<Any> { return Any(*value.tryGet<int>() + 1); }));
  // The body gives 4, the raw hook makes it 5 and the mapping hook 50; in the opposite order the
  // result would be 41.
  EXPECT_EQ(runner().run(Count{4}).value(), 50) << "raw hook (newest) first, then the mapping hook";

  // The hook registered second runs first and turns the int into a text, so this one can't get the
  // int it takes. The action is passed as an Any to receive the failure as a Result: a typed run
  // of the infallible Add would end the process instead.
  ASSERT_TRUE(runner().registerActionHook<Add>([](ActionContext*, const Add&, int&&) { return 0; }));
  ASSERT_TRUE(runner().registerActionHook<Add>([](ActionContext*, const Add&) { return std::string("text"); }));
  Result<Any> mismatch = runner().run(Any(Add{1, 2}));
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message(), "Action result cast failed in hook wrapper");
}

TEST_F(ActionRunnerTest, SuccessWithoutValueIsSuccessForNothingResults) {
  // decltype does not run the action; it only checks that an infallible body without a value gives
  // a plain Nothing, not a Result.
  EXPECT_TRUE((std::is_same_v<decltype(runner().run(Touch{})), Nothing>));
  (void)runner().run(Touch{});  // a body that returns nothing: ended the process before

  ASSERT_TRUE(runner().registerActionHook<Check>([](ActionContext*, const Check&) {}));  // leaves no value
  Result<Nothing> checked = runner().run(Check{});
  EXPECT_TRUE(checked);

  ASSERT_TRUE(runner().registerActionHook<Check>([](ActionContext*, const Check&, Nothing&&) {}));
  EXPECT_TRUE(runner().run(Check{})) << "a value-taking hook of Nothing accepts the empty value too";
}

TEST_F(ActionRunnerTest, InvalidActionsAndRegistrationsAreRefused) {
  // The action is passed as an Any, which leaves the check to run time; NotAnAction has no call
  // operator.
  Result<Any> notAction = runner().run(Any(NotAnAction{}));
  ASSERT_FALSE(notAction);
  EXPECT_EQ(notAction.error().message(), "Not a valid Action");

  struct Case {
    Result<Nothing> result;
    const char* message;
  };
  // The registrations happen while this array is built; the loop below only looks at the stored
  // results.
  const Case cases[] = {
      {runner().registerActionHook<NotAnAction>([](ActionContext*, const NotAnAction&) {}),
       "Can't register action hook, incompatible type or type not registered"},
      {runner().registerActionFinalizer<UnregisteredAction>([](const ActionContext*, const UnregisteredAction&, const Result<Any>&) {}),
       "Can't register action finalizer, incompatible type or type not registered"},
      {runner().registerActionErrorHandler<UnregisteredAction>([](const Any&, const UnregisteredAction&) {}),
       "Can't register action error handler, the error type is not registered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().message(), c.message);
  }
}

TEST_F(ActionRunnerTest, SignalsFramePublicRunsButNotNestedOnes) {
  runner().onActionStarted(typeInfo<AddOne>().id).connect<&ActionRunnerTest::onStarted>(*this);
  // Add's signal is connected as well, so that a nested run that published it would show up as
  // "started Add" in the log.
  runner().onActionStarted(typeInfo<Add>().id).connect<&ActionRunnerTest::onStarted>(*this);
  runner().onActionFinished(typeInfo<AddOne>().id).connect<&ActionRunnerTest::onFinished>(*this);
  Log finalized;
  ASSERT_TRUE(runner().registerActionFinalizer<Add>(
      [&](const ActionContext*, const Add& add, const Result<Any>&) { finalized.push_back(std::to_string(add.a)); }));

  Result<int> result = runner().run(AddOne{});
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 42);
  EXPECT_EQ(log, (Log{"started AddOne", "finished ok"})) << "the nested Add publishes nothing";
  EXPECT_EQ(finalized, (Log{"20"})) << "nested runs still run their finalizers";
}

TEST_F(ActionRunnerTest, FieldConstraintsApplyBeforeTheBody) {
  // The typed run returns the value the body saw, which shows that the clamping came first.
  EXPECT_EQ(runner().run(Clamped{42}), 10);
  EXPECT_EQ(runner().run(Clamped{-1}), 0);
}

// Fault: a run leaves the freeing of the many values its commit replaced to a thread of its own
// and ends without waiting for it; the next run or the runner's end must wait for it, or the
// values outlive them (or the thread is dropped still running).
TEST_F(ActionRunnerTest, ValuesARunReplacedAreFreedByTheNextRunAtTheLatest) {
  constexpr int kCount = 1500;  // enough replaced values for the commit to free them aside
  Storage& storage = host().system().storage();
  // Weak pointers observe the tokens without keeping them alive. The index of a token is its
  // round: 0 for the values assigned directly, 1 to 3 for the runs.
  std::vector<std::weak_ptr<const int>> tokens;
  const auto nextToken = [&tokens] {
    auto token = std::make_shared<const int>(static_cast<int>(tokens.size()));
    tokens.push_back(token);
    return token;
  };
  std::vector<EntityId> entities;
  {
    // This owner ends with the block; from then on only the stored Marks keep token 0 alive.
    const std::shared_ptr<const int> token = nextToken();
    for (int i = 0; i < kCount; ++i) {
      entities.push_back(storage.create());
      ASSERT_TRUE(storage.assign(entities.back(), ComponentData<>(Mark{0, token})));
    }
  }
  // Run r replaces the values of round r - 1, whose freeing may still be going on when it returns,
  // so token r - 1 is not checked. Token r - 2 must be gone: in round 2, token 0 was replaced by
  // run 1, and run 2 had to wait for that freeing.
  for (int round = 1; round <= 3; ++round) {
    // The action is a temporary that ends with this statement, so its own share of the token does
    // not falsify the checks below.
    ASSERT_TRUE(runner().run(Any(Rewrite{entities, round, nextToken()})));
    for (EntityId entity : entities) {
      ASSERT_EQ(storage.get<Mark>(entity).value().value()->value, round);
    }
    // The values of two rounds ago were replaced by the run before, which this run waited for.
    if (round >= 2) {
      EXPECT_TRUE(tokens[round - 2].expired()) << "round " << round - 2;
    }
    // The current values are still stored and hold the token, which shows that an expired token
    // really means freed values.
    EXPECT_FALSE(tokens[round].expired());
  }
  // After the reset no owner may be left, neither the stored values of round 3 nor those of round
  // 2 that the last run left to be freed.
  host().reset();
  for (const std::weak_ptr<const int>& token : tokens) {
    EXPECT_TRUE(token.expired());
  }
}

using ActionRunnerDeathTest = ActionRunnerTest;

// A typed run of Add has no Result to carry the hook's error, so the failure becomes an assertion.
TEST_F(ActionRunnerDeathTest, TypedRunOfAnInfallibleActionThatFailsEndsTheProcess) {
  ASSERT_TRUE(runner().registerActionHook<Add>([](ActionContext*, const Add&) -> Result<int> { return Error("no"); }));
  // A failed assertion writes nothing to stderr by itself, so the child process turns the reports
  // on first; the pattern is matched against them.
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        (void)runner().run(Add{});
      },
      ::testing::ExitedWithCode(1), "Assertion \"res\" failed");
}

// Count is fallible, yet a value of the wrong type is not returned as an error. The hook takes and
// returns an Any, so the mismatch with int shows only when the typed run extracts the value.
TEST_F(ActionRunnerDeathTest, TypedRunWhoseValueIsNotTheResultTypeEndsTheProcess) {
  ASSERT_TRUE(runner().registerActionHook<Count>(
      [](ActionContext*, const Count&, Any&&) -> Result<Any> { return Any(std::string("text")); }));
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        (void)runner().run(Count{});
      },
      ::testing::ExitedWithCode(1), "extractRes.has_value\\(\\)");
}

}  // namespace
}  // namespace fyrne
