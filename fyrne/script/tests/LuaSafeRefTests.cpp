/*
 * Checks that a LuaSafeRef gives back its Lua value while the state is open and nothing once that
 * state is closed or destroyed. Values are made by running a chunk in a state, wrapped together
 * with that state, and read back as text. The fixture owns the state through a pointer so that a
 * test can close or destroy it while references are still alive.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fyrne/script/LuaSafeRef.h"
#include "support/ScriptFixture.h"
#include "support/TypeDbFixture.h"

namespace fyrne::script::test {
namespace {

class LuaSafeRefTest : public ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    start();
    state = bindState();
  }
  // The state goes before the base fixture is torn down, the reverse of SetUp. Resetting is
  // harmless when a test has already destroyed it.
  void TearDown() override {
    state.reset();
    ScriptTest::TearDown();
  }

  // A reference to the chunk's value in the state's main thread.
  ScriptRef value(ScriptState& in, std::string_view expression) {
    Result<ScriptRef> ran = runScript(in.L(), compileScript("return " + std::string(expression)), "value");
    EXPECT_TRUE(ran.hasValue()) << (ran ? "" : ran.error().message());
    // A failed chunk is reported by the EXPECT above and yields an empty reference, so the caller
    // continues with a reference that holds nothing.
    return ran ? std::move(*ran) : ScriptRef();
  }

  // The text form of what get() gives, "none" when nothing.
  static std::string read(const LuaSafeRef& ref) {
    std::optional<ScriptRef> got = ref.get();
    if (!got) {
      return "none";
    }
    lua_State* L = got->lua_state();
    got->push(L);
    // luaL_tolstring pushes its text on top of the value, so two slots are popped. The text is
    // copied first, because the pointer is only good while the Lua string is on the stack.
    std::string text = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return text;
  }

  std::unique_ptr<ScriptState> state;
};

TEST_F(LuaSafeRefTest, NilAnEmptyReferenceAndANullStateHoldNothing) {
  // The loop variable is a copy, so copying an empty reference is exercised as well. The four
  // cases are a nil value, an empty reference, a missing state and default construction.
  for (LuaSafeRef ref : {LuaSafeRef(value(*state, "nil"), state.get()), LuaSafeRef(ScriptRef(), state.get()),
                         LuaSafeRef(value(*state, "5"), nullptr), LuaSafeRef()}) {
    EXPECT_FALSE(ref.holdsValue());
    EXPECT_EQ(read(ref), "none");
    ref.reset();
    EXPECT_FALSE(ref.holdsValue());
  }
}

TEST_F(LuaSafeRefTest, CopiesHoldRegistryReferencesOfTheirOwn) {
  LuaSafeRef first(value(*state, "'kept'"), state.get());
  LuaSafeRef second = first;
  EXPECT_EQ(read(second), "kept");
  first.reset();
  EXPECT_EQ(read(first), "none");
  EXPECT_EQ(read(second), "kept") << "resetting one copy leaves the other usable";
  LuaSafeRef moved = std::move(second);
  EXPECT_FALSE(second.holdsValue());  // NOLINT(bugprone-use-after-move): moved-from is empty
  EXPECT_EQ(read(moved), "kept");
  second = moved;
  // Assigning an empty reference releases what moved held; second was copied from it and must
  // still read kept.
  moved = LuaSafeRef();
  EXPECT_EQ(read(second), "kept");
}

// The AddressSanitizer run shows that nothing reads the closed or freed Lua state here.
TEST_F(LuaSafeRefTest, AfterTheStateIsClosedOrDestroyedNothingTouchesIt) {
  // Held by pointer so that its destructor can be run between closing the state and destroying it.
  auto kept = std::make_unique<LuaSafeRef>(value(*state, "function() return 1 end"), state.get());
  // Copied while the state is open, so it really holds a value when the state is destroyed later.
  LuaSafeRef copyAfterDestruction = *kept;
  ASSERT_NE(read(*kept), "none");
  state->close();
  EXPECT_EQ(read(*kept), "none") << "closed";
  EXPECT_FALSE(LuaSafeRef(*kept).holdsValue()) << "a copy of a reference to a closed state is empty";
  kept.reset();
  state.reset();
  EXPECT_EQ(read(copyAfterDestruction), "none") << "destroyed";
  copyAfterDestruction.reset();
  EXPECT_FALSE(copyAfterDestruction.holdsValue());
}

using LuaSafeRefDeathTest = LuaSafeRefTest;

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary suites.
TEST_F(LuaSafeRefDeathTest, AReferenceOfAnotherStateEndsTheProcess) {
  std::unique_ptr<ScriptState> other = bindState();
  ScriptRef foreign = value(*other, "{}");
  // The block runs in a child process, and its standard error must match mainThread. Assertions
  // are therefore sent to stderr inside the block.
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        LuaSafeRef ref(foreign, state.get());
      },
      "mainThread");
  foreign = ScriptRef();
}

}  // namespace
}  // namespace fyrne::script::test
