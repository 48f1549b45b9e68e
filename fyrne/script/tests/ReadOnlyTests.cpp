/*
 * Checks that a table made read-only refuses every tried way of writing while reads answer as
 * before, and that sandboxing a state applies this to its globals. The fixture builds a state with
 * a read-only table and a writable twin, and run() turns each chunk's outcome into text: its
 * value, "nil" or "error: " plus the message. All runs within a test share that one state, so
 * globals set by one chunk are seen by later ones.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "fyrne/Logger.h"
#include "fyrne/script/ReadOnly.h"
#include "fyrne/script/Sandbox.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptState.h"

namespace fyrne::script {
namespace {

// A bare script state (no bindings) with a read-only table `ro` (a sequence with a named
// field and a metatable) and a plain twin `rw` with the same contents.
class ReadOnlyTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_state = std::make_unique<ScriptState>(getLogger("script.test"), nullptr);
    // The metatable and contents must be in place before makeReadOnly, since setmetatable and
    // assignments are refused afterwards. The chunk returns nothing, which run() reports as "nil";
    // an error would give other text and stop the setup.
    ASSERT_EQ(run("meta = { __tostring = function() return 'ro!' end }\n"
                  "ro = setmetatable({ 'a', 'b', 'c', name = 'n' }, meta)\n"
                  "rw = { 'a', 'b', 'c', name = 'n' }"),
              "nil");
    lua_getglobal(L(), "ro");
    makeReadOnly(L(), -1);
    lua_pop(L(), 1);
  }

  lua_State* L() { return m_state->L(); }

  std::string run(std::string_view code) {
    Result<ScriptRef> ran = runScriptInThread(L(), compileScript(code), "test");
    if (!ran) {
      return "error: " + std::string(ran.error().message());
    }
    if (!ran->valid()) {
      return "nil";
    }
    ran->push(L());
    // The text is copied before the pop, as Lua's pointer is only good while the value is on the
    // stack. Booleans and tables have no lua_tostring text and give "?", so chunks wrap such
    // results in tostring.
    std::string text = lua_tostring(L(), -1) != nullptr ? lua_tostring(L(), -1) : "?";
    lua_pop(L(), 1);
    return text;
  }

  std::unique_ptr<ScriptState> m_state;
};

constexpr const char* kRefused = "attempt to modify a readonly table";

// The writes cover an existing key, a new key, the raw route, the table library and the metatable.
TEST_F(ReadOnlyTest, WritesAreRefusedAndReadsAnswerAsBefore) {
  const char* const writes[] = {
      "ro.name = 'x'",
      "ro.other = 1",
      "ro[4] = 'd'",
      "rawset(ro, 'name', 'x')",
      "table.insert(ro, 'd')",
      "table.remove(ro)",
      "table.sort(ro, function(a, b) return a > b end)",
      "table.move({ 'z' }, 1, 1, 1, ro)",
      "setmetatable(ro, nil)",
  };
  for (const char* code : writes) {
    SCOPED_TRACE(code);
    const std::string result = run(code);
    // Searched for as a substring because run() puts "error: " in front of the message.
    EXPECT_NE(result.find(kRefused), std::string::npos) << result;
  }

  // Each read gives the same text on the read-only table and on its plain twin.
  const char* const reads[] = {
      "return T.name .. T[1] .. T[3]",
      "local s = '' for k, v in pairs(T) do s = s .. tostring(k) .. v end return #s",
      "local s = '' for i, v in ipairs(T) do s = s .. i .. v end return s",
      "return #T",
      "return tostring(next(T) ~= nil)",
      "return rawget(T, 2) .. rawlen(T)",
      "return table.concat(T, ',')",
      "return select('#', table.unpack(T)) .. table.unpack(T)",
  };
  for (const char* code : reads) {
    SCOPED_TRACE(code);
    // The body sees its table only as T, so the same source runs on both tables.
    const std::string body = std::string("local T = ...; ") + code;
    const std::string viaRo = run("return (function(...) " + body + " end)(ro)");
    EXPECT_EQ(viaRo, run("return (function(...) " + body + " end)(rw)"));
    // Without this check, a chunk failing alike on both tables would pass as equal.
    EXPECT_EQ(viaRo.find("error"), std::string::npos) << viaRo;
  }
  EXPECT_EQ(run("return tostring(getmetatable(ro) == meta) .. tostring(getmetatable(rw)) .. tostring(ro)"),
            "truenilro!");
  EXPECT_EQ(run("return ro.name"), "n");
}

// Case order matters: newGlobal is set by the first chunk and read by a later one, which returns
// "helper3". Assigning print only shadows it, so print reads 5 while _G.print is still a function.
TEST_F(ReadOnlyTest, TheSandboxSealsTheBindingsAndLeavesAWritableGlobalTable) {
  // Defined before the sandbox so that a later case can show that earlier globals stay readable.
  // The fixture's rw is just as old, and writing to it is refused from then on.
  ASSERT_EQ(run("function module_fn() return 'helper' end return 'ok'"), "ok");
  sandbox(L());
  sandboxThread(L());
  struct Case {
    const char* code;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"newGlobal = 3; return tostring(newGlobal)", "3"},
      {"print = 5; return tostring(print) .. type(_G.print)", "5function"},
      {"_G.print = nil", nullptr},
      {"string.upper = nil", nullptr},
      {"getmetatable('').__index = {}", nullptr},
      {"return ('x'):upper()", "X"},
      {"rw.name = 'changed'", nullptr},
      {"return module_fn() .. tostring(newGlobal)", "helper3"},
      {"return tostring(load('loaded = 7; return loaded')()) .. tostring(loaded)", "77"},
      {"setmetatable(_ENV, nil)", nullptr},
      {"getmetatable(_ENV).__index = {}", nullptr},
      {"return type(getmetatable('').__index.upper)", "function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string result = run(c.code);
    if (c.expected == nullptr) {
      EXPECT_NE(result.find(kRefused), std::string::npos) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

}  // namespace
}  // namespace fyrne::script
