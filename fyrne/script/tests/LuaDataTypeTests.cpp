/*
 * Exercises data instances, the script objects that hold a native record, event or action, from
 * both sides of the language border. Scripts build or receive an instance and change it through
 * its fields; nested records and containers are handed out as views that are kept beside the
 * stored value. When native code takes the instance, the views are converted and written back, so
 * a conversion can fail long after the script line that caused it. Other tests push native values
 * to Lua, turn script values into actions and events, and query type info.
 */
#include <gtest/gtest.h>

#include <string>

#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaDataType.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

// Native functions that take a data instance's value as the API does: `take` reads it untyped,
// `takeSample` as a Sample, `takeAction` as an action argument. Each hands the value it got
// back as a new script value, or raises the conversion's message.
class LuaDataTypeTest : public ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    pushFunction(L, "take", [](lua_State* S) { return handBack(S, refToAny(S, 1, typeInfo<Any>())); });
    lua_setglobal(L, "take");
    pushFunction(L, "takeSample", [](lua_State* S) { return handBack(S, refToAny(S, 1, typeInfo<Sample>())); });
    lua_setglobal(L, "takeSample");
    // Unlike the two functions above, this one goes through actionValueFromRef, so it covers the
    // route of action arguments with the same hand-back at the end.
    pushFunction(L, "takeAction", [](lua_State* S) { return handBack(S, actionValueFromRef(ScriptRef(S, 1))); });
    lua_setglobal(L, "takeAction");
  }
};

// A view is created once per field, hence the rawequal checks, and its changes stay in it until
// the instance is taken. In the chunk giving 0 5 5, count is set to 5 on the view, iteration still
// shows the stored 0, take writes the view back and returns 5, and iteration then shows 5 as well.
// Assigning a field drops its old view: after s.inner = {count = 3}, old.count = 8 no longer
// reaches the instance.
TEST_F(LuaDataTypeTest, FieldsReadWriteAndIterate) {
  // `fieldOf(s, name)`: the value iteration shows for the field.
  ASSERT_EQ(eval("function fieldOf(s, name) for k, v in pairs(s) do if k == name then return v end end end"), "nil");
  // Results are joined into one string, so 4125 reads as number 4 (from 4.0), text 12 (converted
  // from a number) and shade 5. The result 0 2 means that two inserts are missing from iteration
  // but present in the Sample that takeSample converts.
  expectChunks({
      {"local s = Test.Model.Sample() return tostring(rawequal(s.inner, s.inner)) .. tostring(rawequal(s.numbers, "
       "s.numbers))",
       "truetrue"},
      {"local s = Test.Model.Sample() return s.text .. ' ' .. s.number .. ' ' .. s.ratio .. ' ' .. s.shade .. ' ' .. "
       "tostring(s.maybe) .. ' ' .. tostring(s.anything)",
       "default 1 0.5 0 nil nil"},
      // A change made through a view reaches the value when native code takes the instance.
      {"local s = Test.Model.Sample() s.inner.count = 5 local before = fieldOf(s, 'inner').count "
       "local taken = take(s).inner.count return before .. ' ' .. taken .. ' ' .. fieldOf(s, 'inner').count",
       "0 5 5"},
      {"local s = Test.Model.Sample() table.insert(s.numbers, 4) table.insert(s.numbers, 5) "
       "return #fieldOf(s, 'numbers') .. ' ' .. #takeSample(s).numbers",
       "0 2"},
      {"local s = Test.Model.Sample() s.names.a = 'x' return take(s).names.a", "x"},
      // A table assigned to a record field is converted; the field reads as a data instance.
      {"local s = Test.Model.Sample() local t = {count = 3} s.inner = t "
       "return tostring(rawequal(s.inner, t)) .. ' ' .. tostring(s.inner):match('^%a+') .. ' ' .. s.inner.count",
       "false ModelData 3"},
      {"local s = Test.Model.Sample() local old = s.inner s.inner = {count = 3} old.count = 8 return take(s).inner.count",
       "3"},
      {"local s = Test.Model.Sample() s.number = 4.0 s.text = 12 s.shade = 5 return s.number .. s.text .. s.shade",
       "4125"},
      {"local s = Test.Model.Sample() s.anything = {1, 2} return #s.anything", "2"},
      // Optional and Any fields are cleared by nil, and the cleared field reads and iterates as nil.
      {"local s = Test.Model.Sample() s.maybe = 4 local set = s.maybe s.maybe = nil "
       "return set .. ' ' .. tostring(s.maybe) .. ' ' .. tostring(fieldOf(s, 'maybe')) .. ' ' .. "
       "tostring(take(s).maybe)",
       "4 nil nil nil"},
      {"local s = Test.Model.Sample() s.anything = 'x' s.anything = nil return tostring(take(s).anything)", "nil"},
      {"local sh = Test.Model.Shelf() sh.extra = {count = 2} local e = sh.extra e.count = 9 sh.extra = nil "
       "return tostring(sh.extra) .. ' ' .. tostring(take(sh).extra)",
       "nil nil"},
      {"local sh = Test.Model.Shelf() sh.extra = {count = 2} sh.extra.count = 9 return take(sh).extra.count", "9"},
      {"local sh = Test.Model.Shelf() table.insert(sh.items, Test.Model.Inner()) sh.items[1].count = 6 "
       "return take(sh).items[1].count",
       "6"},
      // Fields iterate in declaration order without transient fields and fields of unusable types.
      {"local names = {} for k in pairs(Test.Model.Sample()) do names[#names + 1] = k end "
       "return table.concat(names, ',')",
       "text,number,ratio,maybe,fixed,inner,numbers,names,anything,shade"},
      {"local s = Test.Model.Sample() s.fixed = 9 return s.fixed", "9"},
      raises("local s = Test.Model.Sample() s.text = nil", "Type mismatch - expected core.primitives.String, got nil, "
                                                            "conversion failed or not possible."),
      raises("local s = Test.Model.Sample() s.number = 'x'", "got string"),
      raises("local s = Test.Model.Sample() s.shade = 6", "expected test.primitives.Shade, got number"),
      raises("local s = Test.Model.Sample() return s[1]", "Invalid argument fieldName, expected string"),
      raises("local s = Test.Model.Sample() s[1] = 2", "Invalid argument fieldName, expected string"),
      raises("local s = Test.Model.Sample() return s.x", "Field \"x\" not found"),
      raises("local s = Test.Model.Sample() s.x = 1", "Field \"x\" not found"),
      {"return tostring(Test.Model.Sample()):match('^ModelData: 0x%x+$') ~= nil", "true"},
      {"return tostring(Test.Events.Ping()):match('^EventData: 0x%x+$') ~= nil", "true"},
      {"return tostring(Test.Actions.Double()):match('^ActionData: 0x%x+$') ~= nil", "true"},
      // The iteration function keeps its instance alive.
      {"local f = pairs(Test.Model.Sample()) collectgarbage() collectgarbage() local k, v = f() return k .. v",
       "textdefault"},
  });
}

