/*
 * Exercises the entity storage through gtest: one typed suite runs the same cases on the main and
 * the unlocked storage, a death-test suite checks preconditions that end the process, and a last
 * group drives the main storage from several threads. Cases build small entity trees on the
 * fixture's storage, then compare results, error texts, child order and use counts with expected
 * values. Entity id 0 stands for the root level and type id 0 for a missing type filter
 * throughout. Component values are shared between the storage and its callers, so many checks
 * compare data addresses rather than contents.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/VisitParts.h"
#include "support/BlockedThread.h"
#include "support/StorageFixture.h"
#include "support/TimeScale.h"

namespace fyrne {
namespace {

using testing::Level;
using testing::MainStorage;
using testing::Marker;
using testing::Named;
using testing::Note;
using testing::Position;
using testing::reportAssertionsToStderr;
using testing::Unregistered;
using testing::Serial;
using testing::typeIdOf;
using testing::UnlockedStorage;

// Walks the iterator until current() is null, which marks the end, and copies the ids in view
// order. Callers can therefore check order as well as membership.
std::vector<EntityId> idsOf(const std::shared_ptr<detail::StorageViewAdapter<0>>& adapter) {
  std::vector<EntityId> ids;
  for (auto it = adapter->begin(); it->current() != nullptr; it->advance()) {
    ids.push_back(*it->current());
  }
  return ids;
}

// Leaving the type at 0 lists the children whatever components they have, even none. The result
// keeps child-set order, which several tests compare exactly.
std::vector<EntityId> childrenOf(const Storage& storage, EntityId parent, TypeId type = TypeId{0}) {
  return idsOf(storage.view(parent, type, detail::ViewFlavour<0>{}));
}

// ---- behaviour shared by the main and the unlocked storage ---------------------------------------

template <typename S>
class StorageTest : public testing::StorageKindTest<S> {};

using StorageKinds = ::testing::Types<MainStorage, UnlockedStorage>;
// gtest instantiates each TYPED_TEST of the suite once per type in the list, with TypeParam naming
// the storage. A case written here must therefore hold for both kinds.
TYPED_TEST_SUITE(StorageTest, StorageKinds);

// The counter moves past a given id that is higher but does not fall back for a lower one.
// Creating 1, forcing 100, creating, forcing 5 and creating again gives 1, 100, 101, 5 and 102,
// hence five entities.
TYPED_TEST(StorageTest, IdsComeFromTheSharedCounter) {
  Storage& storage = this->storage();
  EXPECT_EQ(storage.create(), EntityId{1});
  storage.createWithId(EntityId{100}, EntityId{0}, false);
  EXPECT_EQ(storage.create(), EntityId{101});
  storage.createWithId(EntityId{5}, EntityId{0}, false);  // below the counter: it stays
  EXPECT_EQ(storage.create(), EntityId{102});
  EXPECT_EQ(storage.size(), 5u);

  // Clearing drops the entities but leaves the counter alone, so the next id is 103 and ids from
  // before the clear are not handed out again.
  storage.clear();
  EXPECT_TRUE(storage.empty());
  EXPECT_EQ(storage.create(), EntityId{103});

  // A second storage over the same counter never hands out an id the first has used.
  TypeParam sibling(storage.getIdCounter());
  // The sibling continues at 104 because both storages advance the same counter object. The last
  // check pins that object to the one the fixture owns.
  EXPECT_EQ(sibling.create(), EntityId{104});
  EXPECT_EQ(storage.getIdCounter(), &this->m_counter);
}

// Id 0 works as a parent for queries although no entity has it: contains() denies it, while
// count() and views list the top-level entities below it. It is its own parent.
TYPED_TEST(StorageTest, TheRootIsNoEntity) {
  Storage& storage = this->storage();
  const EntityId a = storage.create();
  const EntityId b = storage.create();
  ASSERT_TRUE(storage.assign(b, ComponentData<>(Marker{})));
  EXPECT_FALSE(storage.contains(EntityId{0}));
  EXPECT_EQ(storage.getParent(EntityId{0}), EntityId{0});
  EXPECT_EQ(storage.getParent(a), EntityId{0});
  EXPECT_EQ(storage.count(EntityId{0}, TypeId{0}), 2u);
  EXPECT_EQ(storage.count(EntityId{0}, typeIdOf<Marker>()), 1u);
  EXPECT_EQ(storage.count(EntityId{0}, typeIdOf<Position>()), 0u);
  EXPECT_EQ(childrenOf(storage, EntityId{0}), (std::vector<EntityId>{a, b}));
  // The root is not reported as an ancestor even though getParent(a) returns it, so hasAncestor
  // cannot serve to ask whether an entity is at the top level.
  EXPECT_FALSE(storage.hasAncestor(a, EntityId{0}));
}

// The returned numbers count whole subtrees. The tree holds one parent, two children with one
// grandchild each, and an unrelated entity: six in all.
TYPED_TEST(StorageTest, DestroyRemovesWholeSubtrees) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  for (int i = 0; i < 2; ++i) {
    const EntityId child = this->named("child" + std::to_string(i), parent);
    // Both grandchildren carry the same name, which is accepted because a key has to be unique
    // only among the children of one parent.
    this->named("grandchild", child);
  }
  const EntityId other = storage.create();

  // The root and unknown ids are answered with 0 instead of an error. For the root this matters
  // most: taking it as a normal parent would empty the storage, which the size of 6 rules out.
  EXPECT_EQ(storage.destroy(EntityId{0}), 0u);
  EXPECT_EQ(storage.destroy(EntityId{999}), 0u);
  EXPECT_EQ(storage.destroyChildren(EntityId{0}), 0u);
  EXPECT_EQ(storage.destroyChildren(EntityId{999}), 0u);
  EXPECT_EQ(storage.size(), 6u);

  // destroyChildren keeps the entity itself; the keys of its former children are free again.
  EXPECT_EQ(storage.destroyChildren(parent), 4u);
  EXPECT_TRUE(storage.contains(parent));
  EXPECT_EQ(storage.count(parent, TypeId{0}), 0u);
  EXPECT_EQ(storage.size(), 2u);
  // Reusing the name works only if destroying the former child also released its entry in the
  // parent's key index.
  const EntityId again = this->named("child0", parent);
  EXPECT_TRUE(storage.has(again, typeIdOf<Named>()));

  // destroy() counts the entity itself, so the parent and its one new child give 2, whereas
  // destroyChildren() above counted just the 4 descendants.
  EXPECT_EQ(storage.destroy(parent), 2u);
  EXPECT_FALSE(storage.contains(again));
  EXPECT_EQ(storage.count(EntityId{0}, TypeId{0}), 1u);
  EXPECT_TRUE(storage.contains(other));
}

// A find without a key returns the first entry of the child set, so the position of a child is
// visible to callers.
TYPED_TEST(StorageTest, ChildSetsKeepInsertionOrderAndFillGapsWithTheLast) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId a = this->named("a", parent);
  const EntityId b = this->named("b", parent);
  const EntityId c = this->named("c", parent);
  EXPECT_EQ(*storage.find(parent, TypeId{0}), a);
  EXPECT_EQ(*storage.find(parent, typeIdOf<Named>()), a);

  // Removing a from a, b, c moves the last entry into the free slot and gives c, b, not b, c. The
  // set of all children and the set per type have to apply the same rule, as both lists below
  // show.
  storage.destroy(a);
  EXPECT_EQ(*storage.find(parent, TypeId{0}), c);
  EXPECT_EQ(childrenOf(storage, parent), (std::vector<EntityId>{c, b}));
  EXPECT_EQ(childrenOf(storage, parent, typeIdOf<Named>()), (std::vector<EntityId>{c, b}));
}

// Moving an entity has to update its parent link, the child sets of both parents, overall and per
// type, and the key index of both parents. The checks cover these one by one.
TYPED_TEST(StorageTest, SetParentMovesEntitiesAndTheirKeys) {
  Storage& storage = this->storage();
  const EntityId left = storage.create();
  const EntityId right = storage.create();
  const EntityId child = this->named("same", left);
  const EntityId grandchild = this->named("deep", child);

  EXPECT_TRUE(storage.hasAncestor(grandchild, left));
  // An entity is not its own ancestor; the walk begins at its parent.
  EXPECT_FALSE(storage.hasAncestor(grandchild, grandchild));
  EXPECT_TRUE(storage.setParent(child, left));  // the current parent: nothing to do

  ASSERT_TRUE(storage.setParent(child, right));
  EXPECT_EQ(storage.getParent(child), right);
  EXPECT_EQ(storage.count(left, TypeId{0}), 0u);
  EXPECT_EQ(storage.count(right, typeIdOf<Named>()), 1u);
  EXPECT_EQ(*storage.find(right, typeIdOf<Named>(), Any(std::string("same"))), child);
  EXPECT_FALSE(storage.find(left, typeIdOf<Named>(), Any(std::string("same"))));
  // The grandchild was not moved itself. It gains the new ancestor because ancestry is followed
  // through the parent links.
  EXPECT_TRUE(storage.hasAncestor(grandchild, right));

  // The key left with the entity: the old parent takes it again.
  const EntityId newcomer = storage.create();
  ASSERT_TRUE(storage.setParent(newcomer, left));
  EXPECT_TRUE(storage.assign(newcomer, ComponentData<>(Named{"same", 0})));

  // The root level is an ordinary target for a move and keeps a key index of its own, so the child
  // can be found there by name.
  ASSERT_TRUE(storage.setParent(child, EntityId{0}));
  EXPECT_EQ(storage.getParent(child), EntityId{0});
  EXPECT_EQ(*storage.find(EntityId{0}, typeIdOf<Named>(), Any(std::string("same"))), child);
}

// Moving onto a parent that already has a child with the same key is refused, and nothing
// moves; it used to end the process.
TYPED_TEST(StorageTest, SetParentRefusesAKeyCollisionAndMovesNothing) {
  Storage& storage = this->storage();
  const EntityId left = storage.create();
  const EntityId right = storage.create();
  const EntityId mover = this->named("twin", left);
  // The second key, 7, is free under the target parent while the name is not. An implementation
  // that moved keys one by one before noticing the collision would leave Serial 7 behind on the
  // right, which the checks below would reveal.
  ASSERT_TRUE(storage.assign(mover, ComponentData<>(Serial{7})));
  const EntityId resident = this->named("twin", right);

  Result<Nothing> moved = storage.setParent(mover, right);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "Index key collision");
  // The parent link, both child lists and both key indexes are compared in turn, since a half-done
  // move could leave them disagreeing with each other.
  EXPECT_EQ(storage.getParent(mover), left);
  EXPECT_EQ(childrenOf(storage, left), std::vector<EntityId>{mover});
  EXPECT_EQ(childrenOf(storage, right), std::vector<EntityId>{resident});
  EXPECT_EQ(*storage.find(left, typeIdOf<Named>(), Any(std::string("twin"))), mover);
  EXPECT_EQ(*storage.find(left, typeIdOf<Serial>(), Any(7LL)), mover);
  EXPECT_EQ(*storage.find(right, typeIdOf<Named>(), Any(std::string("twin"))), resident);
  EXPECT_FALSE(storage.find(right, typeIdOf<Serial>(), Any(7LL)));

  // Once the name differs, the move goes through with both keys.
  ASSERT_TRUE(storage.setField(mover, typeInfo<Named>().getField("name"), Any(std::string("single"))));
  ASSERT_TRUE(storage.setParent(mover, right));
  EXPECT_EQ(*storage.find(right, typeIdOf<Serial>(), Any(7LL)), mover);
}

// Each row runs one failing call on the same storage and compares its text. The tree is parent
// over entity (taken), sibling (free) and bare (no components), with child below entity. Rows rely
// on the earlier ones having changed nothing, which the closing checks confirm.
TYPED_TEST(StorageTest, EveryErrorHasItsText) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId entity = this->named("taken", parent);
  const EntityId sibling = this->named("free", parent);
  const EntityId bare = storage.create();
  ASSERT_TRUE(storage.setParent(bare, parent));
  const EntityId child = storage.create();
  ASSERT_TRUE(storage.setParent(child, entity));
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Level{2})));
  // Below this id the counter has handed out just a few, so 999 belongs to no entity.
  const EntityId missing{999};
  const FieldInfo& nameField = typeInfo<Named>().getField("name");
  const FieldInfo& levelValue = typeInfo<Level>().getField("value");
  const FieldInfo& levelCap = typeInfo<Level>().getField("cap");
  const FieldInfo& positionX = typeInfo<Position>().getField("x");
  // The copy still names an existing field but has no function table, so the storage must answer
  // with an error before it tries to call a getter.
  FieldInfo unreadable = positionX;
  unreadable.functions = nullptr;
  // A field lookup that failed would be false here. Without this check, rows that expect some
  // other error could fail for a misleading reason.
  ASSERT_TRUE(nameField && levelValue && levelCap && positionX);

  // The call is kept as a function and not as a result, so it runs inside the loop below, under
  // its own trace. The lambdas capture the locals by reference and must not outlive this test
  // body.
  struct Case {
    const char* operation;
    std::function<Error()> run;
    const char* message;
  };
  // The operations return Result objects of different types. The generic parameter accepts any of
  // them and reduces them to an Error, so one table can hold all the calls.
  auto failure = [](auto result) { return result.checkedError(); };
  // Where two errors could apply, a row fixes which one wins: a missing entity moved onto itself
  // reports that it was not found, not that it is its own parent. Note also that setField refuses
  // 1LL for a field that takes an int, whereas find converts its keys.
  const std::vector<Case> cases = {
      {"get of a missing entity", [&] { return failure(storage.get(missing, typeIdOf<Named>())); }, "Entity not found"},
      {"get of a missing component", [&] { return failure(storage.get(entity, typeIdOf<Position>())); },
       "Component not found"},
      {"find by type without match", [&] { return failure(storage.find(parent, typeIdOf<Position>())); },
       "Component not found"},
      {"find by key without match",
       [&] { return failure(storage.find(parent, typeIdOf<Named>(), Any(std::string("nobody")))); },
       "Component not found"},
      {"assign of an unregistered type", [&] { return failure(storage.assign(entity, ComponentData<>(Unregistered{}))); },
       "Unknown type"},
      {"assign to a missing entity", [&] { return failure(storage.assign(missing, ComponentData<>(Position{}))); },
       "Entity not found"},
      {"assign of a second Named", [&] { return failure(storage.assign(entity, ComponentData<>(Named{"x", 0}))); },
       "Component of same type already assigned"},
      {"assign of a sibling's key", [&] { return failure(storage.assign(bare, ComponentData<>(Named{"free", 0}))); },
       "Index key collision"},
      {"assignOrUpdate onto a sibling's key",
       [&] { return failure(storage.assignOrUpdate(sibling, ComponentData<>(Named{"taken", 0}))); },
       "Index key collision"},
      {"assignOrUpdate of an unregistered type",
       [&] { return failure(storage.assignOrUpdate(entity, ComponentData<>(Unregistered{}))); }, "Unknown type"},
      {"getOrAssign of an unknown type id", [&] { return failure(storage.getOrAssign(entity, TypeId{12345})); },
       "Unknown type"},
      {"getOrAssign on a missing entity", [&] { return failure(storage.getOrAssign(missing, typeIdOf<Position>())); },
       "Entity not found"},
      {"setParent of a missing entity", [&] { return failure(storage.setParent(missing, parent)); },
       "Entity or parent not found"},
      {"setParent to a missing parent", [&] { return failure(storage.setParent(entity, missing)); },
       "Entity or parent not found"},
      {"setParent of a missing entity to itself", [&] { return failure(storage.setParent(missing, missing)); },
       "Entity or parent not found"},
      {"setParent to itself", [&] { return failure(storage.setParent(entity, entity)); },
       "Can not parent entity to itself"},
      {"setParent below a descendant", [&] { return failure(storage.setParent(parent, child)); },
       "Reparenting would cause cycle"},
      {"getField of the invalid field", [&] { return failure(storage.getField(entity, FieldInfo::invalid())); },
       "Field not found"},
      {"getField without getter", [&] { return failure(storage.getField(entity, unreadable)); },
       "Field can not be read"},
      {"getField of a missing component", [&] { return failure(storage.getField(entity, positionX)); },
       "Component not found"},
      {"getField of a missing entity", [&] { return failure(storage.getField(missing, nameField)); },
       "Entity not found"},
      {"getKey of a missing entity", [&] { return failure(storage.getKey(missing, typeIdOf<Named>())); },
       "Entity not found"},
      {"getKey of a missing component", [&] { return failure(storage.getKey(entity, typeIdOf<Position>())); },
       "Component not found"},
      {"setField of the invalid field", [&] { return failure(storage.setField(entity, FieldInfo::invalid(), Any(1))); },
       "Invalid Field"},
      {"setField of a read-only field", [&] { return failure(storage.setField(entity, levelCap, Any(1))); },
       "Field can not be set"},
      {"setField on a missing entity", [&] { return failure(storage.setField(missing, levelValue, Any(1))); },
       "Entity not found"},
      {"setField on a missing component", [&] { return failure(storage.setField(entity, positionX, Any(1))); },
       "Component not found"},
      {"setField to a sibling's key",
       [&] { return failure(storage.setField(sibling, nameField, Any(std::string("taken")))); },
       "Index key collision"},
      {"setField with a value of another type", [&] { return failure(storage.setField(entity, levelValue, Any(1LL))); },
       "Field type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    EXPECT_EQ(c.run().message(), c.message);
  }

  // Nothing of the above changed what the storage holds.
  EXPECT_EQ(storage.getParent(parent), EntityId{0});
  EXPECT_EQ(storage.getParent(entity), parent);
  EXPECT_EQ(storage.get(entity, typeIdOf<Named>())->data()->tryGet<Named>()->name, "taken");
  EXPECT_EQ(storage.get(sibling, typeIdOf<Named>())->data()->tryGet<Named>()->name, "free");
  EXPECT_EQ(storage.get(entity, typeIdOf<Level>())->data()->tryGet<Level>()->value, 2);
  // Two types remain, Named and Level. A failed getOrAssign or assign that had already inserted
  // something would raise this number.
  EXPECT_EQ(storage.getTypes(entity).size(), 2u);
  EXPECT_FALSE(storage.has(bare, typeIdOf<Named>()));
}

// The key's scope is the parent together with the component type, so the same name may appear
// under left and right but not twice under left.
TYPED_TEST(StorageTest, IndexKeysAreUniquePerParentAndType) {
  Storage& storage = this->storage();
  const EntityId left = storage.create();
  const EntityId right = storage.create();
  const EntityId a = this->named("a", left);
  const EntityId elsewhere = this->named("a", right);  // the same key under another parent
  EXPECT_NE(a, elsewhere);

  const EntityId b = storage.create();
  ASSERT_TRUE(storage.setParent(b, left));
  EXPECT_EQ(storage.assign(b, ComponentData<>(Named{"a", 1})).error().message(), "Index key collision");
  // A refused assign must not leave the component on the entity without a key entry.
  EXPECT_FALSE(storage.has(b, typeIdOf<Named>()));
  ASSERT_TRUE(storage.assign(b, ComponentData<>(Named{"b", 1})));

  // assignOrUpdate replaces the value and moves the key; the result shares the new value.
  ComponentData<> renamed(Named{"c", 1});
  Result<ComponentData<>> stored = storage.assignOrUpdate(b, renamed);
  ASSERT_TRUE(stored);
  // Equal addresses show that the storage took over the caller's shared value and returned it,
  // with no copy made on the way.
  EXPECT_EQ(stored->data(), renamed.data());
  EXPECT_EQ(*storage.find(left, typeIdOf<Named>(), Any(std::string("c"))), b);
  EXPECT_FALSE(storage.find(left, typeIdOf<Named>(), Any(std::string("b"))));
  // A collision leaves the stored component as it was.
  EXPECT_FALSE(storage.assignOrUpdate(b, ComponentData<>(Named{"a", 5})));
  // The address is still that of the renamed value, so the refused update has neither replaced nor
  // copied the stored component.
  EXPECT_EQ(storage.get(b, typeIdOf<Named>())->data(), renamed.data());

  // getKey: the index field's value, or the entity id for a type without index field.
  ASSERT_TRUE(storage.assign(b, ComponentData<>(Position{})));
  EXPECT_EQ(*storage.getKey(b, typeIdOf<Named>()), Any(std::string("c")));
  EXPECT_EQ(*storage.getKey(b, typeIdOf<Position>()), Any(b));
}

// Lookup accepts a key of another type as long as it converts to that of the index field. Serial
// is indexed by a 64-bit integer, so the int 42, the unsigned 42 and the text 42 all reach the
// same entity.
TYPED_TEST(StorageTest, FindConvertsKeysToTheIndexFieldsType) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Serial{42})));
  const TypeId serial = typeIdOf<Serial>();

  struct Case {
    const char* key;
    Any value;
    bool found;
  };
  const std::vector<Case> cases = {
      {"Int64 itself", Any(42LL), true},   {"Int32", Any(42), true},
      {"UInt32", Any(42u), true},          {"text", Any(std::string("42")), true},
      {"another number", Any(41), false},  {"a value without conversion", Any(Position{}), false},
      {"the empty Any", Any{}, false},     {"an absent optional", Any(std::optional<long long>{}), false},
  };
  // A value that cannot be converted, or that holds nothing, gives the same error as a key nobody
  // has. Callers get no separate conversion error from find.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Result<EntityId> found = storage.find(EntityId{0}, serial, c.value);
    EXPECT_EQ(static_cast<bool>(found), c.found);
    if (found) {
      EXPECT_EQ(*found, entity);
    } else {
      EXPECT_EQ(found.error().message(), "Component not found");
    }
  }
}

TYPED_TEST(StorageTest, SetFieldOnTheIndexFieldMovesTheKey) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId entity = this->named("old", parent);
  const FieldInfo& name = typeInfo<Named>().getField("name");
  const TypeId named = typeIdOf<Named>();

  // This copy is the second owner next to the storage, hence the use count of 2 below. Had
  // setField written the equal name, it would have detached the stored value first and the count
  // would have dropped to 1.
  ComponentData<> before = *storage.get(entity, named);
  EXPECT_TRUE(storage.setField(entity, name, Any(std::string("old"))));  // the same key: nothing written
  EXPECT_EQ(storage.useCount(entity, named), 2u);                         // not even detached

  ASSERT_TRUE(storage.setField(entity, name, Any(std::string("new"))));
  // The index must follow the field: the new name finds the entity and the old name finds nobody.
  // Updating just one of the two would leave a stale or a missing key.
  EXPECT_EQ(*storage.find(parent, named, Any(std::string("new"))), entity);
  EXPECT_EQ(storage.find(parent, named, Any(std::string("old"))).error().message(), "Component not found");
  EXPECT_EQ(before.data()->tryGet<Named>()->name, "old");  // the copy held before kept its value

  // A refused value keeps the field and its key.
  EXPECT_FALSE(storage.setField(entity, name, Any(5)));
  // The int is refused for a text field. The index and the component are both checked, because the
  // key must not be released before the new value has been accepted.
  EXPECT_EQ(*storage.find(parent, named, Any(std::string("new"))), entity);
  EXPECT_EQ(storage.get(entity, named)->data()->tryGet<Named>()->name, "new");
}

// The use count tells whether a write has to copy: 1 means the storage is the sole owner, 2 that a
// reader also holds the value. A missing component or entity counts as 0.
TYPED_TEST(StorageTest, ReadsShareTheStoredValueAndWritesCopyFirst) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  const TypeId position = typeIdOf<Position>();
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Position{1, 2})));
  EXPECT_EQ(storage.useCount(entity, position), 1u);
  EXPECT_EQ(storage.useCount(entity, typeIdOf<Named>()), 0u);
  EXPECT_EQ(storage.useCount(EntityId{999}, position), 0u);

  // An optional is used so that the test can give up its share later with reset().
  std::optional<ComponentData<>> held = *storage.get(entity, position);
  EXPECT_EQ(storage.useCount(entity, position), 2u);
  EXPECT_EQ(storage.getComponentRef(entity, position).data(), held->data());

  // The value is shared at this point, so the write goes to a fresh copy. The held one keeps x =
  // 1, the storage has x = 10, and the count is back to 1 because the two no longer share.
  ASSERT_TRUE(storage.setField(entity, typeInfo<Position>().getField("x"), Any(10)));
  EXPECT_EQ(held->data()->tryGet<Position>()->x, 1);
  EXPECT_EQ(storage.get(entity, position)->data()->tryGet<Position>()->x, 10);
  EXPECT_EQ(storage.useCount(entity, position), 1u);

  held = *storage.get(entity, position);
  // Detaching splits the sharing without changing any field, so the stored data gets a new address
  // while the reader keeps the old one.
  storage.detachComponent(entity, position);
  EXPECT_EQ(storage.useCount(entity, position), 1u);
  EXPECT_NE(storage.get(entity, position)->data(), held->data());
  held.reset();
  const Any* before = storage.getComponentRef(entity, position).data();
  storage.detachComponent(entity, position);  // not shared: nothing to do
  EXPECT_EQ(storage.getComponentRef(entity, position).data(), before);

  Result<Any> x = storage.getField(entity, typeInfo<Position>().getField("x"));
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, Any(10));
}

// setField runs no field constraint, not even the field's own: a constrained field holds what it
// was given until its component is next built or changed.
TYPED_TEST(StorageTest, SetFieldStoresTheValueAsGiven) {
  // Both reads, by field and by component, must return the raw number, even outside the range the
  // type normally enforces.
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.assign(entity, ComponentData<Level>(Level{2})));
  const FieldInfo& value = typeInfo<Level>().getField("value");
  struct Case {
    const char* trace;
    Any given;
    // Differs from the given value in form for the optional alone: an engaged optional of 7 is
    // unwrapped and stored as the plain int 7.
    int stored;
  };
  const Case cases[] = {
      {"within the range", Any(3), 3},
      {"above the range", Any(9), 9},
      {"below the range", Any(0), 0},
      {"an engaged optional above the range", Any(std::optional<int>(7)), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The table is const, so the call gets its own copy of the value.
    ASSERT_TRUE(storage.setField(entity, value, Any(c.given)));
    EXPECT_EQ(*storage.getField(entity, value), Any(c.stored));
    EXPECT_EQ(storage.get<Level>(entity)->value()->value, c.stored);
  }
  // The callback changes nothing, yet the 7 left by the last row becomes 4: patch applies the
  // constraint after the callback whether or not it wrote anything. Code that stores out-of-range
  // values with setField must expect them to shift on the next patch.
  ASSERT_TRUE(storage.patch<Level>(entity, [](Level&) {}));
  EXPECT_EQ(storage.get<Level>(entity)->value()->value, 4) << "a change runs the constraint";
}

// The assignment order is deliberately unrelated to the result: getTypes returns the types sorted
// by id.
TYPED_TEST(StorageTest, ComponentsStayInTypeIdOrder) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Position{})));
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Named{"n", 0})));
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Marker{})));
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Level{})));
  std::vector<TypeId> expected{typeIdOf<Position>(), typeIdOf<Named>(), typeIdOf<Marker>(), typeIdOf<Level>()};
  // Sorting the expectation keeps the test independent of which ids the types happen to have.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(storage.getTypes(entity), expected);

  EXPECT_TRUE(storage.remove(entity, typeIdOf<Named>()));
  // A second removal, like one on an unknown entity, returns false and is not an error.
  EXPECT_FALSE(storage.remove(entity, typeIdOf<Named>()));
  EXPECT_FALSE(storage.remove(EntityId{999}, typeIdOf<Named>()));
  expected.erase(std::find(expected.begin(), expected.end(), typeIdOf<Named>()));
  EXPECT_EQ(storage.getTypes(entity), expected);
  EXPECT_TRUE(storage.getTypes(EntityId{999}).empty());
}

// Pins the answers for empty sets, which differ from the usual logic of sets: hasAll with an empty
// set is false, and hasOnly with an empty set is true just for an existing entity without
// components.
TYPED_TEST(StorageTest, TypeSetTests) {
  Storage& storage = this->storage();
  const EntityId bare = storage.create();
  const EntityId both = storage.create();
  ASSERT_TRUE(storage.assign(both, ComponentData<>(Position{})));
  ASSERT_TRUE(storage.assign(both, ComponentData<>(Marker{})));
  const TypeSet none;
  const TypeSet pair{typeIdOf<Position>(), typeIdOf<Marker>()};
  const TypeSet position{typeIdOf<Position>()};
  const TypeSet withNamed{typeIdOf<Position>(), typeIdOf<Named>()};

  struct Case {
    const char* name;
    EntityId entity;
    // A reference, so the sets declared above have to outlive the table.
    const TypeSet& set;
    bool all, any, only;
  };
  // With Position and Marker on the entity, the set of Position and Named gives all = false as
  // Named is missing, any = true through Position, and only = false. A missing entity fails all
  // three, even with the empty set that a bare entity passes for hasOnly.
  const std::vector<Case> cases = {
      {"bare, empty set", bare, none, false, false, true},
      {"both, empty set", both, none, false, false, false},
      {"both, exactly its types", both, pair, true, true, true},
      {"both, a subset", both, position, true, true, false},
      {"both, one type it lacks", both, withNamed, false, true, false},
      {"missing entity", EntityId{999}, none, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(storage.hasAll(c.entity, c.set), c.all);
    EXPECT_EQ(storage.hasAny(c.entity, c.set), c.any);
    EXPECT_EQ(storage.hasOnly(c.entity, c.set), c.only);
  }
}

// There are two forms: one removes a type from the direct children, the other takes the required
// type first and the type to remove second. Both return how many children lost the component.
TYPED_TEST(StorageTest, RemoveFromChildren) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId withBoth = this->named("both", parent);
  ASSERT_TRUE(storage.assign(withBoth, ComponentData<>(Position{})));
  const EntityId onlyNamed = this->named("only", parent);
  const EntityId unrelated = this->named("root");
  const TypeId named = typeIdOf<Named>();
  const TypeId position = typeIdOf<Position>();

  // Only children that have the required type lose the other.
  EXPECT_EQ(storage.removeFromChildren(parent, position, named), 1u);
  EXPECT_FALSE(storage.has(withBoth, named));
  EXPECT_TRUE(storage.has(onlyNamed, named));
  // The removal must also take the child out of the parent's set for that type; otherwise this
  // find would still return the first child.
  EXPECT_EQ(*storage.find(parent, named), onlyNamed);
  EXPECT_EQ(storage.count(parent, named), 1u);
  // The freed key is available again.
  const EntityId reuse = storage.create();
  ASSERT_TRUE(storage.setParent(reuse, parent));
  EXPECT_TRUE(storage.assign(reuse, ComponentData<>(Named{"both", 0})));

  EXPECT_EQ(storage.removeFromChildren(EntityId{999}, named), 0u);
  EXPECT_EQ(storage.removeFromChildren(parent, typeIdOf<Marker>()), 0u);
  // The child with Position qualifies but has no Marker to lose, so the count stays 0. The number
  // reflects removals, not matches.
  EXPECT_EQ(storage.removeFromChildren(parent, position, typeIdOf<Marker>()), 0u);
  EXPECT_EQ(storage.removeFromChildren(parent, named, named), 2u);  // equal types: the one-type form
  EXPECT_EQ(storage.count(parent, named), 0u);
  EXPECT_FALSE(storage.find(parent, named, Any(std::string("only"))));
  EXPECT_TRUE(storage.has(unrelated, named));
  // At the root level just one top-level entity has a Named. The parent, which is also at the top,
  // has none.
  EXPECT_EQ(storage.removeFromChildren(EntityId{0}, named), 1u);  // the root level
  EXPECT_FALSE(storage.has(unrelated, named));
}

// The first call creates the component from the type's default, here a level of 1, and later calls
// return what is stored.
TYPED_TEST(StorageTest, GetOrAssignUsesTheTypesDefault) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  Result<ComponentData<>> created = storage.getOrAssign(entity, typeIdOf<Level>());
  ASSERT_TRUE(created);
  EXPECT_EQ(created->data()->tryGet<Level>()->value, 1);
  // This writes straight into the value shared with the storage. The next call must return that
  // same object, not a new default, which the address comparison below shows.
  created->data()->tryGet<Level>()->value = 3;
  Result<ComponentData<>> again = storage.getOrAssign(entity, typeIdOf<Level>());
  EXPECT_EQ(again->data(), created->data());

  // The default of a keyed type collides with a sibling that has the default key.
  const EntityId other = storage.create();
  ASSERT_TRUE(storage.assign(other, ComponentData<>(Named{})));
  // Both entities are at the root level, so the default name is already taken. getOrAssign can
  // therefore fail for a keyed type even when the entity exists and lacks the component.
  EXPECT_EQ(storage.getOrAssign(entity, typeIdOf<Named>()).error().message(), "Index key collision");
  EXPECT_FALSE(storage.has(entity, typeIdOf<Named>()));
}

// A view takes its ids when it is made. Later changes to the tree neither remove entries from it
// nor add any, so it may contain ids of entities that are gone.
TYPED_TEST(StorageTest, ViewsAreBufferedWhenMade) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId a = this->named("a", parent);
  const EntityId b = this->named("b", parent);

  // A missing parent gives an empty view, not a null pointer, so callers can iterate without a
  // check.
  auto missing = storage.view(EntityId{999}, TypeId{0}, detail::ViewFlavour<1>{});
  EXPECT_EQ(missing->size(), 0u);
  EXPECT_TRUE(missing->empty());
  EXPECT_EQ(missing->begin()->current(), nullptr);

  auto view = storage.view(parent, typeIdOf<Named>(), detail::ViewFlavour<0>{});
  // Destroying a and adding another named child after the view was made must leave the view at a,
  // b.
  storage.destroy(a);
  const EntityId late = this->named("late", parent);
  EXPECT_EQ(idsOf(view), (std::vector<EntityId>{a, b}));

  auto it = view->begin();
  // A handle from an old view can refer to a destroyed entity. It still knows its id and storage,
  // but component access reports that the entity was not found.
  EntityHandle first = it->get();
  EXPECT_EQ(first.entity(), a);
  EXPECT_EQ(first.storage(), &storage);
  EXPECT_TRUE(first.isStorageAlive());
  EXPECT_FALSE(first.has<Named>());
  EXPECT_EQ(first.template get<Named>().error().message(), "Entity not found");
  // The clone keeps its own position: it stays on a while the original advances past both entries.
  std::unique_ptr<detail::StorageViewAdapter<0>::IteratorAdapter> copy = it->clone();
  it->advance();
  it->advance();
  EXPECT_EQ(it->current(), nullptr);
  // Reading past the end gives a handle for entity 0 instead of failing. The loop condition must
  // test current(), not the handle.
  EXPECT_EQ(it->get().entity(), EntityId{0});
  EXPECT_EQ(*copy->current(), a);

  // Every entity once, whatever the tree.
  std::vector<EntityId> all = idsOf(storage.view(detail::ViewFlavour<0>{}));
  // The order of the view over the whole storage is not part of this check, so the ids are sorted
  // before they are compared.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<EntityId>{parent, b, late}));
  EXPECT_EQ(storage.view(detail::ViewFlavour<1>{})->size(), 3u);
}

// Compares the component pointers given to the visitor with ordinary reads. The three moduli give
// children with many mixes of types, including some with none: child 4 gets no Position, Marker or
// Note.
TYPED_TEST(StorageTest, VisitsHandOutEachChildsStoredComponents) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  // More children than a pass looks ahead, with gaps in every type read.
  for (int i = 0; i < 40; ++i) {
    const EntityId entity = storage.create();
    ASSERT_TRUE(storage.setParent(entity, parent));
    if (i % 4 != 0) {
      ASSERT_TRUE(storage.assign(entity, ComponentData<>(Position{i, 0})));
    }
    if (i % 3 == 0) {
      ASSERT_TRUE(storage.assign(entity, ComponentData<>(Marker{})));
    }
    if (i % 5 == 0) {
      ASSERT_TRUE(storage.assign(entity, ComponentData<>(Note{})));
    }
  }
  storage.destroy(this->named("gone", parent));  // a gap filled by the last child
  // The types to fetch for the visitor, independent of the type that selects the children. A
  // visited child may lack any of those it was not selected by.
  const std::vector<TypeId> reads = {typeIdOf<Note>(), typeIdOf<Position>(), typeIdOf<Marker>()};
  // The children first as most of the entities, then as a few among many.
  for (const int others : {0, 400}) {
    // These entities sit at the root level, so they change the share of the children among all
    // holders of Position but not which children are visited.
    for (int i = 0; i < others; ++i) {
      ASSERT_TRUE(storage.assign(storage.create(), ComponentData<>(Position{})));
    }
    // Covers a type most of the children have, a type few have, no filter, and a type that none
    // has once the named child is destroyed.
    for (const TypeId type : {typeIdOf<Position>(), typeIdOf<Marker>(), TypeId{0}, typeIdOf<Named>()}) {
      SCOPED_TRACE(::testing::Message() << "type " << static_cast<unsigned>(type) << " among " << others);
      testing::expectVisitMatchesReads(storage, parent, type, reads);
    }
  }
  int visits = 0;
  storage.forEachChild(EntityId{999}, TypeId{0}, reads, [&](EntityId, const ComponentData<>* const*) { ++visits; });
  // Of the children 0 to 39, the ten divisible by four have no Position, which leaves 30. The call
  // before it contributes 0.
  storage.forEachChild(parent, typeIdOf<Position>(), {}, [&](EntityId, const ComponentData<>* const*) { ++visits; });
  EXPECT_EQ(visits, 30) << "no children of a missing parent; no reads still visits every child";
}

// Long lists are read in parts on several threads; a fault in the split loses, repeats or
// reorders children at the part boundaries, or hands a part the wrong records.
TYPED_TEST(StorageTest, VisitsInPartsAsOnePass) {
  // Reading in parts must give the same children, in the same order and with the same records, as
  // one visit. The list grows in steps so that one storage passes through the sizes where the
  // number of parts could change.
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const std::vector<TypeId> reads = {typeIdOf<Position>(), typeIdOf<Marker>()};
  constexpr std::size_t kMin = Storage::kMinChildrenPerVisitPart;
  std::size_t children = 0;
  // Adds just what is missing up to the requested number, so the sizes below have to rise. A
  // failed ASSERT in here leaves this lambda, not the whole test.
  const auto grow = [&](std::size_t count) {
    for (; children < count; ++children) {
      const EntityId entity = storage.create();
      ASSERT_TRUE(storage.setParent(entity, parent));
      ASSERT_TRUE(storage.assign(entity, ComponentData<>(Position{static_cast<int>(children), 0})));
      if (children % 3 == 0) {
        ASSERT_TRUE(storage.assign(entity, ComponentData<>(Marker{})));
      }
    }
  };
  // Around the first split (below, at, above), odd counts, a split into more parts; the
  // children first as most of the entities, then as a few among many.
  for (const std::size_t count : {2 * kMin - 1, 2 * kMin, 2 * kMin + 1, 3 * kMin + 7, 4 * kMin + 3}) {
    grow(count);
    SCOPED_TRACE(::testing::Message() << count << " children");
    // The helper also returns the number of parts used, which is compared with the shared formula.
    // Without this, a visit that never split would pass unnoticed.
    EXPECT_EQ(testing::expectPartsMatchVisit(storage, parent, typeIdOf<Position>(), reads),
              detail::visitPartCount(count, Storage::kMaxVisitParts));
  }
  // Four outsiders per child leave the children as about one in five of the entities with a
  // Position, the second of the two proportions to cover.
  for (std::size_t i = 0; i < 4 * children; ++i) {
    ASSERT_TRUE(storage.assign(storage.create(), ComponentData<>(Position{})));
  }
  for (const TypeId type : {typeIdOf<Position>(), TypeId{0}}) {
    EXPECT_EQ(testing::expectPartsMatchVisit(storage, parent, type, reads),
              detail::visitPartCount(children, Storage::kMaxVisitParts));
  }
  // Every third child has a Marker. With 4 * kMin + 3 children that is about 1.3 * kMin, below the
  // 2 * kMin where splitting starts, so the filtered count decides and not the total.
  EXPECT_EQ(testing::expectPartsMatchVisit(storage, parent, typeIdOf<Marker>(), reads), 1u)
      << "a third of the children is too few to split";
  // A missing parent gives zero parts, not one empty part.
  EXPECT_EQ(testing::expectPartsMatchVisit(storage, EntityId{999}, TypeId{0}, reads), 0u);
}

// ---- the typed layer ----------------------------------------------------------------------------

TYPED_TEST(StorageTest, TypedGetAndAssign) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  EXPECT_EQ(storage.get<Position>(entity).error().message(), "Component not found");
  // The typed calls tell a missing entity from a missing component in the same way as the untyped
  // ones.
  EXPECT_EQ(storage.get<Position>(EntityId{999}).error().message(), "Entity not found");

  ComponentData<Position> mine(Position{1, 2});
  Result<ComponentData<Position>> assigned = storage.assign(entity, mine);
  ASSERT_TRUE(assigned);
  // Assigning a ComponentData shares the caller's object. No copy is made, which is also why the
  // count below reaches three.
  EXPECT_EQ(assigned->data(), mine.data());
  EXPECT_EQ(mine.useCount(), 3);  // mine, the stored one, the result
  EXPECT_EQ(storage.assign(entity, mine).error().message(), "Component of same type already assigned");

  Result<ComponentData<Position>> read = storage.get<Position>(entity);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->value()->y, 2);
  EXPECT_EQ(read->data(), mine.data());

  Result<ComponentData<Position>> replaced = storage.assignOrUpdate(entity, Position{5, 6});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(storage.get<Position>(entity)->value()->x, 5);
  // The replacement puts a different object into the storage, so the value still held by the
  // caller keeps x = 1.
  EXPECT_EQ(mine->x, 1);
  // Without a value argument the default is stored. The entity had no Level before, so this also
  // shows that assignOrUpdate adds a missing component.
  EXPECT_EQ(storage.assignOrUpdate<Level>(entity)->value()->value, 1);
}

// A member pointer selects both the component type and the field, and the result has a plain value
// type.
TYPED_TEST(StorageTest, TypedFieldReads) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.assign(entity, ComponentData<Note>(Note{})));
  ASSERT_TRUE(storage.assign(entity, ComponentData<Position>(Position{7, 8})));

  // A default Note yields an error here and not an empty string. After the patch sets the text,
  // the same read succeeds, so callers must handle failure even when the component exists.
  Result<std::string> absent = storage.getField<&Note::text>(entity);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message(), "Field type mismatch");
  ASSERT_TRUE(storage.patch<Note>(entity, [](Note& note) { note.text = "hello"; }));
  EXPECT_EQ(*storage.getField<&Note::text>(entity), "hello");
  EXPECT_EQ(*storage.getField<&Position::y>(entity), 8);
  EXPECT_EQ(storage.getField<&Named::name>(entity).error().message(), "Component not found");
}

// getOrAssign needs an existing entity, while assure finds or creates one itself.
TYPED_TEST(StorageTest, TypedGetOrAssignAndAssure) {
  Storage& storage = this->storage();
  EXPECT_EQ(storage.getOrAssign<Position>(EntityId{999}).error().message(), "Entity not found");
  // The failed call must not have created the entity as a side effect.
  EXPECT_EQ(storage.size(), 0u);

  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.getOrAssign<Position>(entity));
  EXPECT_TRUE(storage.has(entity, typeIdOf<Position>()));
  ASSERT_TRUE(storage.patch<Position>(entity, [](Position& p) { p.x = 3; }));
  // The second call returns the existing component. Had it assigned the default again, the patched
  // x = 3 would be lost.
  ASSERT_TRUE(storage.getOrAssign<Position>(entity));
  EXPECT_EQ(storage.get<Position>(entity)->value()->x, 3);

  // No root-level entity has a Level yet, so a new one is created at the root rather than adding
  // the component to the existing entity. The second call must then find it again.
  auto [singleton, level] = storage.assure<Level>();
  EXPECT_NE(singleton, entity);
  EXPECT_EQ(storage.getParent(singleton), EntityId{0});
  EXPECT_EQ(level->value, 1);
  auto [again, sameLevel] = storage.assure<Level>();
  EXPECT_EQ(again, singleton);
  EXPECT_EQ(sameLevel.data(), level.data());

  // With two root-level candidates the first in child-set order wins.
  ASSERT_TRUE(storage.assign(entity, ComponentData<Marker>(Marker{})));
  const EntityId second = storage.create();
  ASSERT_TRUE(storage.assign(second, ComponentData<Marker>(Marker{})));
  EXPECT_EQ(storage.assure<Marker>().first, entity);
}

TYPED_TEST(StorageTest, PatchCopiesASharedValueBeforeWriting) {
  Storage& storage = this->storage();
  const EntityId entity = storage.create();
  // The callback must not run when there is nothing to patch; calling it would record a failure.
  EXPECT_FALSE(storage.patch<Level>(entity, [](Level&) { ADD_FAILURE() << "called without a component"; }));

  ASSERT_TRUE(storage.assign(entity, ComponentData<Level>(Level{2})));
  ComponentData<Level> before = *storage.get<Level>(entity);
  // Starting from 2 with a second owner, the callback sets 9 on a separate copy. The constraint
  // then reduces it to 4, and the earlier reader still sees 2.
  ASSERT_TRUE(storage.patch<Level>(entity, [](Level& level) { level.value = 9; }));
  EXPECT_EQ(before->value, 2);
  EXPECT_EQ(storage.get<Level>(entity)->value()->value, 4);  // constrained after the change
}

// The typed view selects by component, so one of the two named children appears in the Position
// view and both appear in the Named view.
TYPED_TEST(StorageTest, TypedViewsYieldHandles) {
  Storage& storage = this->storage();
  const EntityId parent = storage.create();
  const EntityId a = this->named("a", parent);
  this->named("b", parent);
  ASSERT_TRUE(storage.assign(a, ComponentData<Position>(Position{4, 4})));

  std::vector<EntityId> seen;
  for (EntityHandle handle : storage.view<Position>(parent)) {
    seen.push_back(handle.entity());
    EXPECT_EQ(handle.template get<Position>()->get()->x, 4);
  }
  EXPECT_EQ(seen, std::vector<EntityId>{a});
  EXPECT_EQ(storage.view<Level>(parent).size(), 0u);
  // The iterators come from two separate view objects. They compare equal because both are at the
  // end of an empty view, which a range loop over an empty view relies on.
  EXPECT_TRUE(storage.view<Level>(parent).begin() == storage.view<Level>(parent).end());
  EXPECT_EQ(storage.view<Named>(parent).size(), 2u);
}

// ---- consistency checks ------------------------------------------------------------------------

template <typename S>
class StorageDeathTest : public testing::StorageKindTest<S> {};
// gtest runs suites whose name ends in DeathTest before the others, so these process-spawning
// cases come ahead of the ones below that start threads.
TYPED_TEST_SUITE(StorageDeathTest, StorageKinds);

// These calls assert instead of returning an error. Each statement runs in a child process, so the
// storage seen by the next check is unchanged.
TYPED_TEST(StorageDeathTest, BrokenPreconditionsEndTheProcess) {
  Storage& storage = this->storage();
  const EntityId entity = this->named("a");
  const EntityId other = this->named("b");
  // Passes when the child exits with code 1 and its error output matches the pattern. The
  // reporting is switched inside the statement so that it affects the child alone. The pattern is
  // a regular expression, which is why the braces are escaped.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        storage.removeFromChildren(EntityId{0}, TypeId{0});
      },
      ::testing::ExitedWithCode(1), "Assertion \"typeId != TypeId\\{\\}\" failed in BasicStorage.cpp");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        storage.removeFromChildren(EntityId{0}, typeIdOf<Named>(), TypeId{0});
      },
      ::testing::ExitedWithCode(1), "requiredTypeId != TypeId\\{\\} && typeIdToRemove != TypeId\\{\\}");
  // Id 0 is reserved for the root level and cannot be given to an entity.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        storage.createWithId(EntityId{0}, EntityId{0}, false);
      },
      ::testing::ExitedWithCode(1), "entity != EntityId\\{0\\}");
  // Unlike get(), getComponentRef has no way to report a failure, so the caller must know that the
  // entity and the component exist. This case breaks the first condition, the next one the second.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)storage.getComponentRef(EntityId{999}, typeIdOf<Named>());
      },
      ::testing::ExitedWithCode(1), "m_entities.contains\\(entity\\)");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)storage.getComponentRef(entity, typeIdOf<Position>());
      },
      ::testing::ExitedWithCode(1), "it != entData.cend\\(\\)");
  // Both entities are at the root level and the name a is taken. assign() reports the same
  // collision as an error, whereas insertComponent expects the caller to have ruled it out.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        storage.insertComponent(other, ComponentData<>(Named{"a", 0}), false);
      },
      ::testing::ExitedWithCode(1), "noKeyCollision");
}

// ---- the main storage under several threads -----------------------------------------------------

class MainStorageTest : public testing::StorageKindTest<MainStorage> {};

// Shared by the publishing thread, the writing thread and the test itself, hence the atomics. A
// fresh probe is needed for each run because the flags are never reset.
struct PublicationProbe {
  std::atomic<bool> inListener{false};
  // Kernel thread id of the writer; 0 means that it has not started yet.
  std::atomic<pid_t> otherThread{0};
  std::atomic<bool> otherThreadDone{false};
  std::atomic<bool> otherThreadBlocked{false};
  // Taken once, at the end of the subscriber, so that the writer finishing normally afterwards
  // does not count.
  std::atomic<bool> otherThreadFinishedDuringListener{false};

  // Stays in the subscriber until the other thread, which changes the storage, either finished
  // (the lock was not held) or waits on a lock in the kernel.
  void onUpdate(EntityId, TypeId, FieldId) {
    // Tells the test that the subscriber is running. The writer is started after this, so its
    // change cannot slip in before the publication.
    inListener = true;
    // Bounds both waits below, so a broken run ends in a failed expectation rather than a hang.
    const auto deadline = std::chrono::steady_clock::now() + testing::scaledLimit(std::chrono::seconds(10));
    while (otherThread == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    while (!otherThreadDone && !otherThreadBlocked && std::chrono::steady_clock::now() < deadline) {
      // On Linux, a thread that has to sleep for a contended mutex waits in the futex system call.
      // Seeing that call is positive evidence of blocking, which a plain time-out could not give.
      otherThreadBlocked = testing::blockedCall(getpid(), otherThread).number == SYS_futex;
    }
    otherThreadFinishedDuringListener = otherThreadDone.load();
  }
};

// Both forms of update publish while holding the lock, so no other thread changes the storage
// while their subscribers run.
TEST_F(MainStorageTest, UpdatePublishesUnderTheLock) {
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{})));
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "update(e, T)" : "update(e, T, F)");
    PublicationProbe probe;
    {
      // The guard has its own block because the lock must be free again before the publisher calls
      // update(). Holding it while waiting for the subscriber below would stall the test.
      std::lock_guard guard(storage());
      storage().onUpdate(entity, false).connect<&PublicationProbe::onUpdate>(probe);
    }
    std::thread publisher([&] {
      if (whole) {
        storage().update(entity, typeIdOf<Position>());
      } else {
        storage().update(entity, typeIdOf<Position>(), typeInfo<Position>().getField("x").id);
      }
    });
    // Starting the writer before the subscriber runs would let it create its entity unhindered and
    // prove nothing.
    while (!probe.inListener) {
      std::this_thread::yield();
    }
    std::thread writer([&] {
      // The id is stored before the call that may block; otherwise the subscriber would have no
      // thread to observe until its deadline.
      probe.otherThread = gettid();
      storage().create();
      probe.otherThreadDone = true;
    });
    publisher.join();
    writer.join();
    // Both flags are needed: the first alone would also hold if the writer had merely been slow to
    // start.
    EXPECT_FALSE(probe.otherThreadFinishedDuringListener);
    EXPECT_TRUE(probe.otherThreadBlocked) << "the other thread waited for the lock while the subscriber ran";
    std::lock_guard guard(storage());
    // The probe dies at the end of this loop round, so the connection to it has to be removed
    // first.
    storage().onUpdate(entity, false).disconnect<&PublicationProbe::onUpdate>(probe);
  }
}

// Counts notifications for one subscribed entity. The counter is atomic, so the increments and the
// final read need no lock of their own.
struct WriteCounter {
  std::atomic<int> updates{0};
  void onUpdate(EntityId, TypeId, FieldId) { ++updates; }
};

// Threads create, change and destroy entities at once; every write arrives.
TEST_F(MainStorageTest, ConcurrentWritersLoseNoWrite) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  const EntityId shared = storage().create();
  ASSERT_TRUE(storage().assign(shared, ComponentData<Level>(Level{1})));
  ASSERT_TRUE(storage().assign(shared, ComponentData<Serial>(Serial{0})));
  WriteCounter counter;
  {
    std::lock_guard guard(storage());
    storage().onUpdate(shared, false).connect<&WriteCounter::onUpdate>(counter);
  }

  // One list per thread, all created before the threads start. No thread changes the outer vector,
  // so the ids can be recorded without a lock.
  std::vector<std::vector<EntityId>> created(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable moves on while the thread
    // runs.
    threads.emplace_back([&, t] {
      Storage& s = storage();
      const EntityId mine = s.create();
      for (int round = 0; round < kRounds; ++round) {
        const EntityId entity = s.create();
        created[t].push_back(entity);
        (void)s.setParent(entity, mine);
        (void)s.assign(entity, ComponentData<Named>(Named{std::to_string(round), round}));
        // Holding this copy makes the stored value shared, so the patch that follows has to copy
        // before it writes, even with other threads doing the same.
        ComponentData<Serial> seen = *s.get<Serial>(shared);  // a reader keeps an old copy
        // The increment happens inside the patch as one read and write. Reading with get() and
        // storing the sum afterwards could lose increments made in between.
        ASSERT_TRUE(s.patch<Serial>(shared, [](Serial& serial) { ++serial.number; }));
        (void)s.setField(entity, typeInfo<Named>().getField("rank"), Any(round + 1));
        // The number never goes down, so the older copy may be at most equal to what a later read
        // returns, whatever the other threads have added.
        EXPECT_LE(seen->number, s.get<Serial>(shared)->value()->number);
        if (round % 3 == 0) {
          s.destroy(entity);
        }
      }
      // Rounds 0, 3, up to 297 destroy their entity, which is 100 of 300. The integer expression
      // (300 + 2) / 3 gives that 100, so 200 named children must be left under this thread's
      // parent.
      EXPECT_EQ(s.count(mine, typeIdOf<Named>()), static_cast<unsigned long long>(kRounds - (kRounds + 2) / 3));
      // Takes the remaining 200 children along, so the thread leaves nothing of its own in the
      // storage.
      s.destroy(mine);
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }

  // Eight threads with 300 increments each give 2400. A smaller number would mean that two patches
  // started from the same value.
  EXPECT_EQ(storage().get<Serial>(shared)->value()->number, kThreads * kRounds);
  // The subscription covers the shared entity alone, so the setField calls on the other entities
  // do not add to the 2400 notifications.
  EXPECT_EQ(counter.updates.load(), kThreads * kRounds);
  // The shared entity is all that remains; a higher number would point to a subtree that was not
  // fully destroyed.
  EXPECT_EQ(storage().size(), 1u);
  std::vector<EntityId> all;
  for (const auto& ids : created) {
    all.insert(all.end(), ids.begin(), ids.end());
  }
  // Sorting puts equal ids next to each other, which is what the search for an adjacent pair
  // needs.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was handed out twice";
  // The subscriber list is changed under the lock here as well, and the counter is disconnected
  // before it goes out of scope.
  std::lock_guard guard(storage());
  storage().onUpdate(shared, false).disconnect<&WriteCounter::onUpdate>(counter);
}

}  // namespace
}  // namespace fyrne
