/*
 * Covers the type objects that scripts see: records, actions, events and enums, the tables they
 * sit in and the global constructors named after them. One test sends type objects through native
 * values and back, another checks the script names built from type infos. The last fixture binds
 * further modules whose capitalised names collide or change length, to show which tables they
 * share.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaMetaType.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using LuaMetaTypeTest = ValueTest;

// Calling a type ignores its arguments, while new needs the type itself as its first argument, so
// Sample.new(5) fails on argument #1. An enum finds its values by name directly on the type
// object; from number to name the way is through names, hence Shade[5] is nil and Shade.names[5]
// is kNone.
TEST_F(LuaMetaTypeTest, MetaTypesAndEnums) {
  // The enum constructors separate two failures: 1.5 is no integer and fails in decoding, 6
  // decodes but is none of 0, 1 and 5. Code has no named values and still accepts 4000000000.
  // Record constructors carry the module name unless the type name already begins with it, so the
  // type TestThing keeps its name and TestTestThing does not exist. The enum Shade gets no prefix.
  expectChunks({
      {"return tostring(Test.Model.Sample.number) .. ' ' .. Test.Model.Sample.number.fullName",
       "number test.model.Sample.number"},
      {"return tostring(Test.Model.Sample.noSuchField) .. tostring(Test.Model.Sample.scratch) .. "
       "tostring(Test.Model.Sample.opaque)",
       "nilnilnil"},
      raises("return Test.Model.Sample[1]", "Invalid argument, key must be string"),
      {"local a, b = Test.Model.Sample:new(), Test.Model.Sample() a.number = 5 "
       "return a.number .. ' ' .. b.number .. ' ' .. tostring(rawequal(a, b))",
       "5 1 false"},
      {"return Test.Model.Sample(1, 'ignored', {}).text", "default"},
      {"return Test.Actions.Double:new().value .. Test.Events.Ping().value", "00"},
      raises("return Test.Model.Sample.new(5)", "Error decoding argument #1"),
      {"return tostring(Test.Model.Sample == Test.Model.Sample) .. tostring(Test.Model.Sample == Test.Model.Inner) "
       ".. tostring(Test.Events.Ping == Test.Model.Sample)",
       "truefalsefalse"},
      {"return tostring(Test.Events.Ping):match('^EventType: 0x%x+$') ~= nil", "true"},
      {"return tostring(Test.Model.Sample):match('^ModelType: 0x%x+$') ~= nil", "true"},
      raises("for k in pairs(Test.Model.Sample) do end", "attempt to call a nil value"),
      // Each loop over an enum visits every value once, in the value list's order.
      {"local seen = {} for _ = 1, 2 do for v in pairs(Test.Shade) do seen[#seen + 1] = v end end "
       "return table.concat(seen, ',')",
       "0,1,5,0,1,5"},
      {"return Test.Shade.kNone .. ' ' .. tostring(Test.Shade.kNoSuch) .. ' ' .. tostring(Test.Shade[5]) .. ' ' .. "
       "Test.Shade.names[5] .. ' ' .. Test.Shade.values.kNone .. ' ' .. tostring(Test.Shade[true])",
       "5 nil nil kNone 5 nil"},
      {"return tostring(Test.Shade):match('^EnumType: 0x%x+$') ~= nil", "true"},
      {"return tostring(Test.Shade == Test.Shade) .. tostring(Test.Shade == Test.Code)", "truefalse"},
      raises("Test.Model.X = 1", "attempt to modify a readonly table"),
      raises("Test.Actions.Double = 1", "attempt to modify a readonly table"),
      raises("Test.Shade.values.kExtra = 9", "attempt to modify a readonly table"),
      raises("Test.Shade.names[9] = 'kExtra'", "attempt to modify a readonly table"),
      raises("Test.Shade.values = {}", "'values' is read-only"),
      // An enum without named values.
      {"local n = 0 for _ in pairs(Test.Code) do n = n + 1 end return n .. tostring(next(Test.Code.values)) .. "
       "tostring(next(Test.Code.names))",
       "0nilnil"},
      // The global constructors.
      {"return TestShade == nil and Shade(5) .. ' ' .. Shade(1.0)", "5 1"},
      raises("return Shade(6)", "Tried to construct Enum of type \"Shade\" with invalid value 6"),
      raises("return Shade(1.5)", "Error decoding argument #1: The native integer can't fit inside a lua integer"),
      raises("return Shade('x')", "Error decoding argument #1: The lua object can't be cast to desired type"),
      {"return Code(4000000000)", "4000000000"},
      {"return TestSample(1, 2).number .. TestPing().value .. TestDouble().value", "100"},
      {"return tostring(TestThing()):match('^%a+') .. ' ' .. tostring(TestTestThing)", "ModelData nil"},
      {"return tostring(dataTypeInfo(TestThing()):is(Test.Model.TestThing))", "true"},
      // The script module's own actions: those marked not serialized are left out.
      {"return tostring(Script.Actions.RunScriptAction ~= nil) .. tostring(Script.Actions.GetScriptActions ~= nil) .. "
       "tostring(Script.Actions.CollectGarbage ~= nil)",
       "truetruetrue"},
      {"return tostring(Script.Actions.ExecuteLua) .. tostring(Script.Actions.BindSystemScriptState) .. "
       "tostring(Script.Actions.BindActionScriptState) .. tostring(Script.Actions.GenerateDefinitions) .. "
       "tostring(ScriptExecuteLua)",
       "nilnilnilnilnil"},
      {"return tostring(Test.Model.Opaque) .. tostring(TestOpaque)", "nilnil"},
      {"return Core.ByteSizeDisplayUnit.kAutoDecimal", "32"},
  });
}

// A type object stored in a value (a table of values, an Any field) is read as its type id and
// comes back as an object of its own class, equal to the one stored, which reads the same again.
TEST_F(LuaMetaTypeTest, TypeObjectsStoredInValuesComeBackAsThemselves) {
  struct Case {
    std::string stored;
    std::string probe;  // an expression of the stored object `stored` and the one that came back, `back`
    std::string expected;
  };
  // The probe shared by most cases compares the two objects and cuts the class name out of the
  // text form, which ends at the first character that is no letter.
  const std::string kind = "tostring(back == stored) .. ' ' .. tostring(back):match('^%a+')";
  const std::vector<Case> cases = {
      {"Test.Model.Sample", kind + " .. ' ' .. back().number", "true ModelType 1"},
      {"Test.Actions.Double", kind, "true ActionType"},
      {"Test.Events.Ping", kind, "true EventType"},
      {"Test.Shade", kind + " .. ' ' .. back.kNone", "true EnumType 5"},
      {"Core.ByteSizeDisplayUnit", kind + " .. ' ' .. back.kAutoDecimal", "true EnumType 32"},
      {"{kind = Test.Model.Inner, list = {Test.Shade}}",
       "tostring(back.kind == stored.kind) .. tostring(back.list[1] == stored.list[1]) .. back.list[1].kNone",
       "truetrue5"},
  };
  // Each round converts the stored value to an Any, makes a script value of it and reads that once
  // more.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    push(c.stored);
    const LuaResult<Any> read = readAny(L, -1);
    // Popping here, before the assertion, keeps the stack balanced even if the read failed.
    lua_pop(L, 1);
    ASSERT_TRUE(read);
    ASSERT_EQ(anyToRef(L, *read), LuaErrorCode::kOk);
    // The second read has to come before lua_setglobal, which takes the value off the stack.
    const LuaResult<Any> again = readAny(L, -1);
    lua_setglobal(L, "back");
    ASSERT_TRUE(again);
    EXPECT_TRUE(*again == *read);
    // The expression is evaluated a second time here, so for the table case stored is a new table;
    // its probe therefore compares the entries and not the tables.
    EXPECT_EQ(eval("local stored = " + c.stored + " return " + c.probe), c.expected);
  }
  // An id that names no type has no object: it stays a number.
  ASSERT_EQ(anyToRef(L, Any(TypeId{0})), LuaErrorCode::kOk);
  EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
  EXPECT_EQ(lua_tointeger(L, -1), 0);
  lua_pop(L, 1);
}

// Records and events get the module name in front, enums and primitives do not, and the rule
// applies again inside the brackets of an array. Thing and TestThing come out alike, so a script
// type name does not identify a type by itself.
TEST_F(LuaMetaTypeTest, ScriptTypeNames) {
  struct Case {
    const TypeInfo* type;
    std::string expected;
  };
  const Case cases[] = {
      {&typeInfo<Thing>(), "TestThing"},
      {&typeInfo<TestThing>(), "TestThing"},
      {&typeInfo<Ping>(), "TestPing"},
      {&typeInfo<Shade>(), "Shade"},
      {&typeInfo<int>(), "Int32"},
      {&typeInfo<Array<Inner>>(), "Array<TestInner>"},
      {&typeInfo<Array<int>>(), "Array<Int32>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(scriptTypeName(*c.type), c.expected);
  }
}

// The tags are empty types that serve as template arguments, one for each module bound below.
struct UpperTestTag {};
struct EmptyModuleTag {};
struct SharpModuleTag {};

enum class Tone : std::uint32_t { kLow = 2 };
struct Other {
  int n = 0;
};
struct Item {};

// Modules beside "test": "Test" (capitalised alike), "empty" without types and "ßx".
class LuaModuleTablesTest : public ValueTest {
protected:
  void bindModules() override {
    // The base modules are bound first, so the module "test" exists before "Test" is added. The
    // results for the shared tables below depend on this order.
    ValueTest::bindModules();
    db().bindModule<UpperTestTag>("Test", [](TypeDb& typeDb) {
      typeDb.registerEnum<Tone>("Tone", {{Tone::kLow, "kLow"}});
      typeDb.registerModel<Other>("Other", [](TypeBuilder<Other>& t) { t.bindField<&Other::n>("n"); });
    });
    db().bindModule<EmptyModuleTag>("empty", [](TypeDb&) {});
    // The name is spelled as UTF-8 bytes, and x is no hexadecimal digit, so the second escape ends
    // before it.
    db().bindModule<SharpModuleTag>("\xC3\x9Fx", [](TypeDb& typeDb) { typeDb.registerModel<Item>("Item"); });
  }
};

TEST_F(LuaModuleTablesTest, ModulesShareTablesByTheirCapitalisedName) {
  EXPECT_EQ(scriptTypeName(typeInfo<Item>()), "SSxItem");
  expectChunks({
      {"return tostring(next(Empty.Model)) .. tostring(next(Empty.Actions)) .. tostring(next(Empty.Events))",
       "nilnilnil"},
      {"return tostring(Test.Model.Sample) .. ' ' .. Test.Model.Other().n .. ' ' .. tostring(next(Test.Actions))",
       "nil 0 nil"},
      {"return Test.Shade.kDark .. ' ' .. Test.Tone.kLow .. ' ' .. Tone(2) .. ' ' .. TestOther().n", "1 2 2 0"},
      {"return tostring(SSxItem()):match('^%a+') .. ' ' .. tostring(SSx.Model.Item ~= nil)", "ModelData true"},
      // The sample type of the first "test" module keeps its global constructor.
      {"return TestSample().number", "1"},
  });
}

}  // namespace
}  // namespace fyrne::script::test