// The Lua function print serves as an element that no conversion accepts. Inserting it raises
// nothing, because the view is an ordinary table to the script; the error appears when the
// instance is taken. The typed and the action route name the expected type, the untyped one gives
// the general cast message.
TEST_F(LuaDataTypeTest, AViewThatNoLongerConvertsReportsItsError) {
  // In the chunk giving 3 7, pcall swallows the failed take, number keeps the 3 set before it, and
  // assigning {7} replaces the view that held print. Both later takes then succeed.
  expectChunks({
      raises("local s = Test.Model.Sample() table.insert(s.numbers, print) return takeSample(s)",
             "Type mismatch - expected "),
      raises("local s = Test.Model.Sample() table.insert(s.numbers, print) return take(s)",
             "The lua object can't be cast to desired type"),
      raises("local c = Test.Actions.Collect() table.insert(c.items, print) return takeAction(c)",
             "Type mismatch - expected "),
      // The stored value stays; a view replaced by a write is not written back.
      {"local s = Test.Model.Sample() s.number = 3 table.insert(s.numbers, print) pcall(take, s) "
       "s.numbers = {7} return take(s).number .. ' ' .. take(s).numbers[1]",
       "3 7"},
  });
}

// An action type stands for a default instance, an action instance for its own value, and other
// script values give an empty Any. That last case is a successful result and not an error, so
// callers have to test for emptiness separately.
TEST_F(LuaDataTypeTest, ActionValuesFromScriptValues) {
  // Both instances are stored as globals because the expressions below are evaluated as separate
  // chunks and find them by name.
  ASSERT_EQ(eval("action = Test.Actions.Double() action.value = 4 event = Test.Events.Ping()"), "nil");
  struct Case {
    std::string expression;
    int expected;  // the Double's value; -1 for an empty value
  };
  // The event and the record type are here to show that being a data instance or a type object is
  // not enough; the value has to be an action.
  for (const Case& c : {Case{"Test.Actions.Double", 0}, Case{"action", 4}, Case{"5", -1}, Case{"event", -1},
                        Case{"Test.Model.Sample", -1}}) {
    SCOPED_TRACE(c.expression);
    // The qualification with this is needed: the local variable value is already in scope inside
    // its own initialiser and would hide the fixture's method.
    Result<Any> value = actionValueFromRef(this->value(c.expression));
    ASSERT_TRUE(value.hasValue());
    if (c.expected < 0) {
      EXPECT_TRUE(value->empty());
    } else {
      // A null pointer means that the Any holds another type, and the assertion stops the test
      // before the next line dereferences it.
      ASSERT_NE(value->tryGet<Double>(), nullptr);
      EXPECT_EQ(value->tryGet<Double>()->value, c.expected);
    }
  }
  // The loop's local variable is out of scope here, so the plain name value means the fixture's
  // method again.
  Result<Any> event = eventValueFromRef(value("event"));
  ASSERT_TRUE(event.hasValue());
  EXPECT_NE(event->tryGet<Ping>(), nullptr);
}

