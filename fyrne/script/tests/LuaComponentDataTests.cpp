/*
 * Drives component access from Lua: chunks read, write and convert components of an entity in the
 * host's main storage, and their results are compared as strings. The fixture adds its globals on
 * top of what ValueTest prepares, so the base setup has to run first. A component handed to a
 * script keeps a field value it has already read, while writes go through the storage with s:set.
 * The take functions carry a component or a handle back to a native value.
 */
#include <gtest/gtest.h>

#include <string>

#include "fyrne/Storage.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

// `e` is a main-storage entity with a Sample and a Badge; `take(value)` and `takeSample(value)`
// hand back what the conversions read from a value, untyped and as a Sample.
class LuaComponentDataTest : public ValueTest {
protected:
  void SetUp() override {
    ValueTest::SetUp();
    Storage& storage = *host().system().context().storage;
    const EntityId entity = storage.create();
    // Both components start from their C++ defaults, and the expected strings rely on that: a
    // Sample has number 1 and text "default", a Badge has level 1.
    ASSERT_TRUE(storage.assign(entity, ComponentData<>(Any(Sample{}))).hasValue());
    ASSERT_TRUE(storage.assign(entity, ComponentData<>(Any(Badge{}))).hasValue());
    pushUnsigned(L, static_cast<unsigned long long>(entity));
    lua_setglobal(L, "e");
    pushFunction(L, "take", [](lua_State* S) { return handBack(S, refToAny(S, 1, typeInfo<Any>())); });
    lua_setglobal(L, "take");
    // The last argument of refToAny picks the conversion: with the type info of Sample a Badge
    // component is refused, with that of Any a component or a handle is accepted.
    pushFunction(L, "takeSample", [](lua_State* S) { return handBack(S, refToAny(S, 1, typeInfo<Sample>())); });
    lua_setglobal(L, "takeSample");
    pushFunction(L, "takeEntity", [](lua_State* S) { return handBack(S, refToAny(S, 1, typeInfo<EntityId>())); });
    lua_setglobal(L, "takeEntity");
    ASSERT_EQ(eval("s = fyrne.storage"), "nil");
  }
};

// The result 114 joins three reads of number: 1 before the write, 1 again from the same component
// after s:set stored 4, and 4 from a component fetched afresh. A script that wants the new value
// has to call s:get again. Because c.type is the meta type, a component's own field of that name
// is read by passing the field to s:get, which gives gold.
TEST_F(LuaComponentDataTest, FieldsAreReadOnceAndTheTypeIsAPlainMetaType) {
  expectChunks({
      // `type` is the meta type, also for a component with a field of that name.
      {"local c = s:get(e, Test.Model.Badge) return tostring(c.type) .. ' ' .. c.level .. ' ' .. "
       "s:get(e, Test.Model.Badge.type)",
       "Badge 1 gold"},
      {"local c = s:get(e, Test.Model.Sample) local before = c.number s:set(e, Test.Model.Sample.number, 4) "
       "return before .. c.number .. s:get(e, Test.Model.Sample).number",
       "114"},
      {"local c = s:get(e, Test.Model.Sample) return tostring(c.opaque) .. tostring(c.opaque) .. tostring(c.maybe)",
       "nilnilnil"},
      raises("return s:get(e, Test.Model.Sample)[1]", "Invalid argument fieldName, expected string"),
      raises("return s:get(e, Test.Model.Sample).missing", "Field not found"),
      raises("return s:get(e, Test.Model.Sample).scratch", "Field not found"),
      raises("s:get(e, Test.Model.Sample).type = Test.Model.Inner", "'type' is read-only"),
      raises("s:get(e, Test.Model.Sample).x = 1", "no writable member 'x'"),
      {"local t = s:getOrAssign(e, Test.Model.Sample).type "
       "return tostring(t.new) .. tostring(typeInfo(t) == typeInfo(Test.Model.Sample)) .. tostring(t == Test.Model.Sample) "
       ".. tostring(t == s:get(e, Test.Model.Sample).type)",
       "niltruefalsetrue"},
      // A nested record read from a field is a copy.
      {"local c = s:get(e, Test.Model.Sample) c.inner.count = 7 return s:get(e, Test.Model.Sample).inner.count", "0"},
  });
}

TEST_F(LuaComponentDataTest, ConversionsReadComponentsAndHandles) {
  Storage& storage = *host().system().context().storage;
  // This second entity gets no components, so the checks on its handle depend on the id alone.
  const EntityId entity = storage.create();
  ASSERT_EQ(pushObject(L, EntityHandle(entity, &storage)), LuaErrorCode::kOk);
  // pushObject leaves the handle on the Lua stack; lua_setglobal pops it and gives it the name the
  // chunks use.
  lua_setglobal(L, "h");
  expectChunks({
      {"return take(s:get(e, Test.Model.Sample)).text", "default"},
      {"return takeSample(s:get(e, Test.Model.Sample)).number", "1"},
      raises("return takeSample(s:get(e, Test.Model.Badge))",
             "Type mismatch with ComponentData. Expected test.model.Sample"),
      {"return take(h) == h.entity and takeEntity(h) == h.entity", "true"},
  });
}

}  // namespace
}  // namespace fyrne::script::test
