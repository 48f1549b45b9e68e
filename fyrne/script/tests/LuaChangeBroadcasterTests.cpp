#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fyrne/script/LuaChangeBroadcaster.h"
#include "fyrne/script/LuaClassBinder.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using Lines = std::vector<std::string>;

// A wrapped class that only broadcasts.
class Beacon : public LuaChangeBroadcaster {};

// `calls` collects what the listeners record; `beacon` wraps the native object the tests notify.
class LuaChangeBroadcasterTest : public ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    LuaClassBinder<Beacon> binder(L, "Beacon", "BeaconImpl");
    addChangeListenerMethods(binder).recordWrappedName("Beacon").endClass();
    ScriptRef wrapper = wrapInstance(L, m_beacon);
    wrapper.push(L);
    lua_setglobal(L, "beacon");
    ASSERT_EQ(eval("calls = {} function record(name) return function() calls[#calls + 1] = name end end"), "nil");
  }

  void TearDown() override {
    m_beacon.reset();
    ValueTest::TearDown();
  }

  // Notifies, then gives the recorded calls joined by blanks and empties them.
  std::string notify() {
    m_beacon->notify();
    return eval("local text = table.concat(calls, ' ') calls = {} return text");
  }

  std::shared_ptr<Beacon> m_beacon = std::make_shared<Beacon>();
};

TEST_F(LuaChangeBroadcasterTest, ListenersMustBeCallable) {
  expectChunks({
      raises("beacon:addChangeListener(5)", "Change listener must be callable"),
      raises("beacon:addChangeListener('f')", "Change listener must be callable"),
      raises("beacon:addChangeListener({})", "Change listener must be callable"),
      raises("beacon:addChangeListener(setmetatable({}, {__call = 1}))", "Change listener must be callable"),
      raises("beacon:addChangeListener()", "Change listener must be callable"),
  });
  EXPECT_EQ(notify(), "");
  // A table with __call is called with itself and nothing else.
  ASSERT_EQ(eval("local t t = setmetatable({}, {__call = function(self, ...) "
                 "calls[#calls + 1] = tostring(rawequal(self, t)) .. select('#', ...) end}) "
                 "beacon:addChangeListener(t)"),
            "nil");
  EXPECT_EQ(notify(), "true0");
}

TEST_F(LuaChangeBroadcasterTest, EntriesAreCalledInOrderAndRemovedTogether) {
  ASSERT_EQ(eval("a, b = record('a'), record('b') beacon:addChangeListener(a) beacon:addChangeListener(b) "
                 "beacon:addChangeListener(a)"),
            "nil");
  EXPECT_EQ(notify(), "a b a");
  ASSERT_EQ(eval("beacon:removeChangeListener(a)"), "nil");
  EXPECT_EQ(notify(), "b");
  // Removing what is not there does nothing.
  EXPECT_EQ(eval("beacon:removeChangeListener(a) beacon:removeChangeListener(print)"), "nil");
  EXPECT_EQ(notify(), "b");
}

TEST_F(LuaChangeBroadcasterTest, FailingListenersAreLoggedAndTheWalkGoesOn) {
  ASSERT_EQ(eval("beacon:addChangeListener(function() calls[#calls + 1] = 'x' return true end) "
                 "beacon:addChangeListener(function() calls[#calls + 1] = 'y' error('broken') end) "
                 "beacon:addChangeListener(record('z'))"),
            "nil");
  capture().clear();
  EXPECT_EQ(notify(), "x y z");
  EXPECT_EQ(logLines("script"), (Lines{"error|LuaChangeBroadcaster callback has failed: The lua table has different "
                                       "size than expected",
                                       "error|LuaChangeBroadcaster callback has failed: The lua function invocation "
                                       "raised an error"}));
}

TEST_F(LuaChangeBroadcasterTest, ChangesDuringANotifyTakeEffectAsTheWalkMeetsThem) {
  // The first listener removes the second and adds a new one; the new one runs from the next
  // notify on. Adding to the table that the walk goes over must not break it.
  ASSERT_EQ(eval("second, late = record('second'), record('late') "
                 "beacon:addChangeListener(function() calls[#calls + 1] = 'first' "
                 "  beacon:removeChangeListener(second) "
                 "  for i = 1, 40 do beacon:addChangeListener(late) end end) "
                 "beacon:addChangeListener(second)"),
            "nil");
  capture().clear();
  EXPECT_EQ(notify(), "first");
  EXPECT_EQ(logLines("script"), Lines{});
  ASSERT_EQ(eval("beacon:removeChangeListener(late)"), "nil");
  EXPECT_EQ(notify(), "first");
}

TEST_F(LuaChangeBroadcasterTest, ListenersDieWithTheWrapper) {
  EXPECT_EQ(notify(), "");
  ASSERT_EQ(eval("beacon:addChangeListener(record('kept')) beacon = nil"), "nil");
  EXPECT_EQ(notify(), "kept");
  lua_gc(L, LUA_GCCOLLECT);
  EXPECT_EQ(notify(), "");
}

}  // namespace
}  // namespace fyrne::script::test
