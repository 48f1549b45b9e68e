#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/ScriptState.h"
#include "ScriptFixture.h"

// The module "test" of the script tests: records of every kind of field, an enum with a gap and
// labels, an action and an event.

namespace fyrne::script::test {

struct TestModuleTag {};

enum class Shade : std::uint32_t { kLight = 0, kDark = 1, kNone = 5 };

// A type scripts may not use (registered transient).
struct Opaque {
  int secret = 0;
};

struct Inner {
  int count = 0;
  std::string label;
};

struct Sample {
  std::string text = "default";
  int number = 1;
  double ratio = 0.5;
  std::optional<int> maybe;
  int scratch = 0;
  int fixed = 7;
  Inner inner;
  Array<int> numbers;
  Dictionary<std::string> names;
  Any anything;
  Opaque opaque;
  Shade shade = Shade::kLight;
};

struct Blank {};

// Known only by its native type.
struct Anonymous {};

struct Ping {
  int value = 0;
};

struct Double {
  int value = 0;
  int operator()(ActionContext&) const { return value * 2; }
};

// An optional record and a list of records.
struct Shelf {
  std::optional<Inner> extra;
  Array<Inner> items;
};

struct Collect {
  Array<int> items;
  void operator()(ActionContext&) const {}
};

// An enum that admits every value and names none.
enum class Code : std::uint32_t {};

// A record with a field named like the property of ComponentData objects.
struct Badge {
  std::string type = "gold";
  int level = 1;
};

// A record without a construct operation.
struct Sealed {
  explicit Sealed(int start) : value(start) {}
  int value;
};

// Named with and without the module's name in front.
struct Thing {};
struct TestThing {};

inline void registerTestTypes(TypeDb& db) {
  db.registerEnum<Shade>("Shade", {{Shade::kLight, "kLight"}, {Shade::kDark, "kDark"}, {Shade::kNone, "kNone"}},
                         [](TypeBuilder<Shade>& t) {
                           t.valueLabel(Shade::kLight, "Light shade");
                           t.valueLabel(Shade::kDark, "Dark shade");
                         });
  db.registerModel<Opaque>("Opaque", TypeOptions::kTransient,
                           [](TypeBuilder<Opaque>& t) { t.bindField<&Opaque::secret>("secret"); });
  db.registerModel<Inner>("Inner", [](TypeBuilder<Inner>& t) {
    t.bindField<&Inner::count>("count");
    t.bindField<&Inner::label>("label");
  });
  db.registerModel<Sample>("Sample", [](TypeBuilder<Sample>& t) {
    t.bindField<&Sample::text>("text");
    t.bindField<&Sample::number>("number");
    t.bindField<&Sample::ratio>("ratio");
    t.bindField<&Sample::maybe>("maybe");
    t.bindField<&Sample::scratch>("scratch", FieldOptions::kTransient);
    t.bindField<&Sample::fixed>("fixed", FieldOptions::kReadOnly);
    t.bindField<&Sample::inner>("inner");
    t.bindField<&Sample::numbers>("numbers");
    t.bindField<&Sample::names>("names");
    t.bindField<&Sample::anything>("anything");
    t.bindField<&Sample::opaque>("opaque");
    t.bindField<&Sample::shade>("shade");
  });
  db.registerModel<Blank>("Blank");
  db.registerAnonymousType<Anonymous>();
  db.registerEvent<Ping>("Ping", [](TypeBuilder<Ping>& t) { t.bindField<&Ping::value>("value"); });
  db.registerAction<Double>("Double", [](TypeBuilder<Double>& t) { t.bindField<&Double::value>("value"); });
  db.registerModel<Shelf>("Shelf", [](TypeBuilder<Shelf>& t) {
    t.bindField<&Shelf::extra>("extra");
    t.bindField<&Shelf::items>("items");
  });
  db.registerAction<Collect>("Collect", [](TypeBuilder<Collect>& t) { t.bindField<&Collect::items>("items"); });
  db.registerEnum<Code>("Code");
  db.registerModel<Badge>("Badge", [](TypeBuilder<Badge>& t) {
    t.bindField<&Badge::type>("type");
    t.bindField<&Badge::level>("level");
  });
  db.registerModel<Sealed>("Sealed");
  db.registerModel<Thing>("Thing");
  db.registerModel<TestThing>("TestThing");
}

// A started System with the script module and the module "test", and one bound state.
class ValueTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    bindModules();
    start();
    m_state = bindState();
    L = m_state->L();
  }

  void TearDown() override {
    m_state.reset();
    ScriptTest::TearDown();
  }

  // Binds the modules the tests use; before the System starts.
  virtual void bindModules() { db().bindModule<TestModuleTag>("test", registerTestTypes); }

  // The text form of the chunk's value, or "error: " and the message.
  std::string eval(std::string_view code) { return run(*m_state, code); }

  // The value of the expression as a reference.
  ScriptRef value(std::string_view expression) {
    Result<ScriptRef> ran = runScriptInThread(L, compileScript("return " + std::string(expression)), "value");
    EXPECT_TRUE(ran.hasValue()) << (ran ? "" : ran.error().message());
    return ran ? std::move(*ran) : ScriptRef();
  }

  // Pushes the value of the expression onto the state's stack.
  void push(std::string_view expression) {
    const std::string code = "return " + std::string(expression);
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }

  void expectChunks(const std::vector<ChunkCase>& cases) { test::expectChunks(L, cases); }

  // What a native function returns for a converted value: the value pushed, or the
  // conversion's message raised.
  static Pushed handBack(lua_State* S, const Result<Any>& value) {
    if (!value) {
      throw ScriptError(std::string(value.error().message()));
    }
    detail::throwOnPushError(anyToRef(S, *value));
    return Pushed{1};
  }

  std::unique_ptr<ScriptState> m_state;
  lua_State* L = nullptr;
};

}  // namespace fyrne::script::test
