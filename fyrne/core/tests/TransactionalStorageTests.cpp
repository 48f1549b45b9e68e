#include <gtest/gtest.h>

#include "fyrne/detail/TransactionalStorage.h"
#include "support/StorageFixture.h"

namespace fyrne {
namespace {

using detail::TransactionalStorage;
using testing::Named;
using testing::Position;
using testing::typeIdOf;

// Kept only while the program runs: never applied, recorded or restored.
struct Scratch {
  int value = 0;
};
struct TransactionTestModule {};

class TransactionalStorageTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  void SetUp() override {
    StorageKindTest::SetUp();
    db().bindModule<TransactionTestModule>("transactiontest", [](TypeDb& typeDb) {
      typeDb.registerModel<Scratch>("Scratch", TypeOptions::kTransient,
                                    [](TypeBuilder<Scratch>& t) { t.bindField<&Scratch::value>("value"); });
    });
  }

  int xOf(EntityId entity) { return storage().get<Position>(entity).value().value()->x; }
};

TEST_F(TransactionalStorageTest, RevertRestoresDestroyedSubtreeAndDestroysCreated) {
  const EntityId parent = named("parent");
  const EntityId kid = named("kid", parent);
  ASSERT_TRUE(storage().assign(kid, ComponentData<>(Position{7, 8})));
  const EntityId grandkid = named("grandkid", kid);

  TransactionalStorage transaction(&storage());
  EXPECT_EQ(transaction.destroy(parent), 3u);
  const EntityId created = transaction.create();
  ASSERT_TRUE(transaction.assign(created, ComponentData<>(Position{1, 1})));

  ASSERT_TRUE(transaction.apply(storage()));
  EXPECT_FALSE(storage().contains(parent));
  EXPECT_FALSE(storage().contains(grandkid));
  EXPECT_EQ(xOf(created), 1);

  transaction.revert(storage());
  EXPECT_FALSE(storage().contains(created));
  ASSERT_TRUE(storage().contains(grandkid));
  EXPECT_EQ(storage().getParent(kid), parent);
  EXPECT_EQ(storage().getParent(grandkid), kid);
  EXPECT_EQ(storage().get<Named>(grandkid).value().value()->name, "grandkid");
  EXPECT_EQ(xOf(kid), 7);

  // The staged changes remain: applying again redoes them.
  ASSERT_TRUE(transaction.apply(storage()));
  EXPECT_FALSE(storage().contains(parent));
  EXPECT_EQ(xOf(created), 1);
}

// A restored parent is created (and announced) before the children restored into it, and a
// moved entity goes back to its old parent.
TEST_F(TransactionalStorageTest, RevertRestoresParentsAndMoves) {
  const EntityId a = named("a");
  const EntityId b = named("b");
  const EntityId moved = named("moved", a);
  TransactionalStorage transaction(&storage());
  ASSERT_TRUE(transaction.setParent(moved, b));
  EXPECT_EQ(transaction.destroy(a), 1u);
  ASSERT_TRUE(transaction.apply(storage()));
  EXPECT_EQ(storage().getParent(moved), b);
  EXPECT_FALSE(storage().contains(a));

  transaction.revert(storage());
  ASSERT_TRUE(storage().contains(a));
  EXPECT_EQ(storage().getParent(moved), a);
  EXPECT_EQ(storage().count(b, TypeId{0}), 0u);
}

// Fault: apply and revert wrote every component of a touched entity, so an edit made to
// another component between them was lost. Only the transaction's own types move.
TEST_F(TransactionalStorageTest, EditsOfOtherComponentsSurviveApplyAndRevert) {
  const EntityId entity = named("entity");
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{0, 0})));
  TransactionalStorage transaction(&storage());
  ASSERT_TRUE(transaction.patch<Position>(entity, [](Position& p) { p.x = 5; }));

  // Another edit lands after the transaction copied the entity.
  ASSERT_TRUE(storage().patch<Named>(entity, [](Named& n) { n.rank = 3; }));
  ASSERT_TRUE(transaction.apply(storage()));
  EXPECT_EQ(xOf(entity), 5);
  EXPECT_EQ(storage().get<Named>(entity).value().value()->rank, 3);

  ASSERT_TRUE(storage().patch<Named>(entity, [](Named& n) { n.rank = 4; }));
  transaction.revert(storage());
  EXPECT_EQ(xOf(entity), 0);
  EXPECT_EQ(storage().get<Named>(entity).value().value()->rank, 4);
}

TEST_F(TransactionalStorageTest, TransientComponentsAreNeitherAppliedNorRestored) {
  const EntityId entity = named("entity");
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Scratch{1})));
  TransactionalStorage transaction(&storage());
  ASSERT_TRUE(transaction.patch<Scratch>(entity, [](Scratch& s) { s.value = 2; }));
  const EntityId created = transaction.create();
  ASSERT_TRUE(transaction.assign(created, ComponentData<>(Scratch{9})));
  ASSERT_TRUE(transaction.apply(storage()));
  EXPECT_EQ(storage().get<Scratch>(entity).value().value()->value, 1);
  ASSERT_TRUE(storage().contains(created));
  EXPECT_FALSE(storage().has(created, typeIdOf<Scratch>()));

  ASSERT_TRUE(storage().patch<Scratch>(entity, [](Scratch& s) { s.value = 3; }));
  transaction.revert(storage());
  EXPECT_EQ(storage().get<Scratch>(entity).value().value()->value, 3);
}

// A sibling that took the key after the transaction staged it: the apply is refused before
// anything changes, instead of ending the process at the storage's key check.
TEST_F(TransactionalStorageTest, KeyCollisionRefusesApplyAndLeavesTargetUnchanged) {
  const EntityId entity = named("entity");
  ASSERT_TRUE(storage().assign(entity, ComponentData<>(Position{0, 0})));
  TransactionalStorage transaction(&storage());
  const EntityId created = transaction.create();
  ASSERT_TRUE(transaction.assign(created, ComponentData<>(Named{"taken", 0})));
  ASSERT_TRUE(transaction.patch<Position>(entity, [](Position& p) { p.x = 5; }));
  named("taken");

  Result<Nothing> applied = transaction.apply(storage());
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().message(), "Index key collision");
  EXPECT_FALSE(storage().contains(created));
  EXPECT_EQ(xOf(entity), 0);
}

using TransactionalStorageDeathTest = TransactionalStorageTest;

TEST_F(TransactionalStorageDeathTest, ApplyAndRevertTakeOnlyTheReference) {
  testing::MainStorage other(&m_counter);
  TransactionalStorage transaction(&storage());
  static_cast<void>(transaction.create());
  EXPECT_EXIT(static_cast<void>(transaction.apply(other)), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(transaction.revert(other), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace fyrne
