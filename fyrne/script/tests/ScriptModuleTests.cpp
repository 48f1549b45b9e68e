/*
 * Runs the script module's actions through the host's ActionRunner and compares their results and
 * errors with the module started, not started and shut down. A test that needs a live module calls
 * start() from the shared fixture first, then passes action values to run(). Script actions are
 * added directly on m_module and read back through the runner, which shows that both sides work on
 * the same module. The type database is checked as well, since the runner's actions are described
 * there by name, id, flags, fields and result type.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "support/ScriptFixture.h"

namespace fyrne::script::test {
namespace {

using namespace actions;

using ScriptModuleTest = ScriptTest;

TEST_F(ScriptModuleTest, SevenActionTypesAreRegisteredUnderTheModuleOnce) {
  start();
  struct Case {
    const TypeInfo* type;
    const char* name;
    std::uint32_t flags;
    const TypeInfo* result;
  };
  const Case cases[] = {
      {&typeInfo<ExecuteLua>(), "ExecuteLua", 0x53, &typeInfo<std::string>()},
      {&typeInfo<RunScriptAction>(), "RunScriptAction", 0xD2, &typeInfo<Any>()},
      {&typeInfo<GetScriptActions>(), "GetScriptActions", 0x96, &typeInfo<Array<std::string>>()},
      {&typeInfo<CollectGarbage>(), "CollectGarbage", 0x16, &typeInfo<int>()},
      {&typeInfo<GenerateDefinitions>(), "GenerateDefinitions", 0x97, &typeInfo<GenerateDefinitionsResult>()},
      {&typeInfo<BindSystemScriptState>(), "BindSystemScriptState", 0x33, &typeInfo<void>()},
      {&typeInfo<BindActionScriptState>(), "BindActionScriptState", 0x33, &typeInfo<void>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.type->fullName, std::string("script.actions.") + c.name);
    EXPECT_EQ(c.type->id, makeTypeId("script", c.name));
    EXPECT_EQ(c.type->flags, c.flags);
    EXPECT_EQ(c.type->resultType, c.result);
  }
  // The result record has type information but no id, unlike the actions above, whose ids are made
  // from the module name and their own name.
  EXPECT_EQ(typeInfo<GenerateDefinitionsResult>().id, kInvalidTypeId);
  const TypeInfo& run = typeInfo<RunScriptAction>();
  ASSERT_EQ(run.fields.size(), 2u);
  EXPECT_EQ(run.fields[0]->name, "name");
  EXPECT_EQ(run.fields[0]->type, &typeInfo<std::string>());
  EXPECT_EQ(run.fields[1]->name, "payload");
  EXPECT_EQ(run.fields[1]->type, &typeInfo<Dictionary<Any>>());

  // Binding the module a second time must leave existing entries as they are. If the fields were
  // bound again, RunScriptAction would show 4 of them instead of 2.
  fyrne::detail::bindModuleTypes<ScriptModule>();
  EXPECT_EQ(typeInfo<RunScriptAction>().fields.size(), 2u);
  EXPECT_EQ(typeInfo<RunScriptAction>().flags, 0xD2u);
}

TEST_F(ScriptModuleTest, HooksListRunAndExecuteScripts) {
  start();
  ActionRunner& runner = host().runner();
  EXPECT_EQ(runner.run(GetScriptActions{}), Array<std::string>{});
  Result<Any> missing = runner.run(RunScriptAction{"nowhere", {}});
  ASSERT_TRUE(missing.hasError());
  EXPECT_EQ(missing.error().message(), "Script action not found");
  m_module->addScriptAction("second", "return 2");
  m_module->addScriptAction("first", "return 1");
  // The list keeps the order of addition: "second" was added first, and sorting by name would put
  // it last.
  EXPECT_EQ(runner.run(GetScriptActions{}), (Array<std::string>{"second", "first"}));

  struct Case {
    const char* source;
    const char* expected;  // the text, or the error's beginning
    bool fails;
  };
  // The text is that of the last returned value, so "return 1, 2" gives "2", and no value reads as
  // "nil". Lua's / operator yields a float, hence "2.0" for 4 / 2. A yield at the top of the chunk
  // is reported as a script that ran too long.
  const Case cases[] = {
      {"return 1, 2", "2", false},
      {"return", "nil", false},
      {"return 1.5", "1.5", false},
      {"return 4 / 2", "2.0", false},
      {"return (", "Script error: [string \"ExecuteLua\"]:1: ", true},
      {"error(\"x\")", "Script error: [string \"ExecuteLua\"]:1: x\nStack trace:\n", true},
      {"coroutine.yield()", "Script error: Script took too long to execute\nStack trace:\n", true},
  };
  capture().clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Result<std::string> result = runner.run(ExecuteLua{c.source});
    ASSERT_EQ(result.hasError(), c.fails);
    if (c.fails) {
      EXPECT_TRUE(result.error().message().starts_with(c.expected)) << result.error().message();
      // An expected text that stops at the trace heading also needs something after it, so an
      // empty trace fails the case.
      if (std::string_view(c.expected).ends_with("Stack trace:\n")) {
        EXPECT_GT(result.error().message().size(), std::string_view(c.expected).size());
      }
    } else {
      EXPECT_EQ(*result, c.expected);
    }
  }
  // The pointer ties the runs to the main state. The log was cleared before the loop, so the count
  // matches only if one line is written per case, including the chunk that does not compile.
  const std::string running = fmt::format("trace|running on state {}", fmt::ptr(m_module->mainState()->L()));
  std::size_t count = 0;
  for (const std::string& line : logLines("script")) {
    count += line == running ? 1 : 0;
  }
  EXPECT_EQ(count, std::size(cases));
}

TEST_F(ScriptModuleTest, WithoutTheStartedModuleExecuteLuaIsEmptyAndCollectGarbageIsZero) {
  fyrne::detail::bindModuleTypes<ScriptModule>();
  start(false);
  // With no started module the run still succeeds: value() is the empty string, neither "1" nor an
  // error.
  EXPECT_EQ(host().runner().run(ExecuteLua{"return 1"}).value(), "");
  EXPECT_EQ(host().runner().run(CollectGarbage{}), 0);

  ScriptModule unstarted;
  unstarted.shutdown();
  EXPECT_EQ(unstarted.mainState(), nullptr);
}

TEST_F(ScriptModuleTest, CollectGarbageOnTheMainStateIsZero) {
  start();
  ASSERT_NE(m_module->mainState(), nullptr);
  EXPECT_EQ(host().runner().run(CollectGarbage{}), 0);
  m_module->shutdown();
  EXPECT_EQ(m_module->mainState(), nullptr);
  // The action stays callable after shutdown and gives the same 0 as before, so its result does
  // not tell whether a main state exists.
  EXPECT_EQ(host().runner().run(CollectGarbage{}), 0);
}

}  // namespace
}  // namespace fyrne::script::test
