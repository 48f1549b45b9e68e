/*
 * Exercises the Lua bindings of storages and entity handles by running chunks and comparing their
 * returned text or error messages. C++ helpers create entities in the main storage or in a scratch
 * storage and publish ids, handles and storages as Lua globals for the chunks to use. Storage
 * methods tend to raise on a missing entity or component where handle reads answer nil, false or
 * 0. The last test covers handles whose storage was committed or destroyed while Lua still held
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "fyrne/EntityHandle.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/Storage.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/DummyStorageSignalProvider.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/LuaStorage.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using ScratchStorage = fyrne::detail::BasicStorage<fyrne::detail::DummyStorageSignalProvider, DummyCriticalSection>;

// Creates an entity with a Sample of the given number in the action's storage and hands its
// handle to the state's global `staged`.
struct Stage {
  // Where the handle is published; the action does not own this state, which must stay open until
  // it has run.
  lua_State* state = nullptr;
  int number = 0;
  void operator()(ActionContext& context) const {
    // The action's own storage, so the entity is not created through mainStorage().
    Storage& storage = *context.storage();
    const EntityId entity = storage.create();
    Sample sample;
    sample.number = number;
    (void)storage.assign(entity, ComponentData<>(Any(sample)));
    // The handle records the address of the action's storage and stays in a Lua global after the
    // action has returned.
    ASSERT_EQ(pushObject(state, EntityHandle(entity, &storage)), LuaErrorCode::kOk);
    lua_setglobal(state, "staged");
  }
};

class LuaStorageTest : public ValueTest {
protected:
  // Stage has to be registered as an action in the type database before a test passes it to the
  // runner.
  void bindModules() override {
    ValueTest::bindModules();
    TypeDb::instance().registerAction<Stage>("Stage");
  }

  Storage& mainStorage() { return *host().system().context().storage; }

  // A main-storage entity with a Sample whose number is `number`.
  EntityId sampleEntity(int number) {
    const EntityId entity = mainStorage().create();
    Sample sample;
    sample.number = number;
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so cannot
    // appear in a function that returns an id.
    EXPECT_TRUE(mainStorage().assign(entity, ComponentData<>(Any(sample))).hasValue());
    return entity;
  }

  // Takes the object by value and moves it into Lua. An EntityId argument goes to the overload
  // below instead, since a non-template function wins over an equally good template.
  template <typename T>
  void setGlobal(const char* name, T object) {
    ASSERT_EQ(pushObject(L, std::move(object)), LuaErrorCode::kOk);
    lua_setglobal(L, name);
  }
  void setGlobal(const char* name, EntityId entity) {
    // The id is pushed as a plain number, so chunks can compare it with the ids that storage
    // methods return.
    pushUnsigned(L, static_cast<unsigned long long>(entity));
    lua_setglobal(L, name);
  }
};

// Covers the storage methods one group at a time. 4000000000 serves as an id that fits in 32 bits
// but names no entity, so it reaches the lookup and gives nil, 0, false or Entity not found.
// 4294967296, which is 2 to the power of 32, already fails while the argument is decoded, as do -1
// and 1.5.
TEST_F(LuaStorageTest, StorageMembers) {
  EntityIdCounter counter{1};  // ids start at 1: 0 is the root
  // Nothing is ever created in it, so the global empty has size 0 and handles that point to it
  // name no existing entity.
  ScratchStorage scratch(&counter);
  setGlobal("empty", LuaStorage{&scratch});
  // A handle of another storage naming an entity of the main storage.
  const EntityId shared = sampleEntity(5);
  setGlobal("shared", shared);
  // The same id as shared but with the scratch storage. foreign.exists is false, yet
  // s:get(foreign, ...) reads 5, because a storage method takes just the id from a handle and
  // looks it up in itself.
  setGlobal("foreign", EntityHandle(shared, &scratch));
  // getCopy on this handle yields a data instance that assign accepts, unlike the component object
  // returned by s:get, which is refused as an unknown type.
  setGlobal("copyFrom", EntityHandle(shared, &mainStorage()));
  // The chunks below use s for the main storage, so this has to run first.
  ASSERT_EQ(eval("s = fyrne.storage"), "nil");

  // getTypes is expected in ascending order of type id, whatever the order of assignment. The
  // chunk assigns Inner first; if Sample has the smaller id, it still comes back as t[1] and the
  // text is 2 true false true.
  const bool sampleFirst = typeInfo<Sample>().id < typeInfo<Inner>().id;
  // Views are snapshots: one taken before a destroy still lists the entity that contains no longer
  // finds. Destroying p with a child and a grandchild returns 3. Of three children with Sample,
  // two also have Inner: removeFromChildren with both types handles those 2, and the following
  // call for Sample finds 1 left, hence 21. update with a data instance adds a missing component.
  // For Sealed, getOrAssign checks the entity before the type, while assure returns an existing
  // entity that has no components.
  expectChunks({
      // Views: snapshots iterated with pairs and counted with #.
      {"local v = empty:view() local n = 0 for _ in pairs(v) do n = n + 1 end return #v .. ' ' .. n", "0 0"},
      {"local a = s:create() s:setParent(s:create(), a) local v = s:view() local one, two = {}, {} "
       "for id in pairs(v) do one[#one + 1] = id end for id in pairs(v) do two[#two + 1] = id end "
       "return tostring(#one == #v and #v == s:size() and table.concat(one, ',') == table.concat(two, ','))",
       "true"},
      {"local e = s:create() local v = s:view(0) s:destroy(e) local seen = false "
       "for id in pairs(v) do seen = seen or id == e end return tostring(seen) .. ' ' .. tostring(s:contains(e))",
       "true false"},
      {"local p = s:create() local c = s:create() s:setParent(c, p) s:assign(c, Test.Model.Sample) "
       "return #s:view(p) .. #s:view(p, Test.Model.Sample) .. #s:view(p, Test.Model.Inner) .. s:count(p, Test.Model.Sample)",
       "1101"},
      // Finding, destroying and parents.
      {"local p = s:create() return tostring(s:find(p, Test.Model.Sample)) .. ' ' .. "
       "tostring(s:find(4000000000, Test.Model.Sample))",
       "nil nil"},
      {"local p = s:create() local c = s:create() s:setParent(c, p) s:assign(c, Test.Model.Inner) "
       "return s:find(p, Test.Model.Inner) == c",
       "true"},
      {"local before = s:size() return s:destroyChildren(0) .. ' ' .. tostring(s:size() == before)", "0 true"},
      {"return s:destroy(4000000000)", "0"},
      {"local p = s:create() local c = s:create() s:setParent(c, p) s:setParent(s:create(), c) "
       "return s:destroy(p) .. ' ' .. s:getParent(p) .. ' ' .. s:getParent(s:create())",
       "3 0 0"},
      raises("local e = s:create() s:setParent(e, e)", "Can not parent entity to itself"),
      raises("s:setParent(4000000000, 0)", "Entity or parent not found"),
      // Entity arguments: integral numbers in 32 bits, or handles.
      raises("return s:contains(1.5)", "Error decoding argument #2: The native integer can't fit inside a lua integer"),
      raises("return s:contains(-1)", "Error decoding argument #2: The native integer can't fit inside a lua integer"),
      raises("return s:contains(4294967296)",
             "Error decoding argument #2: The native integer can't fit inside a lua integer"),
      raises("return s:contains('1')", "Error decoding argument #2: The lua object can't be cast to desired type"),
      {"return tostring(s:contains(shared + 0.0)) .. tostring(foreign.exists) .. s:get(foreign, Test.Model.Sample).number",
       "truefalse5"},
      // Type sets.
      {"local e = s:create() return tostring(s:hasAll(e, nil)) .. tostring(s:hasAny(e, nil)) .. "
       "tostring(s:hasOnly(e, nil)) .. tostring(s:hasOnly(4000000000, nil))",
       "falsefalsetruefalse"},
      {"local e = s:create() s:assign(e, Test.Model.Sample) s:assign(e, Test.Model.Inner) "
       "return tostring(s:hasAll(e, {Test.Model.Sample, typeInfo(Test.Model.Inner)})) .. "
       "tostring(s:hasAny(e, {x = Test.Model.Blank, y = Test.Model.Inner})) .. "
       "tostring(s:hasOnly(e, Test.Model.Sample)) .. tostring(s:has(e, Test.Model.Inner))",
       "truetruefalsetrue"},
      raises("return s:hasAll(1, {Test.Model.Sample, 5})",
             "Error decoding argument #3: The lua object can't be cast to desired type"),
      // Assigning: numbers, meta types, component objects and data instances.
      raises("s:assign(4000000000, 5)", "Entity not found"),
      raises("s:assign(s:create(), 5)", "Unknown type"),
      {"local e = s:create() s:assign(e, Test.Model.Sample) return s:get(e, Test.Model.Sample).text", "default"},
      raises("s:assign(s:create(), s:get(shared, Test.Model.Sample))", "Unknown type"),
      {"local e = s:create() s:assign(e, copyFrom:getCopy(Test.Model.Sample)) return s:get(e, Test.Model.Sample).number",
       "5"},
      raises("local e = s:create() s:assign(e, Test.Model.Sample) s:assign(e, Test.Model.Sample)",
             "Component of same type already assigned"),
      {"local e = s:create() s:assign(e, Test.Model.Sample) local d = Test.Model.Sample() d.number = 9 "
       "s:assignOrUpdate(e, d) return s:get(e, Test.Model.Sample).number",
       "9"},
      {"local e = s:create() local d = Test.Model.Sample() d.inner.count = 4 s:update(e, d) "
       "return s:get(e, Test.Model.Sample).inner.count",
       "4"},
      raises("s:update(shared, Test.Actions.Double)", "Invalid component type"),
      {"local e = s:create() s:assign(e, Test.Model.Sample) return tostring(s:remove(e, Test.Model.Sample)) .. "
       "tostring(s:remove(e, Test.Model.Sample))",
       "truefalse"},
      {"local p = s:create() for i = 1, 3 do local c = s:create() s:setParent(c, p) s:assign(c, Test.Model.Sample) "
       "if i < 3 then s:assign(c, Test.Model.Inner) end end "
       "return s:removeFromChildren(p, Test.Model.Inner, Test.Model.Sample) .. s:removeFromChildren(p, Test.Model.Sample)",
       "21"},
      // Fields.
      {"local e = s:create() s:assign(e, Test.Model.Sample) s:set(e, Test.Model.Sample.maybe, 4) "
       "local a = s:get(e, Test.Model.Sample.maybe) s:set(e, Test.Model.Sample.maybe, nil) "
       "return a .. ' ' .. tostring(s:get(e, Test.Model.Sample.maybe))",
       "4 nil"},
      raises("s:set(shared, Test.Model.Sample.number, nil)", "got nil, conversion failed or not possible."),
      raises("s:set(shared, Test.Model.Sample.fixed, 3)", "Field can not be set"),
      {"return tostring(s:set(shared, Test.Model.Sample.text, 'new')) .. s:get(shared, Test.Model.Sample.text)",
       "truenew"},
      {"return tostring(s:getKey(shared, Test.Model.Sample) == shared) .. tostring(s:getKey(shared, Test.Model.Inner))",
       "truenil"},
      raises("s:get(4000000000, Test.Model.Sample)",
             "All 2 overloads of get returned an error:\nEntity not found\nSkipped overload #2 with unmatched argument types"),
      raises("s:get(s:create(), Test.Model.Inner.count)",
             "Skipped overload #1 with unmatched argument types\nComponent not found"),
      // Component types.
      {"return #s:getTypes(4000000000)", "0"},
      {"local e = s:create() s:assign(e, Test.Model.Inner) s:assign(e, Test.Model.Sample) local t = s:getTypes(e) "
       "return #t .. ' ' .. tostring(typeInfo(t[1]) == typeInfo(Test.Model.Sample)) .. ' ' .. "
       "tostring(typeInfo(t[2]) == typeInfo(Test.Model.Sample)) .. ' ' .. "
       "tostring(getmetatable(t[1]) == getmetatable(Test.Model.Sample))",
       sampleFirst ? "2 true false true" : "2 false true true"},
      // Singletons and defaults.
      {"local a = s:assure(Test.Model.Badge) return tostring(a == s:assure(Test.Model.Badge)) .. "
       "s:get(a, Test.Model.Badge).level",
       "true1"},
      {"local e = s:create() local c = s:getOrAssign(e, Test.Model.Badge) return c.level .. "
       "tostring(s:getOrAssign(e, Test.Model.Badge).level)",
       "11"},
      raises("s:getOrAssign(4000000000, Test.Model.Badge)", "Entity not found"),
      // A type without a construct operation is refused, not assigned.
      raises("s:getOrAssign(s:create(), Test.Model.Sealed)", "Unknown type"),
      raises("s:getOrAssign(4000000000, Test.Model.Sealed)", "Entity not found"),
      {"local a = s:assure(Test.Model.Sealed) return tostring(s:contains(a)) .. #s:getTypes(a)", "true0"},
      {"return tostring(s:empty()) .. tostring(empty:empty()) .. empty:size()", "falsetrue0"},
      {"local a = s:create() local b = s:create() s:setParent(b, a) "
       "return tostring(s:hasAncestor(b, a)) .. tostring(s:hasAncestor(a, b)) .. tostring(s:hasAncestor(b, 4000000000))",
       "truefalsefalse"},
  });
}

// Passing the type instead of an instance means touching the component: observers hear of an
// update although number stays 6. On an entity that lacks the component nothing is added, unlike
// an update with a data instance, so the type count stays 1.
TEST_F(LuaStorageTest, UpdatingWithAModelTypePublishesAnUpdateAndChangesNoField) {
  const EntityId entity = sampleEntity(6);
  setGlobal("e", entity);
  UpdateObserver observer;
  // The storage is set before connecting, and both come before the update, since the observer can
  // only record changes made after it was connected.
  observer.setStorage(&mainStorage());
  observer.connect(entity, typeInfo<Sample>().id, FieldId{0}, ObserverScope::kSelf);

  EXPECT_EQ(eval("fyrne.storage:update(e, Test.Model.Sample) return fyrne.storage:get(e, Test.Model.Sample).number"),
            "6");
  // updated() reads the published set, so the recorded change must be flushed before it is
  // checked.
  observer.flush();
  EXPECT_TRUE(observer.updated().contains(entity));
  // Without the component nothing happens.
  EXPECT_EQ(eval("fyrne.storage:update(e, Test.Model.Inner) return #fyrne.storage:getTypes(e)"), "1");
}

// A handle carries its entity and storage, so its methods take no entity argument. Reading a
// missing component or one of its fields gives nil here, where the storage's get raises for a
// field. Writes still raise on a failed conversion or a duplicate component.
TEST_F(LuaStorageTest, EntityHandleMembers) {
  const EntityId entity = sampleEntity(2);
  // The chunks share this one entity, which starts with a Sample whose number is 2.
  setGlobal("h", EntityHandle(entity, &mainStorage()));
  ASSERT_EQ(eval("s = fyrne.storage"), "nil");
  // Later chunks rely on earlier ones. Badge assigned in one makes two types, so level 3 and the
  // count give 32true, and the next chunk removes it. The child with Inner made near the start is
  // still there at the end: with the new Sample child, view counts 2, while the filtered view,
  // count and removal give 1 each, hence 2111. Reading parent creates a new handle each time, so
  // two of them differ and their entities must be compared. In 28true the original keeps 2 while
  // the copy holds 8.
  expectChunks({
      {"return h.entity .. ' ' .. tostring(h.exists) .. ' ' .. h.parent.entity .. ' ' .. tostring(h.parent.exists)",
       std::to_string(static_cast<unsigned int>(entity)) + " true 0 false"},
      {"local c = s:create() s:setParent(c, h.entity) s:assign(c, Test.Model.Inner) local found = h:find(Test.Model.Inner) "
       "return tostring(found.entity == c) .. tostring(found.parent.entity == h.entity) .. tostring(h:find(Test.Model.Blank))",
       "truetruenil"},
      {"return tostring(h:get(Test.Model.Blank)) .. "
       "tostring(h:get(Test.Model.Inner.count)) .. tostring(h:getCopy(Test.Model.Blank)) .. h:get(Test.Model.Sample.number)",
       "nilnilnil2"},
      {"local copy = h:getCopy(Test.Model.Sample) copy.number = 8 "
       "return h:get(Test.Model.Sample).number .. copy.number .. tostring(getmetatable(copy) == getmetatable(Test.Model.Sample()))",
       "28true"},
      {"local c = h.parent local d = h.parent return tostring(c == d) .. tostring(c.entity == d.entity)", "falsetrue"},
      raises("h.entity = 3", "'entity' is read-only"),
      raises("h.exists = true", "'exists' is read-only"),
      {"h:set(Test.Model.Sample.maybe, 3) local a = h:get(Test.Model.Sample.maybe) h:set(Test.Model.Sample.maybe, nil) "
       "return a .. tostring(h:get(Test.Model.Sample.maybe))",
       "3nil"},
      raises("h:set(Test.Model.Sample.number, 'many')", "conversion failed or not possible."),
      raises("h:assign(Test.Model.Sample)", "Component of same type already assigned"),
      {"h:assign(Test.Model.Badge) local d = Test.Model.Badge() d.level = 3 h:assignOrUpdate(d) "
       "return h:get(Test.Model.Badge).level .. #h:getTypes() .. tostring(h:has(Test.Model.Badge))",
       "32true"},
      {"return tostring(h:hasAll({Test.Model.Sample, Test.Model.Badge})) .. tostring(h:hasAny(Test.Model.Inner)) .. "
       "tostring(h:hasOnly({Test.Model.Sample})) .. tostring(h:hasAll(5)) .. tostring(h:remove(Test.Model.Badge))",
       "truefalsefalsefalsetrue"},
      {"return h:getOrAssign(Test.Model.Inner).count .. tostring(h:remove(Test.Model.Inner))", "0true"},
      raises("h:getOrAssign(Test.Model.Sealed)", "Unknown type"),
      {"local c = s:create() s:setParent(c, h.entity) s:assign(c, Test.Model.Sample) "
       "return #h:view() .. #h:view(Test.Model.Sample) .. h:count(Test.Model.Sample) .. h:removeFromChildren(Test.Model.Sample)",
       "2111"},
      // Handles and resources read into native values give their ids.
      {"return s:contains(h) and s:getParent(h)", "0"},
  });
}

TEST_F(LuaStorageTest, AHandleFollowsACommittedStagingStorageAndAnswersForAGoneOne) {
  // The action has finished when the chunks run. The handle it left behind must then reach the
  // entity in the main storage.
  host().runner().run(Stage{L, 11});
  // The second chunk writes 12 through the handle and reads it back through fyrne.storage by id,
  // which shows that the handle works on the main storage and not on a leftover copy.
  expectChunks({
      {"return tostring(staged.exists) .. staged:get(Test.Model.Sample).number", "true11"},
      {"staged:set(Test.Model.Sample.number, 12) return fyrne.storage:get(staged.entity, Test.Model.Sample.number)", "12"},
  });

  // Declared outside the block so that the id can still be compared after the storage is gone.
  EntityId lostEntity{0};
  {
    // The block limits the life of the scratch storage: at its end the storage is destroyed, and
    // the counter after it, while the global lost keeps its handle.
    EntityIdCounter counter{1};  // ids start at 1: 0 is the root
    ScratchStorage scratch(&counter);
    lostEntity = scratch.create();
    (void)scratch.assign(lostEntity, ComponentData<>(Any(Sample{})));
    setGlobal("lost", EntityHandle(lostEntity, &scratch));
    // Proves that the handle worked before the storage went away; 1 is the number of a default
    // Sample.
    ASSERT_EQ(eval("return lost:get(Test.Model.Sample).number"), "1");
  }
  // The id stays readable from the handle itself. Every other read gives its empty answer: false,
  // nil, or 0 for counts and the parent. hasOnly(nil) is false here, though it is true for an
  // existing entity without components, because there is no entity left to ask about. The four
  // calls that would store something raise Storage was destroyed instead of being ignored, whereas
  // remove and removeFromChildren merely report false and 0.
  expectChunks({
      {"return lost.entity", std::to_string(static_cast<unsigned int>(lostEntity))},
      {"return tostring(lost.exists) .. tostring(lost:get(Test.Model.Sample)) .. tostring(lost:getCopy(Test.Model.Sample)) "
       ".. #lost:view() .. #lost:view(Test.Model.Sample) .. tostring(lost:hasAll(5)) .. tostring(lost:hasOnly(nil)) .. "
       "tostring(lost:has(Test.Model.Sample)) .. tostring(lost:remove(Test.Model.Sample)) .. lost:count(Test.Model.Sample) "
       ".. lost:removeFromChildren(Test.Model.Sample) .. #lost:getTypes() .. tostring(lost:find(Test.Model.Sample)) .. "
       "lost.parent.entity .. tostring(lost:get(Test.Model.Sample.number))",
       "falsenilnil00falsefalsefalsefalse000nil0nil"},
      raises("lost:set(Test.Model.Sample.number, 2)", "Storage was destroyed"),
      raises("lost:assign(Test.Model.Inner)", "Storage was destroyed"),
      raises("lost:assignOrUpdate(Test.Model.Inner)", "Storage was destroyed"),
      raises("lost:getOrAssign(Test.Model.Inner)", "Storage was destroyed"),
  });
}

}  // namespace
}  // namespace fyrne::script::test
