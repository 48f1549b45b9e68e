/*
 * Checks how Lua code starts, watches and cancels native actions, and how actions written in Lua
 * run in turn. The fixture defines Lua helpers as globals, and most tests run chunks through eval
 * and compare the text they return. Handles and counters stay in Lua globals between chunks, while
 * the host's ticks carry asynchronous actions forward. The Wait action stays in its queue until
 * waitReleased is set or it is canceled, and waitOutcome tells afterwards how it ended. The second
 * fixture adds a helper that builds RunScriptAction objects for scripts registered in the module.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "support/ActionTestTypes.h"
#include "support/TimeScale.h"

namespace fyrne::script::test {
namespace {

using Lines = std::vector<std::string>;

// `runner` is fyrne.actionRunner; `risk(mode)` runs Risk synchronously; `listen(h)` counts the
// notifications of h in `calls`.
class LuaActionRunnerTest : public JobTest {
protected:
  // The base SetUp has to come first, since eval needs the state it makes. A chunk that returns
  // nothing evaluates to "nil", so that text stands for success here. Resetting calls to 0 here
  // gives every test its own count.
  void SetUp() override {
    JobTest::SetUp();
    ASSERT_EQ(eval("runner = fyrne.actionRunner "
                   "function risk(mode) local a = Job.Actions.Risk() a.mode = mode return runner:run(a) end "
                   "calls = 0 function listen(h) h:addChangeListener(function() calls = calls + 1 end) end"),
              "nil");
  }

  // An action stays counted after its handle reports isFinished, so tests that need it gone wait
  // for 0 here and not for the flag.
  std::size_t queued() { return host().runner().queueSize("_default"); }
};

// Echo answers with "value@entity", so one text shows both what was copied and which entity was
// given: value 5 run for entity 9 yields "5@9", and a bare type runs with the defaults as "0@0".
TEST_F(LuaActionRunnerTest, RunTakesActionTypesAndCopiesOfActionData) {
  Storage& storage = *host().system().context().storage;
  // pushObject leaves the handle on the stack and lua_setglobal pops it again, so the chunks can
  // use it by name and the stack stays level.
  ASSERT_EQ(pushObject(L, EntityHandle(storage.create(), &storage)), LuaErrorCode::kOk);
  lua_setglobal(L, "handle");
  // The chunk with '7', -1 and 1.5 joins three results without a separator: each is "0@0", which
  // gives "0@00@00@0". Calling runner.run with 5 in place of the runner fails on argument 1,
  // before the action type is looked at.
  expectChunks({
      {"return runner:run(Job.Actions.Echo).value", "0@0"},
      {"local e = Job.Actions.Echo() e.value = 5 return runner:run(e, 9).value", "5@9"},
      // Only a number names the entity; an entity handle, a text or a number that is no entity
      // id give none.
      {"return runner:run(Job.Actions.Echo, handle).value .. ' ' .. "
       "tostring(handle.entity ~= 0 and runner:run(Job.Actions.Echo, handle.entity).value == '0@' .. handle.entity)",
       "0@0 true"},
      {"return runner:run(Job.Actions.Echo, '7').value .. runner:run(Job.Actions.Echo, -1).value .. "
       "runner:run(Job.Actions.Echo, 1.5).value",
       "0@00@00@0"},
      raises("runner:run(Test.Model.Sample)", "Invalid action type"),
      raises("runner:run(Test.Model.Sample())", "Invalid action type"),
      raises("runner:run(Job.Events.Note)", "Invalid action type"),
      raises("runner:run(5)", "Invalid action type"),
      raises("runner:run(nil)", "Invalid action type"),
      raises("runner:run()", "Invalid action type"),
      raises("runner:runAsync(Job.Events.Note())", "Invalid action type"),
      raises("runner.run(5, Job.Actions.Echo)", "Error decoding argument #1"),
  });
  // Synchronous runs and the refused runAsync leave nothing behind in the queue.
  EXPECT_EQ(queued(), 0u);
}

// The mode picks how Risk ends: 0 gives the value 7, 1 a text error, 2 a Problem record with code
// 4 and text "disk". A result table has either value or error set, so the absent one reads as nil.
// Two runs of mode 1 return distinct tables, which rawequal shows.
TEST_F(LuaActionRunnerTest, ResultTablesHoldTheValueOrTheError) {
  expectChunks({
      {"local r = risk(0) return r.value .. ' ' .. tostring(r.error)", "7 nil"},
      {"local r = risk(1) return tostring(r.value) .. ' ' .. r.error", "nil went wrong"},
      {"local r = risk(2) return tostring(dataTypeInfo(r.error)) .. ' ' .. r.error.code .. r.error.text", "job.model.Problem 4disk"},
      // A value that converts to nothing leaves the table empty: the run succeeded.
      {"return tostring(next(risk(5)))", "nil"},
      // An error record that converts to nothing still gives an error: its message.
      {"local r = risk(3) return type(r.error) .. ' ' .. r.error .. ' ' .. tostring(r.value)", "string Opaque nil"},
      {"local r = risk(4) return r.error", "Unknown error"},
      {"local a, b = risk(1), risk(1) return tostring(rawequal(a, b))", "false"},
  });
}

TEST_F(LuaActionRunnerTest, AsyncHandlesFollowAWorkerActionUntilItLeavesItsQueue) {
  // The listener is added before the first tick, so it also sees the start. Each notification
  // appends one line with isRunning, isFinished, isThreaded and whether a result exists at that
  // moment. The pattern accepts whatever address the handle prints.
  ASSERT_EQ(eval("seen = {} local w = Job.Actions.Wait() w.value = 3 w.progress = 0.25 local r = runner:runAsync(w, 0) "
                 "h = r.value h:addChangeListener(function() seen[#seen + 1] = string.format('%s %s %s %s', "
                 "tostring(h.isRunning), tostring(h.isFinished), tostring(h.isThreaded), tostring(h.result ~= nil)) end) "
                 "return tostring(r.error) .. ' ' .. tostring(tostring(h):match("
                 "'^AsyncHandle %[AsyncHandleImpl: 0x%x+%]$') ~= nil)"),
            "nil true");
  // No tick has happened since runAsync, so the action is still pending and has neither result nor
  // progress.
  EXPECT_EQ(eval("return tostring(h.isPending) .. ' ' .. tostring(h.isRunning) .. ' ' .. tostring(h.result) .. ' ' .. "
                 "h.progress"),
            "true false nil 0.0");
  // Progress reports are read, not announced.
  ASSERT_TRUE(tickUntilTrue("return h.progress == 0.25"));
  // These ticks give a wrongly announced progress report time to arrive. The list still holds one
  // line, the start.
  host().tick(3);
  EXPECT_EQ(eval("return table.concat(seen, ', ')"), "true false true false");

  // Until this flag is set Wait keeps running, which is what makes the checks above independent of
  // timing.
  waitReleased().store(true);
  ASSERT_TRUE(tickUntilTrue("return h.isFinished"));
  // The second line is taken at the end: the handle is finished and has its result, while
  // isThreaded is still true because the action has not left its queue.
  EXPECT_EQ(eval("return table.concat(seen, ', ')"), "true false true false, false true true true");
  // Every read of h.result builds a new table, so a and b differ as objects but hold the same
  // value 3. Progress went from the reported 0.25 to 1.0 with the end.
  EXPECT_EQ(eval("local a, b = h.result, h.result return tostring(rawequal(a, b)) .. ' ' .. a.value .. ' ' .. "
                 "b.value .. ' ' .. h.progress"),
            "false 3 3 1.0");

  // Leaving the queue comes after finishing and clears isThreaded. Result and progress stay
  // readable through the handle.
  ASSERT_TRUE(host().tickUntil([&] { return queued() == 0; }));
  EXPECT_EQ(eval("return string.format('%s %s %s %s %s %s %s', tostring(h.isPending), tostring(h.isRunning), "
                 "tostring(h.isThreaded), tostring(h.isFinished), tostring(h.isCanceled), h.result.value, h.progress)"),
            "false false false true false 3 1.0");
  // A listener added after the end is never called.
  ASSERT_EQ(eval("listen(h)"), "nil");
  host().tick(3);
  EXPECT_EQ(eval("return #seen .. ' ' .. calls"), "2 0");
  // An outcome of 1 marks a Wait that was released, in contrast to the 2 left by a cancellation
  // and the 0 of one that did not run.
  EXPECT_EQ(waitOutcome().load(), 1);
}

TEST_F(LuaActionRunnerTest, AsyncRunsCopyTheActionAndEndAtFullProgress) {
  // e.value becomes 2 after runAsync has returned, so a result of "1@4" proves that the action was
  // copied during the call. The handle f is dropped at once, and its action must not disturb the
  // other two.
  ASSERT_EQ(eval("local e = Job.Actions.Echo() e.value = 1 h = runner:runAsync(e, 4).value e.value = 2 "
                 "f = runner:runAsync(Job.Actions.Risk(), 0).value f = nil "
                 "local a = Job.Actions.Risk() a.mode = 1 g = runner:runAsync(a).value"),
            "nil");
  ASSERT_TRUE(tickUntilTrue("return h.isFinished and g.isFinished"));
  EXPECT_EQ(eval("return h.result.value .. ' ' .. h.progress .. ' ' .. tostring(h.isThreaded)"), "1@4 1.0 false");
  // An action that ends with an error still counts as finished and not as canceled. The error is
  // in the result table, whose value is nil.
  EXPECT_EQ(eval("return tostring(g.isFinished) .. ' ' .. tostring(g.isCanceled) .. ' ' .. g.result.error .. ' ' .. "
                 "tostring(g.result.value)"),
            "true false went wrong nil");
  // Scripts get handles from runAsync alone. The class has no constructor, and the message counts
  // the arguments given.
  expectChunks({
      raises("AsyncHandle()",
             "Failed to construct instance of AsyncHandle with 0 arguments: Instance factory not found"),
      raises("AsyncHandle(1, 2)",
             "Failed to construct instance of AsyncHandle with 2 arguments: Instance factory not found"),
  });
}

TEST_F(LuaActionRunnerTest, CancelingARunningActionStopsItWithoutResult) {
  ASSERT_EQ(eval("h = runner:runAsync(Job.Actions.Wait).value listen(h)"), "nil");
  ASSERT_TRUE(tickUntilTrue("return h.isRunning"));
  // cancel is a request: isCanceled turns true at once, but the action goes on running until it
  // reacts, so both flags are true here.
  ASSERT_EQ(eval("h:cancel() return tostring(h.isRunning) .. ' ' .. tostring(h.isCanceled)"), "true false");
  ASSERT_TRUE(tickUntilTrue("return h.isFinished"));
  // The two calls are the start and the end; the cancel itself is not announced. A canceled action
  // has no result, and its progress is not raised to 1.0.
  EXPECT_EQ(eval("return calls .. ' ' .. tostring(h.isCanceled) .. ' ' .. tostring(h.result) .. ' ' .. h.progress"),
            "2 true nil 0.0");
  EXPECT_EQ(waitOutcome().load(), 2);
  // Canceling an ended action does nothing.
  EXPECT_EQ(eval("h:cancel() return tostring(h.isCanceled)"), "true");
}

TEST_F(LuaActionRunnerTest, CancelingAPreparedActionNotifiesOnce) {
  // Everything happens in one chunk without a tick between, so the action is canceled while it is
  // still waiting to start.
  ASSERT_EQ(eval("h = runner:runAsync(Job.Actions.Wait).value listen(h) h:cancel() "
                 "return tostring(h.isCanceled) .. ' ' .. tostring(h.isRunning)"),
            "true false");
  host().tick(3);
  EXPECT_EQ(queued(), 0u);
  // The single notification is the end, since there was no start to announce. The handle still
  // becomes finished, so a script that waits for isFinished does not hang.
  EXPECT_EQ(eval("return calls .. ' ' .. tostring(h.isCanceled) .. ' ' .. tostring(h.isFinished) .. ' ' .. "
                 "tostring(h.result)"),
            "1 true true nil");
  // The outcome stays 0 because Wait's body was not entered.
  EXPECT_EQ(waitOutcome().load(), 0);
}

TEST_F(LuaActionRunnerTest, DroppingTheHandleLeavesTheActionRunning) {
  ASSERT_EQ(eval("h = runner:runAsync(Job.Actions.Wait).value listen(h)"), "nil");
  // Waiting for the start notification makes sure the action runs before the handle is dropped.
  ASSERT_TRUE(tickUntilTrue("return calls == 1"));
  // Lua calls an object's finalizer in one full collection and frees its memory in the next, so
  // the second call makes the handle disappear completely.
  ASSERT_EQ(eval("h = nil collectgarbage() collectgarbage()"), "nil");
  host().tick(3);
  // Wait has not been released, so a count of 1 shows that the action outlived its handle.
  EXPECT_EQ(queued(), 1u);
  waitReleased().store(true);
  ASSERT_TRUE(host().tickUntil([&] { return queued() == 0; }));
  EXPECT_EQ(waitOutcome().load(), 1);
  // The count stays at the start notification: the listener went away with the handle, and the
  // action's end is not announced to the script.
  EXPECT_EQ(eval("return calls"), "1");
}

// Script actions added through the module, run through RunScriptAction.
class ScriptActionTest : public LuaActionRunnerTest {
protected:
  // The helper fills in an empty payload when none is given, so tests that do not care can pass
  // just the name.
  void SetUp() override {
    LuaActionRunnerTest::SetUp();
    ASSERT_EQ(eval("function action(name, payload) local a = Script.Actions.RunScriptAction() a.name = name "
                   "a.payload = payload or {} return a end"),
              "nil");
  }
};

TEST_F(ScriptActionTest, RunHandsTheContextAndPayloadAndYieldsTheFirstResult) {
  // The logger name is the script's name followed by the action id, which is 0 for a synchronous
  // run. The level is lowered so that the script's prints are kept.
  getLogger("script.action.echo.0")->set_level(spdlog::level::trace);
  // The wrong ctx.run call is wrapped in pcall, so its message becomes part of the returned table
  // and does not end the action. The last field shows whether the global fyrne exists in the
  // action's state.
  m_module->addScriptAction(
      "echo",
      "return { run = function(ctx, payload) print('hello', payload.inner.k) "
      "  local bad = select(2, pcall(ctx.run, ctx, 5)) "
      "  return { got = payload.inner.k, entity = ctx.entity, thread = ctx.threadId, should = ctx.shouldRun, "
      "    nested = ctx:run(Job.Actions.Echo, 3).value, bad = bad:match('Invalid action type'), "
      "    res = tostring(ctx.resources):match('^ResourceManager: ') ~= nil, fyrne = tostring(fyrne) } end }");
  // Adding the script may have logged already, so the capture starts anew for the run itself.
  capture().clear();
  // Entity 6 and thread 0 come from the context. The nested Echo was started by type for entity 3
  // and so gives "0@3", and fyrne is nil inside the script.
  EXPECT_EQ(eval("local r = runner:run(action('echo', {inner = {k = 'v'}}), 6).value "
                 "return string.format('%s %d %d %s %s %s %s %s', r.got, r.entity, r.thread, tostring(r.should), "
                 "r.nested, r.bad, tostring(r.res), r.fyrne)"),
            "v 6 0 true 0@3 Invalid action type true nil");
  Lines printed;
  for (const std::string& line : logLines("script.action.echo.0")) {
    if (line.starts_with("info|")) {
      printed.push_back(line);
    }
  }
  // print logs each argument as an info line of its own, so print('hello', 'v') gives two lines.
  EXPECT_EQ(printed, (Lines{"info|hello", "info|v"}));
  // A dictionary of the payload reaches the script as a table, the table returned reaches native
  // code as a dictionary.
  Dictionary<Any> inner;
  inner["k"] = Any(std::string("w"));
  actions::RunScriptAction echo{"echo", {}};
  echo.payload["inner"] = Any(inner);
  // The same script now runs from native code, without a Lua caller on either side of the
  // conversion.
  Result<Any> value = host().runner().run(Any(echo));
  ASSERT_TRUE(value.hasValue()) << value.error().message();
  const auto* table = Any::tryGet<Dictionary<Any>>(&*value);
  ASSERT_NE(table, nullptr);
  ASSERT_TRUE(table->contains("got"));
  const auto* got = Any::tryGet<std::string>(&table->find("got")->value);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got, "w");
}

TEST_F(ScriptActionTest, FailuresNameTheActionsLogger) {
  struct Case {
    const char* name;
    const char* source;
    const char* reason;
  };
  // The cases differ in the stage that fails. "broken" does not compile, "failing" raises while
  // loading, "five" loads but returns no table, "norun" has a run that is no function, and
  // "raising" and "silent" fail in or after the call.
  const Case cases[] = {
      {"silent", "return { run = function() end }", "The lua object can't be cast to desired type"},
      {"raising", "return { run = function() error('no') end }", "The lua function invocation raised an error"},
      {"broken", "return { run = ", "Script error: "},
      {"five", "return 5", "The lua object can't be cast to desired type"},
      {"norun", "return { go = function() return 1 end, run = 2 }", "Ref is not callable"},
      {"failing", "error('at load')", "Script error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_module->addScriptAction(c.name, c.source);
    const std::string expected = std::string("failed to run Script Action script.action.") + c.name + ".0: " + c.reason;
    const std::string error = eval(std::string("return runner:run(action('") + c.name + "')).error");
    // Just the beginning is compared, because the script errors continue with Lua's own message.
    EXPECT_EQ(error.substr(0, expected.size()), expected);
  }
  // A name that was not registered has no logger to mention, so its text comes without the prefix.
  EXPECT_EQ(eval("return runner:run(action('missing')).error"), "Script action not found");
}

TEST_F(ScriptActionTest, EveryRunStartsFromAFreshState) {
  // counter is a global of the script's state. If the state were kept between runs, the second
  // would return 2 and the joined text would be "12".
  m_module->addScriptAction("count", "counter = (counter or 0) + 1 return { run = function() return counter end }");
  EXPECT_EQ(eval("return runner:run(action('count')).value .. runner:run(action('count')).value"), "11");
}

TEST_F(ScriptActionTest, AsyncRunsHaveTheQueueIdAndCommitIntoTheMainStorage) {
  // Wait is run between the two assignments, so the script stands still with Inner flushed and
  // Blank not yet assigned until the test releases it.
  m_module->addScriptAction(
      "stage",
      "return { run = function(ctx) local e = ctx.storage:create() ctx.storage:assign(e, Test.Model.Inner) "
      "  ctx:flushPartialResults() ctx.progress = 0.5 ctx:run(Job.Actions.Wait) "
      "  ctx.storage:assign(e, Test.Model.Blank) return { id = e, thread = ctx.threadId } end }");
  Result<AsyncHandle<Any>> handle = host().runner().runAsync(Any(actions::RunScriptAction{"stage", {}}), EntityId{0});
  ASSERT_TRUE(handle.hasValue());
  const std::uint32_t actionId = handle->actionId();
  ASSERT_NE(actionId, 0u);
  Storage& storage = *host().system().context().storage;
  // The size is taken before the first tick, so the flushed entity shows as exactly one more.
  const unsigned long long before = storage.size();
  // Once the worker reports progress its first flush has returned: the entity is in the main
  // storage by then.
  bool staged = false;
  ASSERT_TRUE(host().tickUntil([&] {
    if (handle->progress() < 0.5f) {
      return false;
    }
    // The size is read in the very check that first sees the progress. A later read could no
    // longer tell whether the flush had returned before the progress was set.
    staged = storage.size() == before + 1;
    return true;
  }));
  EXPECT_TRUE(staged);
  EXPECT_TRUE(handle->isThreaded());
  // The nested Wait ends the action; its last change is committed when it ends.
  waitReleased().store(true);
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  const std::optional<Result<Any>> result = handle->result();
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(result->hasValue()) << result->error().message();
  const auto* value = Any::tryGet<Dictionary<Any>>(&result->value());
  ASSERT_NE(value, nullptr);
  ASSERT_TRUE(value->contains("thread") && value->contains("id"));
  // Lua integers that fit come back as int, so the entity id is read as an int and cast
  // afterwards.
  const int* thread = Any::tryGet<int>(&value->find("thread")->value);
  const int* id = Any::tryGet<int>(&value->find("id")->value);
  ASSERT_TRUE(thread != nullptr && id != nullptr);
  // The script's threadId is the handle's action id, where a synchronous run gives 0.
  EXPECT_EQ(static_cast<std::uint32_t>(*thread), actionId);
  // Blank was assigned after the explicit flush, so finding it in the main storage shows that the
  // end of the action commits what is left.
  EXPECT_TRUE(storage.has(static_cast<EntityId>(*id), typeInfo<Blank>().id));
}

TEST_F(ScriptActionTest, CanceledActionsStopFlushingAtOnceAndReportProgress) {
  // The loop ends when flushPartialResults returns false. The script then prints shouldRun and one
  // more flush, both expected to be false.
  m_module->addScriptAction(
      "spin",
      "return { run = function(ctx) ctx.progress = 0.5 while ctx:flushPartialResults() do end "
      "  print(tostring(ctx.shouldRun) .. ' ' .. tostring(ctx:flushPartialResults())) end }");
  ASSERT_EQ(eval("h = runner:runAsync(action('spin')).value"), "nil");
  // Progress 0.5 shows that the script has reached its loop. Canceling earlier would test an
  // action that has not started.
  ASSERT_TRUE(tickUntilTrue("return h.progress == 0.5 and h.isThreaded"));
  capture().clear();
  ASSERT_EQ(eval("h:cancel()"), "nil");
  // No tick from here on: flushing after the cancellation does not wait for the main thread.
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(30));
  Lines lines;
  std::string logger;
  // The main thread sleeps and polls the log here and does not tick. A flush that still needed the
  // main thread would block the worker until the deadline, and lines would stay empty.
  while (lines.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const std::string& line : capture().lines()) {
      // The action id in the logger name is not fixed, so the line is recognized by its start and
      // its end.
      if (line.starts_with("script.action.spin.") && line.ends_with("|info|false false")) {
        lines.push_back(line);
      }
    }
  }
  EXPECT_EQ(lines.size(), 1u);
  // Ticks resume here, because the handle needs them to reach its end.
  ASSERT_TRUE(tickUntilTrue("return h.isFinished"));
  EXPECT_EQ(eval("return tostring(h.isCanceled) .. ' ' .. tostring(h.result)"), "true nil");
}

}  // namespace
}  // namespace fyrne::script::test
