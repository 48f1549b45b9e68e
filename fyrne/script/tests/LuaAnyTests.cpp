/*
 * Checks the conversion between Lua values and Any in both directions, from the hooks of single
 * types up to nested tables, records and calls of script functions. Most tests walk a table of
 * cases: a value is pushed or a script expression evaluated, converted, and turned into text for
 * comparison. The stack height is checked around many conversions, since a successful push adds
 * one value and a read or a failed push adds none. describe makes the text for an Any, and
 * describeTop for the value on top of the Lua stack.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <optional>
#include <tuple>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeSet.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

// A canonical text of a value: "int:7", "uint:3000000000", "double:2.5", "string:7", "bool:true",
// "empty", "[int:1, int:2]", "{a=int:1, b=...}" (keys in entry order).
std::string describe(const Any& value) {
  // The stored type is found by asking for one after another, and the prefix keeps number types
  // apart that would print alike: 7 held as int gives "int:7", held as double "double:7".
  if (value.empty()) {
    return "empty";
  }
  if (const auto* number = value.tryGet<int>()) {
    return fmt::format("int:{}", *number);
  }
  if (const auto* number = value.tryGet<unsigned int>()) {
    return fmt::format("uint:{}", *number);
  }
  if (const auto* number = value.tryGet<double>()) {
    return fmt::format("double:{}", *number);
  }
  if (const auto* text = value.tryGet<std::string>()) {
    return fmt::format("string:{}", *text);
  }
  if (const auto* flag = value.tryGet<bool>()) {
    return fmt::format("bool:{}", *flag);
  }
  if (const auto* array = value.tryGet<Array<Any>>()) {
    std::vector<std::string> parts;
    for (const Any& element : *array) {
      // Containers are described by recursion, so an array holding an array and a dictionary reads
      // "[[int:1, int:2], {x=[]}]".
      parts.push_back(describe(element));
    }
    return fmt::format("[{}]", fmt::join(parts, ", "));
  }
  if (const auto* dictionary = value.tryGet<Dictionary<Any>>()) {
    std::vector<std::string> parts;
    for (const auto& entry : *dictionary) {
      parts.push_back(entry.key + "=" + describe(entry.value));
    }
    std::sort(parts.begin(), parts.end());  // traversal order of a Lua table is not fixed
    return fmt::format("{{{}}}", fmt::join(parts, ", "));
  }
  // A type without a branch above still yields its name, so an unexpected conversion shows up as a
  // readable mismatch.
  return fmt::format("{}:?", value.type().name);
}

// The entries are taken by value so that each Any can be moved out. A repeated key keeps its last
// value.
Dictionary<Any> dictionaryOf(std::vector<std::pair<std::string, Any>> entries) {
  Dictionary<Any> dictionary;
  for (auto& [key, value] : entries) {
    dictionary[key] = std::move(value);
  }
  return dictionary;
}

// The value on top as "text/kind" with kind "integer", "float" or the Lua type name.
std::string describeTop(lua_State* L) {
  // Lua has one number type with two subtypes, and the text alone does not always show which one
  // is held. lua_isinteger tells 12 from 12.0, so the first ends in "/integer" and the second in
  // "/float".
  std::string kind = lua_type(L, -1) == LUA_TNUMBER ? (lua_isinteger(L, -1) != 0 ? "integer" : "float")
                                                    : lua_typename(L, lua_type(L, -1));
  std::size_t length = 0;
  // luaL_tolstring pushes the text as a new value and leaves the original below it, also for
  // tables and objects.
  const char* text = luaL_tolstring(L, -1, &length);
  std::string result = std::string(text, length) + "/" + kind;
  // Two values go: the text and the value described. The text was copied before, since Lua may
  // free it once it is off the stack.
  lua_pop(L, 2);
  return result;
}

using LuaValueTest = ValueTest;

TEST(LuaErrorCodeTest, EveryCodeHasItsFixedNumberAndText) {
  // The numbers are written out and not taken from the enum, so inserting or reordering a code
  // fails here. They matter because the toScript hooks return the code as a plain int.
  const std::vector<std::tuple<LuaErrorCode, int, std::string_view>> codes{
      {LuaErrorCode::kClassNotRegistered, 1, "The class is not registered in LuaBridge"},
      {LuaErrorCode::kStackOverflow, 2, "The lua stack has overflow"},
      {LuaErrorCode::kInvokeFailed, 3, "The lua function invocation raised an error"},
      {LuaErrorCode::kIntegerOverflow, 4, "The native integer can't fit inside a lua integer"},
      {LuaErrorCode::kFloatOverflow, 5, "The native floating point can't fit inside a lua number"},
      {LuaErrorCode::kInvalidTypeCast, 6, "The lua object can't be cast to desired type"},
      {LuaErrorCode::kInvalidTableSizeInCast, 7, "The lua table has different size than expected"},
      {LuaErrorCode::kYieldOutsideCoroutine, 8, "Cannot yield from a non-coroutine Lua state"},
      {LuaErrorCode::kCoroutineFinished, 9, "The Lua coroutine has already finished execution"},
  };
  for (const auto& [code, number, text] : codes) {
    SCOPED_TRACE(number);
    EXPECT_EQ(static_cast<int>(code), number);
    EXPECT_EQ(errorText(code), text);
  }
  // Success and a number past the last code have no text, so neither reads beyond the known ones.
  EXPECT_EQ(errorText(LuaErrorCode::kOk), "");
  EXPECT_EQ(errorText(static_cast<LuaErrorCode>(10)), "");
}

TEST_F(LuaValueTest, MakeLuaRefKeepsAValueNilOrNothing) {
  const int top = lua_gettop(L);
  const ScriptRef number = makeLuaRef(L, Any(5));
  ASSERT_TRUE(number.valid());
  // The reference keeps the value in the registry, so it has to be pushed before it can be
  // described; describeTop pops it again.
  number.push(L);
  EXPECT_EQ(describeTop(L), "5/integer");
  const ScriptRef nil = makeLuaRef(L, Any(std::optional<int>()));
  EXPECT_EQ(nil.registry_index(), LUA_REFNIL) << "a reference to nil, not an empty one";
  EXPECT_EQ(refToAny(nil, typeInfo<Any>()).hasValue(), true);
  // A type set with a member has no script form, while the disengaged optional above does have
  // one, nil. LUA_NOREF and LUA_REFNIL keep these two cases apart.
  const ScriptRef missing = makeLuaRef(L, Any(TypeSet{typeInfo<Inner>().id}));
  EXPECT_EQ(missing.registry_index(), LUA_NOREF) << "a value without a script form";
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaValueTest, CoreValueTypesPushTheirValues) {
  struct Case {
    std::string name;
    Any value;
    std::string expected;  // "text/kind", or "code N"
  };
  // An unsigned long long above the largest Lua integer is pushed as a float, so
  // 18446744073709551615 prints as 1.844674407371e+19. A time point becomes seconds cut to
  // milliseconds: 1234567890 ns gives 1.234. The empty type set is an empty table, but one with a
  // member fails with code 6.
  const std::vector<Case> cases = {
      {"int", Any(-12), "-12/integer"},
      {"unsigned int", Any(4294967295u), "4294967295/integer"},
      {"long long", Any(5000000000LL), "5000000000/integer"},
      {"unsigned long long", Any(3000000000ULL), "3000000000/integer"},
      {"unsigned long long above 2^63", Any(18446744073709551615ULL), "1.844674407371e+19/float"},
      {"bool", Any(true), "true/boolean"},
      {"float", Any(1.5f), "1.5/float"},
      {"float infinity", Any(std::numeric_limits<float>::infinity()), "inf/float"},
      {"double", Any(12.0), "12.0/float"},
      {"string", Any(std::string("text")), "text/string"},
      {"string view", Any(std::string_view("view")), "view/string"},
      {"time point", Any(TimePoint(std::chrono::nanoseconds(1234567890))), "1.234/float"},
      {"empty type set", Any(TypeSet{}), "table/table"},
      {"type set of a primitive", Any(TypeSet{typeInfo<int>().id}), "code 6"},
      {"resource handle", Any(ResourceHandle{}), "Resource/userdata"},
      {"path", Any(Path("res:/a")), "res:/a/userdata"},
      {"byte size", Any(ByteSize{12u}), "12 B/userdata"},
      {"enum through its converter", Any(Shade::kNone), "5/integer"},
      {"engaged optional", Any(std::optional<int>(3)), "3/integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int top = lua_gettop(L);
    // The hook itself: an anonymous type (ResourceHandle) never reaches it through anyToRef.
    const auto* functions = c.value.type().functions;
    // Types with a hook are tested through it directly, and the others, such as the enum, through
    // anyToRef. The hook's int is cast back to a code so that both paths are checked alike.
    const LuaErrorCode code = functions->toScript != nullptr
                                  ? static_cast<LuaErrorCode>(functions->toScript(c.value, L))
                                  : anyToRef(L, c.value);
    if (code != LuaErrorCode::kOk) {
      EXPECT_EQ(fmt::format("code {}", static_cast<int>(code)), c.expected);
      // A failed push must leave the stack as it was, or callers that stop on the error would leak
      // a slot each time.
      EXPECT_EQ(lua_gettop(L), top);
      continue;
    }
    ASSERT_EQ(lua_gettop(L), top + 1);
    std::string text = describeTop(L);
    // Tables and resources print with their address.
    if (c.expected == "table/table" || c.expected == "Resource/userdata") {
      // Everything between the first colon and the last slash is cut, so "table: 0x1234/table"
      // becomes "table/table".
      text = text.substr(0, text.find(':')) + text.substr(text.rfind('/'));
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(LuaValueTest, ValueClassesMissingInAStatePushCode1) {
  // This state is made without the classes that the fixture's state has, so the userdata types
  // find no class to wrap their value in.
  ScriptState bare(m_logger, nullptr);
  for (const Any& value : {Any(ResourceHandle{}), Any(Path("res:/a")), Any(ByteSize{12u})}) {
    SCOPED_TRACE(value.type().name);
    // 1 is kClassNotRegistered. The hook reports it before anything is pushed, and the empty stack
    // confirms that.
    EXPECT_EQ(value.type().functions->toScript(value, bare.L()), 1);
    EXPECT_EQ(lua_gettop(bare.L()), 0);
  }
}

TEST_F(LuaValueTest, DisengagedOptionalsOfEveryValueTypePushNil) {
  const std::vector<Any> values = {
      Any(std::optional<int>()),         Any(std::optional<unsigned int>()),     Any(std::optional<long long>()),
      Any(std::optional<unsigned long long>()), Any(std::optional<bool>()),      Any(std::optional<float>()),
      Any(std::optional<double>()),      Any(std::optional<std::string>()),      Any(std::optional<std::string_view>()),
      Any(std::optional<ResourceHandle>()), Any(std::optional<Path>()),          Any(std::optional<TypeSet>()),
      Any(std::optional<ByteSize>()),    Any(std::optional<TimePoint>()),
  };
  for (const Any& value : values) {
    SCOPED_TRACE(value.type().name);
    // The hook is required explicitly because anyToRef also pushes nil for a value it has no form
    // for. Without this line a missing hook would pass the test.
    ASSERT_NE(value.type().functions->toScript, nullptr);
    ASSERT_EQ(anyToRef(L, value), LuaErrorCode::kOk);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
  }
}

TEST_F(LuaValueTest, CoreValueTypesReadWithTheirRangesAndCodes) {
  struct Case {
    const TypeInfo& type;
    std::string script;
    std::string expected;  // the value read, or "error: " and the text
  };
  const std::string integer = "error: The native integer can't fit inside a lua integer";
  const std::string cast = "error: The lua object can't be cast to desired type";
  // Numbers are checked against the target's range: 2147483647 is the last int, and 2147483648,
  // 1.5 and NaN give the integer error. Bool follows Lua truth, so 0 and '' are true. 1e39 exceeds
  // the largest float, yet infinity passes. Time points are cut toward zero to milliseconds, so
  // -1.2345 becomes -1234000000 ns. These hooks do not parse text as a number, so '1' is a cast
  // error for int.
  const std::vector<Case> cases = {
      {typeInfo<int>(), "2147483647", "2147483647"},
      {typeInfo<int>(), "-2147483648", "-2147483648"},
      {typeInfo<int>(), "2147483648", integer},
      {typeInfo<int>(), "1.5", integer},
      {typeInfo<int>(), "0/0", integer},
      {typeInfo<int>(), "'1'", cast},
      {typeInfo<int>(), "3.0", "3"},
      {typeInfo<unsigned int>(), "4294967295", "4294967295"},
      {typeInfo<unsigned int>(), "-1", integer},
      {typeInfo<long long>(), "5000000000", integer},
      {typeInfo<long long>(), "-7", "-7"},
      {typeInfo<unsigned long long>(), "3000000000", "3000000000"},
      {typeInfo<bool>(), "0", "true"},
      {typeInfo<bool>(), "''", "true"},
      {typeInfo<bool>(), "nil", "false"},
      {typeInfo<bool>(), "false", "false"},
      {typeInfo<float>(), "1e39", "error: The native floating point can't fit inside a lua number"},
      {typeInfo<float>(), "math.huge", "inf"},
      {typeInfo<float>(), "{}", cast},
      {typeInfo<double>(), "'2'", cast},
      {typeInfo<std::string>(), "12", "12"},
      {typeInfo<std::string>(), "12.5", "12.5"},
      {typeInfo<std::string>(), "12.0", "12.0"},
      {typeInfo<std::string>(), "{}", cast},
      {typeInfo<std::string_view>(), "12", cast},
      {typeInfo<std::string_view>(), "'seen'", "seen"},
      {typeInfo<TimePoint>(), "1.2345", "1234000000ns"},
      {typeInfo<TimePoint>(), "-1.2345", "-1234000000ns"},
      {typeInfo<TimePoint>(), "'1'", cast},
      {typeInfo<TimePoint>(), "1e300", integer},
      {typeInfo<TypeSet>(), "nil", "{}"},
      {typeInfo<TypeSet>(), "{1}", cast},
      // The record of no type names nothing to put in a set.
      {typeInfo<TypeSet>(), "typeInfo(nil)", cast},
      {typeInfo<TypeSet>(), "{typeInfo(nil)}", cast},
      {typeInfo<TypeSet>(), "{typeInfo(" + std::to_string(static_cast<std::uint32_t>(typeInfo<Sample>().id)) + ")}",
       "{Sample}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.name) + " from " + c.script);
    push(c.script);
    const int top = lua_gettop(L);
    // The hook reads the value in place, so the value is still there afterwards and has to be
    // popped by the test.
    Result<Any> read = c.type.functions->tryFromScript(L, -1);
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
    if (!read) {
      EXPECT_EQ("error: " + std::string(read.error().message()), c.expected);
      continue;
    }
    // Comparing the addresses of the type records demands the exact type, so an int in place of an
    // unsigned int fails even if the text matches.
    ASSERT_EQ(&read->type(), &c.type);
    std::string text;
    // Time points, type sets and string views are written out by hand; the remaining types go
    // through their conversion to std::string.
    if (const auto* time = read->tryGet<TimePoint>()) {
      text = fmt::format("{}ns", time->time_since_epoch().count());
    } else if (const auto* set = read->tryGet<TypeSet>()) {
      std::vector<std::string_view> names;
      for (TypeId id : set->types) {
        names.push_back(TypeDb::instance().getType(id).name);
      }
      text = fmt::format("{{{}}}", fmt::join(names, ","));
    } else if (const auto* view = read->tryGet<std::string_view>()) {
      text = std::string(*view);
    } else {
      text = *read->tryConvert<std::string>();
    }
    EXPECT_EQ(text, c.expected);
  }
  // Path and ByteSize can be pushed as objects but have no hook for reading them back.
  EXPECT_EQ(typeInfo<Path>().functions->tryFromScript, nullptr);
  EXPECT_EQ(typeInfo<ByteSize>().functions->tryFromScript, nullptr);
}

TEST_F(LuaValueTest, TextKeepsEmbeddedZeroBytesBothWays) {
  // The length is given because the constructor would otherwise stop at the zero byte and keep
  // just "a".
  const std::string text("a\0b", 3);
  ASSERT_EQ(anyToRef(L, Any(text)), LuaErrorCode::kOk);
  // lua_rawlen counts the bytes of a string, so 3 shows that nothing was cut on the way into Lua.
  EXPECT_EQ(lua_rawlen(L, -1), 3u);
  Result<Any> read = typeInfo<std::string>().functions->tryFromScript(L, -1);
  ASSERT_TRUE(read.hasValue());
  EXPECT_EQ(*read->tryGet<std::string>(), text);
  lua_pop(L, 1);
}

TEST_F(LuaValueTest, AFullStackPushesNothingAndReportsCode2) {
  // A coroutine has a stack of its own, so it can be filled without hurting L. Its thread object
  // stays on L's stack until the last line, which keeps it from being collected.
  lua_State* thread = lua_newthread(L);
  // lua_checkstack grows the stack until Lua's limit and then returns 0. From there on not a
  // single slot is left for a push.
  while (lua_checkstack(thread, 1) != 0) {
    lua_pushnil(thread);
  }
  const int top = lua_gettop(thread);
  // anyToRef and the type's hook are both tested, as each can be the first to need a slot. Both
  // give code 2 and leave the height alone.
  EXPECT_EQ(anyToRef(thread, Any(5)), LuaErrorCode::kStackOverflow);
  EXPECT_EQ(typeInfo<int>().functions->toScript(Any(5), thread), 2);
  EXPECT_EQ(lua_gettop(thread), top);

  // A table read for a container target fails with the reader's own text.
  lua_settop(thread, 0);
  lua_newtable(thread);
  lua_pushinteger(thread, 1);
  lua_rawseti(thread, -2, 1);
  // The table {1} now sits at index 1 under a full stack, so it can be named, but reading its
  // elements finds no room.
  while (lua_checkstack(thread, 1) != 0) {
    lua_pushnil(thread);
  }
  Any target(Array<int>{});
  Result<Nothing> assigned = assignFromRef(target, thread, 1);
  ASSERT_FALSE(assigned.hasValue());
  // The overflow text comes through as it is. Other failures of a table read are replaced by a
  // "Type mismatch" message, which would hide the cause here.
  EXPECT_EQ(assigned.error().message(), "The lua stack has overflow");
  lua_pop(L, 1);
}

TEST_F(LuaValueTest, ScriptValuesConvertToAnyByTheirShape) {
  struct Case {
    std::string script;
    std::string expected;
  };
  const std::string cast = "error: The lua object can't be cast to desired type";
  // Integers become int if they fit, then unsigned int, and otherwise double, as -3000000000
  // shows. A table with keys 1 to n, or none, becomes an array; any other becomes a dictionary
  // with its keys as text, so {10, [3] = 30} has the keys "1" and "3". A table met again inside
  // itself becomes an empty container of its own shape. Keys may have up to 255 characters, and
  // one value that cannot be converted fails the whole table.
  const std::vector<Case> cases = {
      {"7", "int:7"},
      {"3000000000", "uint:3000000000"},
      {"2.5", "double:2.5"},
      {"-3000000000", "double:-3000000000"},
      {"'7'", "string:7"},
      {"nil", "empty"},
      {"true", "bool:true"},
      {"{10, 20}", "[int:10, int:20]"},
      {"{}", "[]"},
      {"{10, [3] = 30}", "{1=int:10, 3=int:30}"},
      {"{a = 1, [2] = 2}", "{2=int:2, a=int:1}"},
      {"{[1.5] = 'x'}", "{1.5=string:x}"},
      {"{[1] = 'number', ['1'] = 'text', a = 0}", "{1=string:?, a=int:0}"},
      {"{[true] = 1}", cast},
      {"{[string.rep('k', 256)] = 1}", cast},
      {"{[string.rep('k', 255)] = 1}", "{" + std::string(255, 'k') + "=int:1}"},
      {"{{1, 2}, {x = {}}}", "[[int:1, int:2], {x=[]}]"},
      {"(function() local t = {1}; t[2] = t; return t end)()", "[int:1, []]"},
      {"(function() local t = {a = 1}; t.self = t; return t end)()", "{a=int:1, self={}}"},
      {"(function() local t = {}; t[1] = {t} return t end)()", "[[[]]]"},
      {"{1, print}", cast},
      {"(function() local t = {} for i = 1, 1000 do t = {t} end return t end)()",
       "error: The lua stack has overflow"},
      {"print", cast},
      {"coroutine.create(print)", cast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    push(c.script);
    const int top = lua_gettop(L);
    Result<Any> read = refToAny(L, -1, typeInfo<Any>());
    // This also holds for the failing cases, where the read stops in the middle of nested tables
    // and must still clean up.
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
    std::string text = read ? describe(*read) : "error: " + std::string(read.error().message());
    if (c.expected.find("string:?") != std::string::npos) {
      // The number 1 and the text "1" are one key; which value stays follows the traversal.
      text = text.replace(text.find("string:") + 7, text.find(',') - text.find("string:") - 7, "?");
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(LuaValueTest, TypedAssignmentFollowsTheTypeRecords) {
  struct Case {
    const TypeInfo& type;
    std::string script;
    std::string expected;  // the value as text, or "error: " and the message
  };
  // With a target type the reading is more lenient than the type's own hook: '42' becomes the int
  // 42, and an enum takes its number or its name. A type set that fails reports a mismatch naming
  // the type and not the hook's text. For records, an unknown name, an internal field and a number
  // key share one error, and a read-only field has its own. Blank accepts a table with arbitrary
  // keys.
  const std::vector<Case> cases = {
      {typeInfo<bool>(), "0", "true"},
      {typeInfo<bool>(), "''", "true"},
      {typeInfo<bool>(), "{}", "true"},
      {typeInfo<bool>(), "nil", "false"},
      {typeInfo<bool>(), "false", "false"},
      {typeInfo<int>(), "'42'", "42"},
      {typeInfo<int>(), "'x'",
       "error: Type mismatch - expected core.primitives.Int32, got string, conversion failed or not possible."},
      {typeInfo<int>(), "{}",
       "error: Type mismatch - expected core.primitives.Int32, got table, conversion failed or not possible."},
      {typeInfo<double>(), "3000000000", "3000000000"},
      {typeInfo<Shade>(), "1", "kDark"},
      {typeInfo<Shade>(), "'kNone'", "kNone"},
      {typeInfo<Array<int>>(), "{1, 2, 3}", "[1,2,3]"},
      {typeInfo<Dictionary<std::string>>(), "{a = 'x'}", "{\"a\":\"x\"}"},
      {typeInfo<TypeSet>(), "{1}",
       "error: Type mismatch - expected " + std::string(typeInfo<TypeSet>().fullName) +
           ", got table, conversion failed or not possible."},
      {typeInfo<Sample>(), "nil",
       "error: Type mismatch - expected test.model.Sample, got nil, conversion failed or not possible."},
      {typeInfo<Sample>(), "{unknown = 1}", "error: Unknown or internal field"},
      {typeInfo<Sample>(), "{scratch = 1}", "error: Unknown or internal field"},
      {typeInfo<Sample>(), "{[1] = 5}", "error: Unknown or internal field"},
      {typeInfo<Sample>(), "{fixed = 1}", "error: Can't set read-only field"},
      {typeInfo<Sample>(), "{number = 'x'}",
       "error: Type mismatch - expected core.primitives.Int32, got string, conversion failed or not possible."},
      {typeInfo<Sample>(), "{opaque = {secret = 1}}", "record"},
      {typeInfo<Sample>(), "5",
       "error: Type mismatch - expected test.model.Sample, got number, conversion failed or not possible."},
      {typeInfo<Blank>(), "{anything = 1, [true] = 2}", "record"},
      {typeInfo<Array<Any>>(), "{1, print}", "error: Type mismatch - expected Array, got table, conversion failed or not possible."},
      {typeInfo<ResourceHandle>(), "nil", "error: Encountered non-serializable type while attempting Ref to Any conversion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type.name) + " from " + c.script);
    push(c.script);
    Result<Any> read = refToAny(L, -1, c.type);
    lua_pop(L, 1);
    if (!read) {
      EXPECT_EQ("error: " + std::string(read.error().message()), c.expected);
      continue;
    }
    // The result holds the requested type itself and not the plain value the script gave.
    ASSERT_EQ(&read->type(), &c.type);
    std::string text;
    if (const auto* shade = read->tryGet<Shade>()) {
      // Shade has no text form of its own here, so the type record looks up the name from the
      // enum's number.
      text = std::string(c.type.functions->getEnumName(static_cast<std::uint32_t>(*shade)));
    } else if (const auto* numbers = read->tryGet<Array<int>>()) {
      text = fmt::format("[{}]", fmt::join(*numbers, ","));
    } else if (const auto* names = read->tryGet<Dictionary<std::string>>()) {
      for (const auto& entry : *names) {
        text += fmt::format("{{\"{}\":\"{}\"}}", entry.key, entry.value);
      }
    } else if (c.type.category == TypeCategory::kModel) {
      // For records it is enough that the conversion succeeded; the next test compares fields.
      text = "record";
    } else if (const auto* number = read->tryGet<double>()) {
      // The double is formatted directly, which gives 3000000000 in full.
      text = fmt::format("{}", *number);
    } else {
      text = *read->tryConvert<std::string>();
    }
    EXPECT_EQ(text, c.expected);
  }
}

TEST_F(LuaValueTest, ATableFillsTheNamedFieldsOfARecord) {
  // The table covers each kind of field once: text, optional, nested record, array, dictionary, an
  // Any and an enum. number and ratio are left out on purpose.
  push("{text = 'set', maybe = 4, inner = {count = 2, label = 'in'}, numbers = {5, 6}, names = {k = 'v'}, "
       "anything = {1, 'two'}, shade = 1}");
  // The target starts as a default Sample and just the named fields are overwritten, which is why
  // ratio is still 0.5.
  Result<Any> read = refToAny(L, -1, typeInfo<Sample>());
  lua_pop(L, 1);
  ASSERT_TRUE(read.hasValue()) << read.error().message();
  const Sample& sample = *read->tryGet<Sample>();
  EXPECT_EQ(sample.text, "set");
  EXPECT_EQ(sample.number, 1);  // not named: the default
  EXPECT_EQ(sample.ratio, 0.5);
  EXPECT_EQ(sample.maybe, 4);
  EXPECT_EQ(sample.inner.count, 2);
  EXPECT_EQ(sample.inner.label, "in");
  EXPECT_EQ(sample.numbers, (Array<int>{5, 6}));
  ASSERT_EQ(sample.names.size(), 1u);
  // A field of type Any has no target type to follow, so its table is converted by shape, as in
  // the untyped reading.
  EXPECT_EQ(describe(sample.anything), "[int:1, string:two]");
  EXPECT_EQ(sample.shade, Shade::kDark);

  // A failing key keeps the fields set before it.
  Any target(Sample{});
  push("{number = 9}");
  // Here an existing object is changed in place, where refToAny makes a new one.
  ASSERT_TRUE(setFieldsFromTable(target, L, -1).hasValue());
  lua_pop(L, 1);
  EXPECT_EQ(target.tryGet<Sample>()->number, 9);
  Any primitive(5);
  push("{}");
  // An int has no fields, so even an empty table is refused.
  EXPECT_EQ(setFieldsFromTable(primitive, L, -1).error().message(), "Can't set fields on primitive type");
  lua_pop(L, 1);
}

TEST_F(LuaValueTest, ValuesPushedAsScriptValues) {
  struct Case {
    std::string name;
    Any value;
    std::string expected;  // the Lua text of the pushed value, tables as "k=v" lines sorted
  };
  // Lua tables cannot hold nil, so empty values are left out. In an array the later ones move up:
  // 1, empty, 3 becomes 1=1 2=3, and the result has no hole. In a dictionary the key "gone" is
  // missing. Values without a script form are pushed as nil and are not an error.
  const std::vector<Case> cases = {
      {"array with a hole", Any(Array<Any>{Any(1), Any(), Any(3)}), "1=1 2=3"},
      {"dictionary", Any(dictionaryOf({{"a", Any(1)}, {"gone", Any()}, {"b", Any(std::string("x"))}})), "a=1 b=x"},
      {"array specialization", Any(Array<int>{4, 5}), "1=4 2=5"},
      {"disengaged optional", Any(std::optional<Shade>()), "nil"},
      {"empty", Any(), "nil"},
      {"not serialized", Any(Opaque{}), "nil"},
      {"enum", Any(Shade::kDark), "1"},
      {"primitive without a route to a plain value", Any(BinaryBlob{}), "nil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int top = lua_gettop(L);
    const LuaErrorCode code = anyToRef(L, c.value);
    if (code != LuaErrorCode::kOk) {
      EXPECT_EQ(fmt::format("code {}", static_cast<int>(code)), c.expected);
      EXPECT_EQ(lua_gettop(L), top);
      continue;
    }
    ASSERT_EQ(lua_gettop(L), top + 1);
    // lua_setglobal pops the value, so the stack is back at its old height for the next case.
    lua_setglobal(L, "pushed");
    // The lines are sorted because pairs visits keys in no fixed order.
    EXPECT_EQ(eval("if type(pushed) ~= 'table' then return tostring(pushed) end "
                   "local lines = {} for k, v in pairs(pushed) do lines[#lines + 1] = k .. '=' .. tostring(v) end "
                   "table.sort(lines) return table.concat(lines, ' ')"),
              c.expected);
  }
}

TEST_F(LuaValueTest, SolStackCarriesAnyArraysAndDictionaries) {
  sol::state_view lua(L);
  // The assignments go through sol's own push and get, so this covers the adapters that let Any
  // and its containers be used with sol directly.
  lua["array"] = Array<Any>{Any(1), Any(std::string("two"))};
  lua["dictionary"] = dictionaryOf({{"k", Any(true)}});
  EXPECT_EQ(eval("return array[1] .. array[2] .. tostring(dictionary.k)"), "1twotrue");
  EXPECT_EQ(describe(lua["array"].get<Any>()), "[int:1, string:two]");
  EXPECT_EQ(describe(Any(lua["dictionary"].get<Dictionary<Any>>())), "{k=bool:true}");
  ASSERT_EQ(eval("printer = print"), "nil");
  // A function has no Any form. Asked for as an optional, the failed read gives an empty optional
  // and raises nothing.
  sol::optional<Array<Any>> refused = lua["printer"];
  EXPECT_FALSE(refused.has_value());
}

TEST_F(LuaValueTest, CallConvertsTheFirstResultAndTheTypedPayload) {
  ASSERT_EQ(eval("function seven() return 7 end "
                 "function pair() return {1, 2} end "
                 "function keys(t) local r = {} for k, v in pairs(t) do r[#r + 1] = k .. '=' .. tostring(v) end "
                 "table.sort(r) return table.concat(r, ',') end "
                 "function fn() return print end"),
            "nil");
  push("'payload'");
  // The reference holds the text in the registry, so the stack copy can be popped before the call.
  ScriptRef payload(L, -1);
  lua_pop(L, 1);
  Result<Any> seven = m_state->call("seven", std::move(payload));
  ASSERT_TRUE(seven.hasValue());
  EXPECT_EQ(describe(*seven), "int:7");
  // pair ignores its argument; 1 is passed because a call needs a payload that is not empty.
  Result<Any> pair = m_state->call("pair", Any(1));
  ASSERT_TRUE(pair.hasValue());
  EXPECT_EQ(describe(*pair), "[int:1, int:2]");
  // The dictionary arrives in the script as a table. keys sorts its lines, so the expected text
  // does not depend on the traversal.
  Result<Any> keys = m_state->call("keys", Any(dictionaryOf({{"a", Any(1)}, {"b", Any(std::string("x"))}})));
  ASSERT_TRUE(keys.hasValue());
  EXPECT_EQ(describe(*keys), "string:a=1,b=x");
  // The call itself succeeds and the conversion of its result fails. The message puts the
  // function's name before the usual cast text.
  Result<Any> function = m_state->call("fn", Any(1));
  ASSERT_FALSE(function.hasValue());
  EXPECT_EQ(function.error().message(), "Failed to call function \"fn\": The lua object can't be cast to desired type");
  // An empty Any is no valid payload, so the call is refused although seven takes no argument.
  EXPECT_EQ(m_state->call("seven", Any()).error().message(),
            "Function \"seven\" is not callable because payload is invalid");
}

// Each thread reads nested tables with cycles in a state of its own; the cycle guards of one
// thread never see the tables of the other.
TEST_F(LuaValueTest, ThreadsConvertTablesWithStatesOfTheirOwn) {
  // root holds the first child, and each child is {depth, {name}, root, next child}, with the last
  // one ending at root. Following the last element therefore walks down the 40 levels, and the
  // third element leads back to the outermost table each time.
  constexpr const char* kBuild =
      "local root = {} local node = root "
      "for depth = 1, 40 do local child = {depth, {name = 'n' .. depth}} node[#node + 1] = child "
      "child[#child + 1] = root node = child end return root";
  // The worker writes its first problem into a string, so the expectations run on the test's
  // thread once both workers are done.
  auto work = [&](std::string* failure) {
    ScriptState state(m_logger, nullptr);
    lua_State* S = state.L();
    if (luaL_dostring(S, kBuild) != LUA_OK) {
      *failure = "build failed";
      return;
    }
    // Many rounds make it likely that the two threads convert at the same time. The loop ends at
    // the first problem, so its text is not overwritten.
    for (int round = 0; round < 150 && failure->empty(); ++round) {
      LuaResult<Any> read = readAny(S, -1);
      const Any* node = read ? &*read : nullptr;
      for (int depth = 1; depth <= 40 && node != nullptr; ++depth) {
        const auto* array = node->tryGet<Array<Any>>();
        if (array == nullptr || array->empty()) {
          *failure = fmt::format("round {} depth {}: not an array", round, depth);
          node = nullptr;
          break;
        }
        // The last element is the next child, as back() skips the number, the record and the link
        // to root.
        node = &array->back();
        const auto* child = node->tryGet<Array<Any>>();
        // The third element must be an empty array: root is still being read at that point, so the
        // cycle guard cuts it off there. A guard that mixed up the threads' tables could empty
        // other elements too.
        if (child == nullptr || child->size() < 3 || (*child)[0].tryGet<int>() == nullptr ||
            *(*child)[0].tryGet<int>() != depth || (*child)[2].tryGet<Array<Any>>() == nullptr ||
            !(*child)[2].tryGet<Array<Any>>()->empty()) {
          *failure = fmt::format("round {} depth {}: wrong child", round, depth);
          node = nullptr;
          break;
        }
      }
    }
    lua_settop(S, 0);
  };
  std::string first;
  std::string second;
  std::thread a(work, &first);
  std::thread b(work, &second);
  // Both threads must have ended before their strings are read, because the workers write to them
  // without a lock.
  a.join();
  b.join();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
}

}  // namespace
}  // namespace fyrne::script::test
