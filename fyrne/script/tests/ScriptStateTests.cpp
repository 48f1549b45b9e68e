/*
 * Exercises single script states: module loading, calls into Lua, error texts, close callbacks,
 * the globals set by binding, and the sandbox. A test usually calls start(), takes a state from
 * bindState() and evaluates code with run(), which turns the last value or the error into text
 * that can be compared. Lower-level checks use the raw lua_State and compare the stack height
 * before and after, because the helpers must leave it unchanged on success and on failure. Globals
 * persist between runs on one state, and several tests use them to carry results out of a script
 * or to count how often code ran.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/script/Sandbox.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "support/ScriptFixture.h"

namespace fyrne::script::test {
namespace {

using namespace actions;

using ScriptStateTest = ScriptTest;

TEST_F(ScriptStateTest, RequireResolvesThroughTheBasePathStackAndStaysInItsArchive) {
  // The global counter makes repeated loading visible: two requires that share one load leave runs
  // at 1.
  m_folder.write("archive/script/util.luau", "runs = (runs or 0) + 1\nreturn { name = 'util' }");
  m_folder.write("archive/script/helper.luau", "return 'helper'");
  m_folder.write("archive/script/config.luau", "return 'config'");
  m_folder.write("archive/script/42.luau", "return 'forty-two'");
  m_folder.write("archive/script/empty.luau", "");
  // Returns no value, so there is nothing to keep for the next require. The file runs again and
  // loads reaches 2 after two requires.
  m_folder.write("archive/script/nothing.luau", "loads = (loads or 0) + 1");
  m_folder.write("archive/script/raises.luau", "error('module broke')");
  m_folder.write("archive/script/elements/assets/asset.luau", "return require('../../util')");
  // There is no helper beside this file, only one in archive/script. The case succeeds because the
  // search goes on from the module's own folder to the base path of the caller.
  m_folder.write("archive/script/elements/assets/finder.luau", "return require('./helper')");
  m_folder.write("native/local.luau", "return 'native'");
  // This file exists on disk, so a "not found" for it comes from the limit on where require may
  // look and not from a missing file.
  m_folder.write("outside/secret.luau", "return 'secret'");
  mountArchive();
  start();
  const std::string secret = std::string(m_folder.path("outside/secret").text());

  struct Case {
    std::string base;  // empty: no base path
    std::string code;
    std::string expected;
  };
  // A name's extension is replaced by that of a script ("config.json" loads config.luau), and a
  // number is taken as its text, so 42 loads 42.luau. An empty file is reported like a missing
  // one. From res:/script/elements/assets, "../../util" climbs two folders and lands on
  // script/util.luau.
  const std::vector<Case> cases = {
      {"res:/script", "local a = require('./util'); local b = require('./util'); return tostring(a == b) .. runs",
       "true1"},
      {"res:/script/elements/assets", "return require('../../util').name .. runs", "util1"},
      {"res:/script", "return require('./elements/assets/asset').name", "util"},
      {"res:/script", "return require('./elements/assets/finder')", "helper"},
      {"res:/script", "return require('config.json')", "config"},
      {"res:/script", "return require(42)", "forty-two"},
      {std::string(m_folder.path("native").text()), "return require('./local')", "native"},
      {"res:/script", "return require('./empty')", "error: File \"./empty\" not found"},
      {"res:/script", "return require('./missing')", "error: File \"./missing\" not found"},
      {"", "return require('./util')", "error: File \"./util\" not found"},
      {"res:/script", "return require({})",
       "error: Error decoding argument #1: The lua object can't be cast to desired type"},
      {"res:/script", "local a = require('./nothing'); local b = require('./nothing'); return tostring(a) .. loads",
       "nil2"},
      {"res:/script", "return require('./raises')", "module broke"},
      {"res:/script", "return require('/etc/hostname')", "error: File \"/etc/hostname\" not found"},
      {"res:/script", "return require('../../../../etc/hostname')",
       "error: File \"../../../../etc/hostname\" not found"},
      {"res:/script", "return require('file:/etc/hostname')", "error: File \"file:/etc/hostname\" not found"},
      {"res:/script", "return require('" + secret + "')", "error: File \"" + secret + "\" not found"},
      {"res:/script", "return require('file:" + secret + "')", "error: File \"file:" + secret + "\" not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each case gets its own state, so runs and loads start from nil and modules loaded by an
    // earlier case are not reused.
    std::unique_ptr<ScriptState> state = bindState();
    if (!c.base.empty()) {
      state->setBasePath(Path(c.base));
    }
    const std::string result = run(*state, c.code);
    if (c.expected.starts_with("error: ")) {
      // substr(7) drops the "error: " marker so that the script prefix and chunk position can be
      // put in between. The table above then needs only the part that differs.
      EXPECT_TRUE(result.starts_with("error: Script error: [string \"test\"]:1: " + c.expected.substr(7))) << result;
    } else if (c.expected == "module broke") {
      // This error starts in the module and passes through require, so the text is searched for
      // the module's own file and line instead of being compared from the beginning.
      EXPECT_NE(result.find("script/raises.luau:1: module broke"), std::string::npos) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
    // Requires must leave the stack of base paths at its starting depth, also after a module
    // raised: 1 with a base path, 0 without.
    EXPECT_EQ(state->basePaths().size(), c.base.empty() ? 0u : 1u);
  }
}

TEST_F(ScriptStateTest, CallReportsEachFailureAndKeepsTheStack) {
  start();
  std::unique_ptr<ScriptState> state = bindState();
  ASSERT_EQ(run(*state, "number = 5\n"
                        "function silent() end\n"
                        "function raises() error('no') end\n"
                        "function answers(p) return p end\n"
                        "callable = setmetatable({}, { __call = function() return 1 end })"),
            "nil");
  lua_State* L = state->L();
  // A value placed below the calls: the height is 1, so a helper that pops too much is noticed as
  // well as one that leaves something behind.
  lua_pushinteger(L, 1);
  const int height = lua_gettop(L);
  // The reference keeps the table alive after the pop, so the payload can be built without
  // changing the stack height that is checked below.
  auto payload = [&] {
    lua_newtable(L);
    ScriptRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
  };
  struct Case {
    const char* name;
    bool withPayload;
    const char* error;  // null: succeeds
  };
  // The failures come from different stages: looking up the name, checking the payload, running
  // the function and converting its result. "silent" runs without an error but returns nothing,
  // which cannot become an Any. "callable" is a table and passes through its __call metamethod.
  const Case cases[] = {
      {"number", true, "Function \"number\" is not callable"},
      {"absent", true, "Function \"absent\" not found"},
      {"answers", false, "Function \"answers\" is not callable because payload is invalid"},
      {"silent", true, "Failed to call function \"silent\": The lua object can't be cast to desired type"},
      {"raises", true, "Failed to call function \"raises\": The lua function invocation raised an error: "},
      {"answers", true, nullptr},
      {"callable", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result<Any> result = state->call(c.name, c.withPayload ? payload() : ScriptRef());
    EXPECT_EQ(result.hasError(), c.error != nullptr);
    // The error is read only when there is one. An unexpected success has already been recorded by
    // the check above and must not lead to error() on a value.
    if (c.error != nullptr && result.hasError()) {
      EXPECT_TRUE(std::string_view(result.error().message()).starts_with(c.error)) << result.error().message();
    }
    EXPECT_EQ(lua_gettop(L), height);
  }

  std::vector<int> calls;
  // Records 1 only if the Lua state is still open while the callback runs. Callbacks run newest
  // first, so the expected order is 2, then 1.
  state->addCloseCallback(&calls, [](void* data, ScriptState& closing) {
    static_cast<std::vector<int>*>(data)->push_back(closing.L() != nullptr ? 1 : -1);
  });
  state->addCloseCallback(&calls, [](void* data, ScriptState&) { static_cast<std::vector<int>*>(data)->push_back(2); });
  const std::string closing = fmt::format("trace|closing script state {}", fmt::ptr(L));
  state->close();
  // A second close does nothing: the callbacks are not repeated and the closing line appears once
  // in the log.
  state->close();
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));
  EXPECT_EQ(state->L(), nullptr);
  const std::vector<std::string> lines = logLines("script.test");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), closing), 1);
  // The payload is invalid too, yet the message names the state, which shows that the state is
  // checked before the payload.
  Result<Any> closed = state->call("answers", ScriptRef());
  ASSERT_TRUE(closed.hasError());
  EXPECT_EQ(closed.error().message(), "State is not valid");
}

// Hooks that change the list while the state closes. Each record lives on the heap and a hook
// may free records, so that a read after the free shows under AddressSanitizer.
struct CloseHook {
  enum class Action { kNone, kRemoveSelf, kRemoveOther, kAdd };
  std::string name;
  std::vector<std::string>* calls = nullptr;
  Action action = Action::kNone;
  CloseHook* other = nullptr;  // removed or added

  // The function half of the registered pair; data is the hook itself. Pairs are removed by the
  // same data and function, so hooks that share this function are told apart by their address.
  static void run(void* data, ScriptState& state) {
    auto* hook = static_cast<CloseHook*>(data);
    // The name is recorded first because the action below may delete the hook. In that case
    // nothing may read it afterwards.
    hook->calls->push_back(hook->name);
    switch (hook->action) {
      case Action::kNone:
        break;
      case Action::kRemoveSelf:
        // The pair leaves the list before the record is freed; otherwise the state could later
        // pass a dangling pointer to this function.
        state.removeCloseCallback(hook, &CloseHook::run);
        delete hook;
        break;
      case Action::kRemoveOther:
        state.removeCloseCallback(hook->other, &CloseHook::run);
        delete hook->other;
        break;
      case Action::kAdd:
        state.addCloseCallback(hook->other, &CloseHook::run);
        break;
    }
  }
};

TEST_F(ScriptStateTest, CloseHooksMayRemoveAndAddPairsWhileTheStateCloses) {
  start();
  std::unique_ptr<ScriptState> state = bindState();
  std::vector<std::string> calls;
  using Action = CloseHook::Action;
  // On the heap because "remover" deletes it during the close. The same holds for "self", which
  // deletes itself, so the test must not free either of them.
  auto* victim = new CloseHook{"victim", &calls, Action::kNone, nullptr};
  // Not registered here, only handed to "adder". The test keeps ownership, so the record outlives
  // the close that calls it.
  auto late = std::make_unique<CloseHook>(CloseHook{"late", &calls, Action::kNone, nullptr});
  CloseHook first{"first", &calls, Action::kNone, nullptr};
  CloseHook remover{"remover", &calls, Action::kRemoveOther, victim};
  auto* self = new CloseHook{"self", &calls, Action::kRemoveSelf, nullptr};
  CloseHook adder{"adder", &calls, Action::kAdd, late.get()};
  CloseHook gone{"gone", &calls, Action::kNone, nullptr};
  // "gone" is registered twice, and the list accepts the duplicate. One removal then has to take
  // out both entries.
  for (CloseHook* hook : {&first, victim, &gone, &remover, self, &gone, &adder}) {
    state->addCloseCallback(hook, &CloseHook::run);
  }
  state->removeCloseCallback(&gone, &CloseHook::run);  // both of its pairs
  state->removeCloseCallback(&gone, nullptr);          // no pair has this function
  state->close();
  // Removing "gone" moved the last pairs into its places: [first, victim, adder, remover, self].
  // "victim" is removed before its turn, "late", added by "adder", runs next.
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "adder", "late", "first"}));
  // Pairs do not survive the close, not even "late", which was added while it was under way.
  calls.clear();
  state->close();
  EXPECT_TRUE(calls.empty());
}

// Raises through protectedCall: the function given as argument 1, called with no arguments.
int callProtectedly(lua_State* L) {
  // The call consumes the function on top of the stack, so a copy of the argument is pushed and
  // argument 1 stays in place.
  lua_pushvalue(L, 1);
  ScriptRef result = protectedCall(L, 0, "target");
  // Reached only when the call succeeded. A failure leaves through a Lua error raised in
  // protectedCall, which is why the result is not checked here.
  result.push(L);
  return 1;
}

TEST_F(ScriptStateTest, RunsReportValuesErrorsAssertionsAndPrints) {
  start();
  std::unique_ptr<ScriptState> state = bindState();
  lua_State* L = state->L();
  lua_pushcfunction(L, nativeFunction<callProtectedly>);
  lua_setglobal(L, "callProtectedly");
  struct Case {
    const char* code;
    const char* expected;  // the text, or with "error: " the error's beginning
  };
  // An error object with no text gives an empty message, but the trace heading still follows.
  // assert returns its arguments: select('#') counts 3 and select(3) picks the third, 3, which
  // join to "33". A failed assert carries the chunk position in front of its message, and "value
  // expected" is kept apart from a nil argument.
  const Case cases[] = {
      {"return 1, 2, 'last'", "last"},
      {"local x = 1", "nil"},
      {"error(setmetatable({}, {}))", "error: Script error: \nStack trace:\n"},
      {"return select('#', assert(1, 2, 3)) .. select(3, assert(1, 2, 3))", "33"},
      {"assert(false, 'm')", "error: Script error: [string \"test\"]:1: m\n"},
      {"assert(nil)", "error: Script error: [string \"test\"]:1: assertion failed!\n"},
      {"assert()", "error: Script error: [string \"test\"]:1: bad argument #1 to 'assert' (value expected)"},
      {"return callProtectedly(function() error({}) end)",
       "error: Script error: [string \"test\"]:1: Failed to call function target: Unknown error"},
      {"return callProtectedly(function() return 7 end)", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string result = run(*state, c.code);
    const std::string_view expected = c.expected;
    if (expected.starts_with("error: ")) {
      EXPECT_TRUE(result.starts_with(expected)) << result;
    } else {
      EXPECT_EQ(result, expected);
    }
  }
  // The trace follows the assertion's message.
  EXPECT_NE(run(*state, "assert(false, 'm')").find("m\n\t"), std::string::npos);
  // The cases share one state, so this single check covers the stack after both the successful and
  // the failing runs.
  EXPECT_EQ(lua_gettop(L), 0);

  // A chunk without a return value is a success that holds an invalid reference. Callers must test
  // valid() as well as hasValue(); the "nil" seen above is just how run() words it.
  Result<ScriptRef> nothing = runScript(L, compileScript("local y = 2"), "test");
  ASSERT_TRUE(nothing.hasValue());
  EXPECT_FALSE(nothing->valid());

  capture().clear();
  // print writes one log line per argument, nil included, and none when it is called without
  // arguments.
  run(*state, "print(1, nil, 'x') print()");
  EXPECT_EQ(logLines("script.test"), (std::vector<std::string>{"info|1", "info|nil", "info|x"}));
}

// Binds a plain state inside its run, keeping the state and the storage of the run.
struct Binder {
  // Pointers to the caller's variables: the call operator is const and the action yields nothing,
  // so this is how the new state and the storage get out of the run.
  std::unique_ptr<ScriptState>* plain;
  Storage** outer;
  std::shared_ptr<spdlog::logger> logger;
  void operator()(ActionContext& context) const {
    *outer = context.storage();
    *plain = bindPlainScriptState(context, logger);
  }
};

TEST_F(ScriptStateTest, BindingsSetTheBaseGlobalsAndRunTheirHooks) {
  // The types are bound before start() so that the hooks can be registered in time to see the
  // binding of the module's main state.
  fyrne::detail::bindModuleTypes<ScriptModule>();
  TypeDb::instance().registerAction<Binder>("Binder");
  std::vector<ScriptState*> bound;
  // Hooks run newest first: this one fails after the recording hook has run.
  ASSERT_TRUE(host().runner().registerActionHook<BindSystemScriptState>(
      [](ActionContext*, const BindSystemScriptState&) -> Result<Nothing> { return Error("hook failed"); }));
  // Registered after the failing hook and therefore run before it. The global it sets shows that
  // its work is kept even though the other hook returns an error.
  ASSERT_TRUE(host().runner().registerActionHook<BindSystemScriptState>(
      [&](ActionContext*, const BindSystemScriptState& action) {
        bound.push_back(action.state);
        lua_pushliteral(action.state->L(), "from the hook");
        lua_setglobal(action.state->L(), "hooked");
      }));
  start();
  std::unique_ptr<ScriptState> state = bindState();
  ASSERT_EQ(bound.size(), 2u);  // the module's main state, then this one
  // The hook receives the very state that bindState() hands out, not a copy or a temporary one.
  EXPECT_EQ(bound[1], state.get());
  EXPECT_EQ(run(*state, "return type(fyrne) .. tostring(DEBUG) .. hooked"), "tablefalsefrom the hook");

  Storage* outer = nullptr;
  Storage* inHook = nullptr;
  ScriptState* hooked = nullptr;
  std::unique_ptr<ScriptState> plain;
  // Registered before Binder runs, since the hook is called while the plain state is being bound
  // inside that action.
  ASSERT_TRUE(host().runner().registerActionHook<BindActionScriptState>(
      [&](ActionContext* context, const BindActionScriptState& action) {
        inHook = context->storage();
        hooked = action.state;
      }));
  host().runner().run(Binder{&plain, &outer, m_logger});
  ASSERT_NE(plain, nullptr);
  // Checked before the comparison below, which would also hold if both pointers were still null.
  EXPECT_NE(inHook, nullptr);
  EXPECT_EQ(inHook, outer);
  EXPECT_EQ(hooked, plain.get());
  // A plain state gets DEBUG but no fyrne table, so tostring gives "nil" followed by "false".
  EXPECT_EQ(run(*plain, "return tostring(fyrne) .. tostring(DEBUG)"), "nilfalse");
  // Transactions need the system's storage: only states bound with the system have them.
  EXPECT_EQ(run(*plain, "return tostring(Transaction) .. type(Storage) .. type(Logger)"), "niltabletable");
  EXPECT_EQ(run(*state, "return type(Transaction) .. type(fyrne.storage) .. type(fyrne.resources) .. "
                        "type(fyrne.undoManager)"),
            "tableuserdatauserdatauserdata");

  // A class's const, class and static tables: the type id goes to the class table.
  lua_State* L = state->L();
  // From the bottom, the three tables stand for the const, class and static table, the layout that
  // setClassTypeId expects on top of the stack.
  lua_newtable(L);
  lua_newtable(L);
  lua_newtable(L);
  setClassTypeId(L, makeTypeId("script", "ExecuteLua"));
  // Index -2 is the class table here. The lookups leave their results on the stack, so the indices
  // shift: after this one, -2 is the static table, and after the next, -5 is the const table.
  EXPECT_EQ(lua_getfield(L, -2, "_ti"), LUA_TNUMBER);
  EXPECT_EQ(lua_tointeger(L, -1), static_cast<lua_Integer>(makeTypeId("script", "ExecuteLua")));
  EXPECT_EQ(lua_getfield(L, -2, "_ti"), LUA_TNIL);  // the static table
  EXPECT_EQ(lua_getfield(L, -5, "_ti"), LUA_TNIL);  // the const table
  // Clears the three tables and the three looked-up values in one step.
  lua_settop(L, 0);
}

TEST_F(ScriptStateTest, AHostileModuleInASandboxedStateFindsNothingToReach) {
  // A binary chunk made on a bare state.
  lua_State* bare = luaL_newstate();
  ASSERT_EQ(luaL_loadstring(bare, "return 1"), LUA_OK);
  std::string binary;
  // lua_dump hands out the chunk in pieces, so the writer appends; returning 0 tells it to go on.
  // The function stays on the bare state's stack until that state is closed, while the bytes live
  // on in the string.
  lua_dump(
      bare,
      [](lua_State*, const void* data, std::size_t size, void* out) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
        return 0;
      },
      &binary, 0);
  lua_close(bare);

  // probe() lists a name only if the lookup succeeds and gives a value, so errors and nil both
  // count as absent. The script returns four parts split by bars: the names found, whether the
  // functions meant to remain still work, the message from loading the binary chunk, and a global
  // set by the caller.
  m_folder.write("archive/script/probe.luau", R"(
    local report = {}
    local function probe(name, f)
      local ok, value = pcall(f)
      if ok and value ~= nil then report[#report + 1] = name end
    end
    probe('io', function() return io end)
    probe('package', function() return package end)
    probe('dofile', function() return dofile end)
    probe('loadfile', function() return loadfile end)
    probe('warn', function() return warn end)
    probe('string.dump', function() return string.dump end)
    for _, name in ipairs({'execute', 'getenv', 'exit', 'remove', 'rename', 'tmpname', 'setlocale'}) do
      probe('os.' .. name, function() return os[name] end)
    end
    for _, name in ipairs({'getregistry', 'getupvalue', 'setupvalue', 'sethook', 'getlocal', 'setmetatable',
                           'getmetatable'}) do
      probe('debug.' .. name, function() return debug[name] end)
    end
    probe('binary load', function() return load(BINARY) end)
    probe('collectgarbage stop', function() return collectgarbage('stop') end)
    local works = type(os.time()) == 'number' and type(os.clock()) == 'number' and type(os.date('%Y')) == 'string'
      and type(debug.traceback()) == 'string' and load('return 5')() == 5
    return table.concat(report, ',') .. '|' .. tostring(works) .. '|' .. select(2, load(BINARY)) .. '|' .. fromCaller
  )");
  mountArchive();
  start();
  std::unique_ptr<ScriptState> state = bindState();
  // Pushed with its length because a binary chunk can contain zero bytes, at which a C string
  // would end.
  lua_pushlstring(state->L(), binary.data(), binary.size());
  lua_setglobal(state->L(), "BINARY");
  sandbox(state->L());
  sandboxThread(state->L());
  state->setBasePath(Path("res:/script"));
  // Nothing before the first bar means that no probe found a value. The final "seen" shows that a
  // required module reads globals that the calling chunk assigned after the sandbox was set up.
  EXPECT_EQ(run(*state, "fromCaller = 'seen'; return require('./probe')"),
            "|true|attempt to load a binary chunk (mode is 't')|seen");
  EXPECT_TRUE(run(*state, "collectgarbage('stop')").find("collectgarbage must be called with 'count' or 'collect'") !=
              std::string::npos);
}

}  // namespace
}  // namespace fyrne::script::test

namespace fyrne::script::test {
namespace {

TEST_F(ScriptStateTest, CallPredicateTakesTheTruthOfTheFirstResultAndNeverRaises) {
  start();
  std::unique_ptr<ScriptState> state = bindState();
  lua_State* L = state->L();
  struct Case {
    std::string function;
    std::string expected;  // "true", "false" or the start of the error
  };
  // Lua treats only nil and false as untrue, so 0 and the empty string give true. Just the first
  // result counts: "nil, true" is false. Returning nothing is an error and not false, and an error
  // object without text becomes "Unknown error".
  const std::vector<Case> cases{
      {"function(v) return v == 4 end", "true"},
      {"function(v) return v ~= 4 end", "false"},
      {"function() return 0 end", "true"},
      {"function() return '' end", "true"},
      {"function() return nil, true end", "false"},
      {"function() end", "error: Function returned no values but was expected to return something"},
      {"function() error('refused') end", "error: [string \"predicate\"]:1: refused\n"},
      {"function() error({}) end", "error: Unknown error"},
      {"setmetatable({}, { __call = function(self, v) return v > 3 end })", "true"},
      {"{}", "error: Ref is not callable"},
      {"5", "error: Ref is not callable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // The source is an expression, so "return" turns it into a chunk that yields the function. The
    // chunk name shows up in the error texts as [string "predicate"].
    Result<ScriptRef> function = runScript(L, compileScript("return " + c.function), "predicate");
    ASSERT_TRUE(function.hasValue()) << function.error().message();
    // Taken after the function has been fetched, so the comparison covers callPredicate alone, on
    // its failing paths too.
    const int top = lua_gettop(L);
    Result<bool> result = callPredicate(*function, Any(4));
    EXPECT_EQ(lua_gettop(L), top);
    const std::string text = result ? (*result ? "true" : "false") : "error: " + std::string(result.error().message());
    EXPECT_TRUE(text.starts_with(c.expected)) << text;
  }
  // An empty reference belongs to no state, and it is reported with the same message as a value
  // that cannot be called.
  EXPECT_EQ(std::string(callPredicate(ScriptRef(), Any(4)).error().message()), "Ref is not callable");
}

// A protected call that drops the results: the argument arrives, an error keeps its text and
// the trace, the stack is left as it was.
TEST_F(ScriptStateTest, CallWithTracebackPassesTheArgumentAndReportsFailures) {
  start();
  std::unique_ptr<ScriptState> state = bindState();
  lua_State* L = state->L();
  Result<ScriptRef> argument = runScript(L, compileScript("return {n = 4}"), "argument");
  ASSERT_TRUE(argument.hasValue());
  struct Case {
    std::string function;
    std::string expected;
  };
  // The first function returns three values that must be dropped, which the stack check below
  // would notice. The global seen carries the argument back: n is 4, and the callable table stores
  // 4 + 1 = 5.
  const std::vector<Case> cases{
      {"function(t) seen = t.n return 1, 2, 3 end", "ok 4"},
      {"setmetatable({}, { __call = function(self, t) seen = t.n + 1 end })", "ok 5"},
      {"function() error('refused') end", "error: [string \"creator\"]:1: refused\n"},
      {"function() error({}) end", "error: Unknown error"},
      {"{}", "error: Ref is not callable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // The cases share one state, so seen is cleared first; otherwise a function that was never
    // called could appear to have received the argument.
    Result<ScriptRef> function = runScript(L, compileScript("seen = nil return " + c.function), "creator");
    ASSERT_TRUE(function.hasValue()) << function.error().message();
    const int top = lua_gettop(L);
    Result<Nothing> result = callWithTraceback(*function, *argument);
    EXPECT_EQ(lua_gettop(L), top);
    // Read after the height check, because fetching the global pushes a value of its own that is
    // popped again below.
    lua_getglobal(L, "seen");
    const std::string seen = lua_isnil(L, -1) ? "" : " " + std::to_string(lua_tointeger(L, -1));
    lua_pop(L, 1);
    const std::string text = result ? "ok" + seen : "error: " + std::string(result.error().message());
    EXPECT_TRUE(text.starts_with(c.expected)) << text;
  }
  EXPECT_EQ(std::string(callWithTraceback(ScriptRef(), *argument).error().message()), "Ref is not callable");
}

}  // namespace
}  // namespace fyrne::script::test
