/*
 * Binds small C++ types into a Lua state and checks, chunk by chunk, the text or error that
 * scripts get back from them. The fixture calls bindTestClasses before each of its tests, so the
 * chunks start with the same globals, while a few tests bind further types of their own. Bindings
 * ended with closePlainly expose the C++ object itself; those ended with endClass put a read-only
 * wrapper table around an implementation object. The remaining tests work from the native side:
 * type ids, wrapInstance and the metamethods that wrapped classes refuse.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/ReadOnly.h"
#include "fyrne/script/Sandbox.h"
#include "support/ScriptTestTypes.h"
#include "support/TypeDbFixture.h"

namespace fyrne::script::test {
namespace {

struct Shape {
  int sides = 3;
  int corners() const { return sides; }
};

// Changes the inherited count from 3 to 4, so a script that reads 4 through corners() shows that
// the base method ran on the derived object.
struct Square : Shape {
  Square() { sides = 4; }
  double side = 2.0;
};

struct Widget {
  int value = 5;
};

// The implementation class of the wrapped test class.
struct Counter {
  int count = 0;
};

// A wrapped class whose factory makes counters instead of its own objects.
struct Stray {};

// The pick functions form one overload set, tried in the order of registration. The prefix of each
// result names the overload that ran, and the Square's 4 sides in "shape 4" show that a derived
// object is accepted where the base is expected.
std::string pickShape(const Widget&, const Shape& shape) {
  return "shape " + std::to_string(shape.sides);
}
std::string pickWidget(const Widget&, const Widget& other) {
  return "widget " + std::to_string(other.value);
}
std::string pickNumbers(const Widget&, int a, int b) {
  return "numbers " + std::to_string(a + b);
}
// Accepts a string and then throws, so that an error from inside a matching overload can be seen
// listed next to the skipped ones.
std::string pickText(const Widget&, const std::string& text) {
  throw ScriptError("refused " + text);
}

// Iterates 1..count with value key * 10; upvalues: count, last key.
int iterateCounter(lua_State* L) {
  // The position lives in the closure's second upvalue; the arguments that the for loop passes are
  // ignored.
  const lua_Integer next = lua_tointeger(L, lua_upvalueindex(2)) + 1;
  // Returning no values makes the loop's first variable nil, which ends a generic for. With a
  // count of 0 this happens on the first call.
  if (next > lua_tointeger(L, lua_upvalueindex(1))) {
    return 0;
  }
  // lua_replace pops this copy into the upvalue, so the key has to be pushed again below as a
  // result. For a count of 3 the calls give 1, 10, then 2, 20, then 3, 30, then nothing.
  lua_pushinteger(L, next);
  lua_replace(L, lua_upvalueindex(2));
  lua_pushinteger(L, next);
  lua_pushinteger(L, next * 10);
  return 2;
}

void bindTestClasses(lua_State* L) {
  LuaClassBinder<Shape>(L, "Shape").addFunction("corners", &Shape::corners).closePlainly();
  // The sides field is not bound, so assigning to it from a script fails as an unknown member,
  // whereas a property bound with a getter alone fails as read-only.
  LuaClassBinder<Square>(L, "Square")
      .deriveFrom<Shape>()
      .addProperty("side", [](const Square& square) { return square.side; })
      .addConstructors([] { return Square(); })
      .closePlainly();
  // The order of the pick overloads and of the constructors is part of what the tests expect,
  // because error texts number the overloads by position.
  LuaClassBinder<Widget>(L, "Widget")
      .addProperty("value", [](const Widget& widget) { return widget.value; })
      .addFunction("setValue", [](Widget& widget, int value) { widget.value = value; })
      .addFunction("pick", &pickShape, &pickWidget, &pickNumbers, &pickText)
      .addFunction("__len", [](const Widget& widget) { return widget.value; })
      .addConstructors([] { return Widget(); }, [](int value) { return Widget{value}; })
      .closePlainly();
  // A registered model bound as a class carries its type id; Opaque is bound too.
  LuaClassBinder<Inner>(L, "Inner").addConstructors([] { return Inner{}; }).closePlainly();

  // The constructors take three arguments or none, which leaves a call with one argument free to
  // show two cases: an existing implementation object is wrapped again, and anything else is
  // refused on arity.
  LuaClassBinder<Counter>(L, "Counter", "CounterImpl")
      .addConstructors([](int a, int b, int c) { return std::make_shared<Counter>(Counter{a + b + c}); },
                       [] { return std::make_shared<Counter>(); })
      .addFunction("add", [](Counter& counter, int step) { counter.count += step; return counter.count; })
      .addFunction("twice",
                   [](Counter& counter, lua_State* S) {
                     // Two values are pushed and reported, yet the test expects select('#',
                     // w:twice()) to be 1: a call through the wrapper hands only the first value
                     // to the script.
                     lua_pushinteger(S, counter.count);
                     lua_pushinteger(S, counter.count * 2);
                     return Pushed{2};
                   })
      .addFunction("fail", [](Counter&) -> int { throw ScriptError("counter broke"); })
      .addInstanceTableFunction("remember",
                                [](Counter&, LuaInstanceTable table, std::string key) {
                                  // The stack must end as it began: lua_setfield pops the boolean,
                                  // and the final pop removes the table. The script then gets the
                                  // same table back as the result.
                                  table.table.push();
                                  lua_State* S = table.table.lua_state();
                                  lua_pushboolean(S, 1);
                                  lua_setfield(S, -2, key.c_str());
                                  lua_pop(S, 1);
                                  return table;
                                })
      .addProperty("count", [](const Counter& counter) { return counter.count; })
      .addFunction("__len", [](const Counter& counter) { return counter.count; })
      .addFunction("__pairs",
                   [](Counter& counter, lua_State* S) {
                     // lua_pushcclosure pops both numbers as upvalues, so one value is left to
                     // report. The count is copied here, so a change to the counter during a loop
                     // does not alter its length.
                     lua_pushinteger(S, counter.count);
                     lua_pushinteger(S, 0);
                     lua_pushcclosure(S, iterateCounter, 2);
                     return Pushed{1};
                   })
      .recordWrappedName("Counter")
      .endClass();
  // Has no constructors, so binding succeeds and the error about the missing factory comes only
  // when a script calls it.
  LuaClassBinder<Stray>(L, "Lonely", "LonelyImpl").endClass();
  // Adds no constructors either, but names the already bound Widget as its implementation. That is
  // why Strange() works and Strange(1, 2) reports Widget's two overloads.
  LuaClassBinder<Widget>(L, "Strange", "Widget").endClass();
}

class LuaClassBinderTest : public ValueTest {
protected:
  // The base class has to run first, since the bindings need its Lua state.
  void SetUp() override {
    ValueTest::SetUp();
    bindTestClasses(L);
  }
};

// Two ways of counting meet in these messages. Decoding errors count the receiver, so the value
// given to setValue is argument #2, while arity counts leave it out, so pick('x') has an arity of
// 1. A fraction such as 1.5 is refused for an int, not rounded.
TEST_F(LuaClassBinderTest, PlainClassesResolveMembersPropertiesAndOverloads) {
  expectChunks({
      {"return tostring(Widget()):match('^Widget: 0x%x+$') ~= nil", "true"},
      {"return tostring(Square()):match('^Square: 0x%x+$') ~= nil", "true"},
      {"return Square():corners() .. ' ' .. Square().side", "4 2.0"},
      {"return Widget(7).value + #Widget(7)", "14"},
      {"local w = Widget() w:setValue(9) return w.value", "9"},
      raises("local w = Widget() w.value = 1", "'value' is read-only"),
      raises("local w = Widget() w.other = 1", "no writable member 'other'"),
      raises("local s = Square() s.sides = 1", "no writable member 'sides'"),
      raises("Widget.created = 1", "no writable member 'created'"),
      {"return Widget().missing", "nil"},
      raises("Widget():setValue({})", "Error decoding argument #2: The lua object can't be cast to desired type"),
      raises("Widget():setValue(1.5)", "Error decoding argument #2: The native integer can't fit inside a lua integer"),
      raises("local f = Widget().setValue f(5, 1)",
             "Error decoding argument #1: The lua object can't be cast to desired type"),
      {"return Widget():pick(Square())", "shape 4"},
      {"return Widget():pick(Widget(3))", "widget 3"},
      {"return Widget():pick(2, 3)", "numbers 5"},
      raises("return Widget():pick('x')",
             "All 4 overloads of pick returned an error:\n"
             "Skipped overload #1 with unmatched argument types\n"
             "Skipped overload #2 with unmatched argument types\n"
             "Skipped overload #3 with unmatched arity of 2 instead of 1\n"
             "refused x"),
      raises("return Widget(1, 2)",
             "All 2 overloads of __call returned an error:\n"
             "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
             "Skipped overload #2 with unmatched arity of 1 instead of 2"),
      {"return Widget() == Widget()", "false"},
  });
}

struct Tint {
  int level = 0;
};

// The getter of a static property runs on each read, so setting level to 1 on one result leaves
// the next read at 9, and two reads are never the same object.
TEST_F(LuaClassBinderTest, StaticPropertiesAreReadOnlyAndBuildAValueOnEachRead) {
  LuaClassBinder<Tint>(L, "Tint")
      .addConstructors([](int level) { return Tint{level}; })
      .addStaticFunction(
          "make", [](int level) { return Tint{level}; }, [](int a, int b) { return Tint{a + b}; })
      .addStaticProperty("bright", [] { return Tint{9}; })
      .addProperty(
          "level", [](const Tint& tint) { return tint.level; }, [](Tint& tint, int level) { tint.level = level; })
      .closePlainly();
  // Kept in a variable because the same cases run twice, before and after the state is sandboxed,
  // with the same expected results.
  const std::vector<ChunkCase> cases{
      {"local t = Tint.bright t.level = 1 return Tint.bright.level .. ' ' .. t.level", "9 1"},
      {"return rawequal(Tint.bright, Tint.bright)", "false"},
      {"return Tint.make(4).level .. ' ' .. Tint.make(4, 5).level", "4 9"},
      raises("Tint.bright = 1", "'bright' is read-only"),
      raises("Tint.dim = 1", "no writable member 'dim'"),
      {"return tostring(Tint.dim)", "nil"},
      // A constructor counts its arguments without the class table.
      raises("return Tint('x')", "Error decoding argument #1: The lua object can't be cast to desired type"),
      raises("return Tint.make(1.5)", "Error decoding argument #1: The native integer can't fit inside a lua integer"),
  };
  expectChunks(cases);
  sandbox(L);
  // Marks failures of the second run, which would otherwise look just like those of the first.
  SCOPED_TRACE("sandboxed");
  expectChunks(cases);
}

TEST_F(LuaClassBinderTest, TheTypeIdGoesToRegisteredNamedTypesOnly) {
  lua_getglobal(L, "Inner");
  ASSERT_TRUE(lua_istable(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(eval("return getmetatable(Inner())._ti"),
            std::to_string(static_cast<std::uint32_t>(typeInfo<Inner>().id)));
  EXPECT_EQ(eval("return tostring(getmetatable(Widget())._ti)"), "nil");
  // InstanceTable has no type record; ResourceHandle's record is anonymous.
  lua_rawgetp(L, LUA_REGISTRYINDEX, detail::classKey<LuaInstanceTable>());
  // lua_getfield pushes a nil even when the field is absent, so two values have to be popped: that
  // nil and the class table.
  EXPECT_EQ(lua_getfield(L, -1, "_ti"), LUA_TNIL);
  lua_pop(L, 2);
  // Checks the precondition, since a missing id proves the point only if the type does have an
  // anonymous record.
  ASSERT_TRUE(typeInfo<Anonymous>().isAnonymous());
  LuaClassBinder<Anonymous>(L, "Anonymous").closePlainly();
  lua_rawgetp(L, LUA_REGISTRYINDEX, detail::classKey<Anonymous>());
  EXPECT_EQ(lua_getfield(L, -1, "_ti"), LUA_TNIL);
  lua_pop(L, 2);
}

// A wrapper holds the implementation in i, the functions in f and a table of its own in t.
// Wrapping w.i again shares the object but not the table, hence "truenil" for the remembered key.
// Only t accepts writes. The pairs case adds 1+10, 2+20 and 3+30 to reach 66, and #Strange() is 0
// because Widget's __len is not carried over to the wrapper.
TEST_F(LuaClassBinderTest, WrappedClassesMakeReadOnlyWrappersAroundImplementationObjects) {
  expectChunks({
      {"local w = Counter() return tostring(w) == 'Counter [' .. tostring(w.i) .. ']'", "true"},
      {"return tostring(Counter()):match('^Counter %[CounterImpl: 0x%x+%]$') ~= nil", "true"},
      {"local a, b = Counter(), Counter() return tostring(a ~= b and a.i ~= b.i)", "true"},
      {"return Counter(1, 2, 3).count", "6"},
      {"local w = Counter() local v = Counter(w.i) "
       "return tostring(v ~= w and rawequal(v.i, w.i) and v.t ~= w.t)",
       "true"},
      {"local w = Counter() w:remember('k') local v = Counter(w.i) return tostring(w.t.k) .. tostring(v.t.k)",
       "truenil"},
      {"return dataTypeInfo(Counter():remember('k')).valid", "false"},
      {"local w = Counter() w:add(4) return w.count .. ' ' .. #w", "4 4"},
      {"local w = Counter(0, 0, 2) return select('#', w:twice()) .. ' ' .. w:twice()", "1 2"},
      {"local w = Counter(1, 1, 1) local s = 0 for k, v in pairs(w) do s = s + k + v end return s", "66"},
      {"return type(Counter().i) .. type(Counter().f) .. type(Counter().t)", "userdatatabletable"},
      {"return Counter().add == Counter().add", "true"},
      {"local w = Counter() w.t.x = 1 return w.t.x", "1"},
      raises("local w = Counter() w.count = 1", "attempt to modify a readonly table"),
      raises("local w = Counter() w.i = 1", "attempt to modify a readonly table"),
      raises("local w = Counter() rawset(w, 'x', 1)", "attempt to modify a readonly table"),
      raises("local w = Counter() w.f.add = 1", "attempt to modify a readonly table"),
      raises("Counter():fail()", "Failed to call function fail: counter broke"),
      raises("Counter():add('x')",
             "Failed to call function add: Error decoding argument #2: The lua object can't be cast to desired type"),
      raises("Counter(5)", "Failed to call function: All 2 overloads of __call returned an error:\n"
                           "Skipped overload #1 with unmatched arity of 3 instead of 1\n"
                           "Skipped overload #2 with unmatched arity of 0 instead of 1"),
      raises("Counter(1, 2)", "Failed to call function: All 2 overloads of __call returned an error:"),
      raises("Counter(Widget())", "Failed to call function: All 2 overloads"),
      raises("Lonely()", "Failed to construct instance of Lonely with 0 arguments: Instance factory not found"),
      raises("Strange(1, 2)", "Failed to call function: All 2 overloads"),
      {"Strange()", "nil"},
      raises("local f = Counter().add f(5)", "Failed to call function add: invalid object"),
      raises("local f = Counter().add f({i = Widget()}, 1)", "Failed to call function add: invalid object"),
      raises("local index = getmetatable(Counter()).__index return index({}, 'count')",
             "Failed to call function count: invalid object"),
      {"return #Strange()", "0"},
  });
}

// The mismatch between Stray and the Widget that the factory returns is reported when a script
// calls Odd, not while it is being bound.
TEST_F(LuaClassBinderTest, AFactoryOfAnotherClassIsRefused) {
  LuaClassBinder<Stray>(L, "Odd", "OddImpl").addConstructors([] { return Widget(); }).endClass();
  const std::string result = eval("Odd()");
  EXPECT_NE(result.find("Failed to construct instance of Odd with 0 arguments: Factory returned unexpected type"),
            std::string::npos)
      << result;
}

// The wrapper shares the native object: adding 1 from the script turns 3 into 4 on both sides.
TEST_F(LuaClassBinderTest, WrapInstanceUsesTheRecordedScriptName) {
  auto counter = std::make_shared<Counter>(Counter{3});
  ScriptRef wrapper = wrapInstance(L, counter);
  ASSERT_TRUE(wrapper.valid());
  wrapper.push(L);
  lua_setglobal(L, "wrapped");
  EXPECT_EQ(eval("wrapped:add(1) return wrapped.count"), "4");
  EXPECT_EQ(counter->count, 4);
  wrapper = ScriptRef();
  try {
    // Widget does have a wrapped binding, Strange, but that one never called recordWrappedName, so
    // there is no script name to look up.
    wrapInstance(L, std::make_shared<Widget>());
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "Wrapped class not bound");
  }
  // A constructor that fails.
  lua_pushnil(L);
  // The recorded name still exists, but the global behind it is now nil. The failure therefore
  // comes from creating the instance and carries a different message from the one above.
  lua_setglobal(L, "Counter");
  try {
    wrapInstance(L, counter);
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_STREQ(error.what(), "Failed to create instance of wrapped class");
  }
}

using LuaClassBinderDeathTest = ValueTest;

// Wrapped classes accept __len and __pairs, as Counter shows, but binding any of these four ends
// the process. EXPECT_DEATH runs the block in a child process, so the loop can go on to the next
// name, and it matches its pattern against stderr, which is why assertions are sent there first.
TEST_F(LuaClassBinderDeathTest, WrappedClassesRefuseOtherMetamethods) {
  for (const char* name : {"__gc", "__eq", "__call", "__index"}) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(
        {
          fyrne::testing::reportAssertionsToStderr();
          LuaClassBinder<Counter>(L, "Refused", "RefusedImpl")
              .addFunction(name, [](const Counter&) { return 0; })
              .endClass();
        },
        "false");
  }
}

}  // namespace
}  // namespace fyrne::script::test