// Scripts get an instance of their own: setting number to 99 and label to x must leave the native
// record at 12 and in. The string 12in in the expected result shows that both values arrived
// before the script changed them.
TEST_F(LuaDataTypeTest, RecordsReachScriptsAsInstancesOfACopy) {
  Sample native;
  native.number = 12;
  native.inner.label = "in";
  // On success anyToRef leaves the new script value on top of the stack, where lua_setglobal takes
  // it off again.
  ASSERT_EQ(anyToRef(L, Any(native)), LuaErrorCode::kOk);
  lua_setglobal(L, "pushed");
  EXPECT_EQ(eval("local before = pushed.number .. pushed.inner.label pushed.number = 99 pushed.inner.label = 'x' "
                 "return tostring(pushed):match('^%a+') .. ' ' .. before .. ' ' .. pushed.number"),
            "ModelData 12in 99");
  EXPECT_EQ(native.number, 12);
  EXPECT_EQ(native.inner.label, "in");
  // Pair deduction turns the string literals into const char pointers, so both pairs have one type
  // despite literals of different lengths, as the braced list requires.
  for (auto [value, className] : {std::pair{Any(Ping{3}), "EventData"}, std::pair{Any(Double{}), "ActionData"}}) {
    ASSERT_EQ(anyToRef(L, value), LuaErrorCode::kOk);
    lua_setglobal(L, "pushed");
    EXPECT_EQ(eval("return tostring(pushed):match('^%a+')"), className);
  }
  // A typed conversion takes the instance only for its own type.
  push("Test.Events.Ping()");
  Result<Any> wrong = refToAny(L, -1, typeInfo<Sample>());
  // The value is popped before the assertion, since a failing ASSERT returns from the test at once
  // and would leave it on the stack.
  lua_pop(L, 1);
  ASSERT_FALSE(wrong.hasValue());
  EXPECT_EQ(wrong.error().message(), "Type mismatch with TypeData. Expected test.model.Sample");
}

// The method is accepts a type object or an instance of a type, and both forms give the same
// answer; a number such as 5 matches neither overload. The id of a type info can be passed back to
// typeInfo and yields an equal type info. A factory call gives a default instance, so its text is
// "default".
TEST_F(LuaDataTypeTest, TypeInfoOfTypesAndInstances) {
  expectChunks({
      {"return typeInfo(Test.Model.Sample):is(Test.Model.Sample)", "true"},
      {"return typeInfo(Test.Model.Sample):is(Test.Model.Inner)", "false"},
      {"return typeInfo(Test.Model.Sample):is(Test.Model.Sample())", "true"},
      {"return typeInfo(Test.Model.Sample):is(Test.Events.Ping())", "false"},
      {"return dataTypeInfo(Test.Events.Ping()):is(Test.Events.Ping)", "true"},
      {"return tostring(dataTypeInfo(Test.Actions.Double()))", "test.actions.Double"},
      {"return typeInfo(Test.Shade) == typeInfo(typeInfo(Test.Shade).id)", "true"},
      raises("return typeInfo(Test.Model.Sample):is(5)",
             "All 2 overloads of is returned an error:\nSkipped overload #1 with unmatched argument types\n"
             "Skipped overload #2 with unmatched argument types"),
      {"return tostring(typeInfo(Test.Model.Sample):factory()):match('^%a+')", "ModelData"},
      {"return typeInfo(Test.Model.Sample):factory().text", "default"},
  });
}

}  // namespace
}  // namespace fyrne::script::test
