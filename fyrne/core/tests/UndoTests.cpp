#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/System.h"
#include "fyrne/SystemContext.h"
#include "fyrne/UndoManager.h"
#include "fyrne/detail/TransactionalStorage.h"
#include "support/StorageFixture.h"
#include "support/TestHost.h"

namespace fyrne {
namespace {

using detail::TransactionalStorage;
using testing::Position;

class UndoTest : public testing::StorageKindTest<testing::MainStorage> {
protected:
  void SetUp() override {
    StorageKindTest::SetUp();
    m_entity = named("entity");
    ASSERT_TRUE(storage().assign(m_entity, ComponentData<>(Position{0, 0})));
    m_history = std::make_unique<UndoManager>(storage(), nullptr, true);
  }
  void TearDown() override {
    m_history.reset();
    StorageKindTest::TearDown();
  }

  // A transaction over the storage with the edits of `edit` staged.
  std::unique_ptr<TransactionalStorage> staged(const std::function<void(TransactionalStorage&)>& edit) {
    auto transaction = std::make_unique<TransactionalStorage>(&storage());
    edit(*transaction);
    return transaction;
  }
  std::unique_ptr<TransactionalStorage> settingX(int x) {
    return staged([&](TransactionalStorage& t) {
      ASSERT_TRUE(t.patch<Position>(m_entity, [x](Position& p) { p.x = x; }));
    });
  }
  void apply(const std::string& name, int x, bool mergeable = false) {
    m_history->applyTransaction(name, settingX(x), mergeable);
  }
  int x() { return storage().get<Position>(m_entity).value().value()->x; }
  // The values of x seen while undoing down to the first entry.
  std::vector<int> undoAll() {
    std::vector<int> seen;
    while (m_history->canUndo()) {
      m_history->undo();
      seen.push_back(x());
    }
    return seen;
  }

  EntityId m_entity;
  std::unique_ptr<UndoManager> m_history;
};

TEST_F(UndoTest, MergeableRunWithOneNameIsUndoneByOneUndo) {
  // The first edit also creates an entity that the second edit changes.
  EntityId created{0};
  m_history->applyTransaction("Set Position.x", staged([&](TransactionalStorage& t) {
                                created = t.create();
                                ASSERT_TRUE(t.patch<Position>(m_entity, [](Position& p) { p.x = 1; }));
                              }),
                              true);
  m_history->applyTransaction("Set Position.x", staged([&](TransactionalStorage& t) {
                                ASSERT_TRUE(t.assign(created, ComponentData<>(Position{4, 4})));
                                ASSERT_TRUE(t.patch<Position>(m_entity, [](Position& p) { p.x = 2; }));
                              }),
                              true);
  EXPECT_EQ(x(), 2);

  m_history->undo();
  EXPECT_EQ(x(), 0);
  // Created by the merged step: gone again, though the second apply found it in the storage.
  EXPECT_FALSE(storage().contains(created));
  EXPECT_FALSE(m_history->canUndo());

  m_history->redo();
  EXPECT_EQ(x(), 2);
  ASSERT_TRUE(storage().contains(created));
  EXPECT_EQ(storage().get<Position>(created).value().value()->y, 4);
}

TEST_F(UndoTest, NewTransactionAfterUndoDropsRedoEntries) {
  apply("A", 1);
  apply("B", 2);
  m_history->undo();
  ASSERT_TRUE(m_history->canRedo());

  apply("C", 3);
  EXPECT_FALSE(m_history->canRedo());
  m_history->redo();  // nothing to redo
  EXPECT_EQ(x(), 3);
  EXPECT_EQ(undoAll(), (std::vector<int>{1, 0}));

  m_history->redo();
  m_history->redo();
  EXPECT_EQ(x(), 3);
  EXPECT_FALSE(m_history->canRedo());
}

// Which edits join the previous step: the x values seen while undoing everything.
TEST_F(UndoTest, MergingNeedsEqualNameAndMergeablePredecessor) {
  struct Step {
    std::string name;
    bool mergeable;
    bool empty;
  };
  struct Case {
    const char* title;
    std::vector<Step> steps;
    std::vector<int> undone;
  };
  const std::vector<Case> cases = {
      {"equal names, mergeable", {{"A", true, false}, {"A", true, false}, {"A", false, false}}, {0}},
      {"last merged step not mergeable", {{"A", true, false}, {"A", false, false}, {"A", true, false}}, {2, 0}},
      {"first not mergeable", {{"A", false, false}, {"A", true, false}}, {1, 0}},
      {"another name ends merging", {{"A", true, false}, {"B", true, false}, {"A", true, false}}, {2, 1, 0}},
      {"empty edit of another name ends merging", {{"A", true, false}, {"B", true, true}, {"A", true, false}}, {1, 0}},
      {"empty edit of the same name merges", {{"A", true, false}, {"A", true, true}, {"A", true, false}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    m_history->clear();
    ASSERT_TRUE(storage().patch<Position>(m_entity, [](Position& p) { p.x = 0; }));
    int next = 1;
    for (const Step& step : c.steps) {
      if (step.empty) {
        m_history->applyTransaction(step.name, std::make_unique<TransactionalStorage>(&storage()), step.mergeable);
      } else {
        apply(step.name, next++, step.mergeable);
      }
    }
    EXPECT_EQ(undoAll(), c.undone);
  }
}

TEST_F(UndoTest, EmptyTransactionKeepsRedoEntries) {
  apply("A", 1);
  m_history->undo();
  m_history->applyTransaction("B", std::make_unique<TransactionalStorage>(&storage()), false);
  ASSERT_TRUE(m_history->canRedo());
  m_history->redo();
  EXPECT_EQ(x(), 1);
}

TEST_F(UndoTest, UndoAndRedoEndsAreHarmless) {
  m_history->undo();
  m_history->redo();
  EXPECT_FALSE(m_history->canUndo());
  EXPECT_FALSE(m_history->canRedo());
  apply("A", 1);
  m_history->clear();
  EXPECT_FALSE(m_history->canUndo());
  EXPECT_EQ(x(), 1);  // clearing keeps the storage as it is
}

// A transaction the storage refuses is dropped and leaves the redoable entries.
TEST_F(UndoTest, RefusedTransactionIsNotRecorded) {
  apply("A", 1);
  m_history->undo();
  auto transaction = staged([](TransactionalStorage& t) {
    ASSERT_TRUE(t.assign(t.create(), ComponentData<>(testing::Named{"later", 0})));
  });
  named("later");  // takes the key after the transaction staged it
  m_history->applyTransaction("B", std::move(transaction), false);
  EXPECT_EQ(storage().size(), 2u);
  EXPECT_FALSE(m_history->canUndo());
  EXPECT_TRUE(m_history->canRedo());
}

TEST_F(UndoTest, DisabledHistoryChangesNothing) {
  UndoManager disabled(storage(), nullptr, false);
  disabled.applyTransaction("A", settingX(1), false);
  EXPECT_EQ(x(), 0);
  EXPECT_FALSE(disabled.canUndo());
}

struct Tally {
  int value = 0;
};
struct UndoSystemTestTypes {};

class UndoSystemTest : public testing::RuntimeTest {
protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    db().bindModule<UndoSystemTestTypes>("undoSystemTest", [](TypeDb& typeDb) {
      typeDb.registerModel<Tally>("Tally", [](TypeBuilder<Tally>& t) { t.bindField<&Tally::value>("value"); });
    });
  }
};

TEST_F(UndoSystemTest, SystemHandsOutOneHistoryOverItsStorage) {
  System& system = host().system();
  UndoManager* history = system.context().undoManager;
  ASSERT_NE(history, nullptr);
  Storage& storage = system.storage();
  const EntityId entity = storage.create();
  ASSERT_TRUE(storage.assign(entity, ComponentData<>(Tally{1})));

  auto transaction = std::make_unique<TransactionalStorage>(&storage);
  ASSERT_TRUE(transaction->patch<Tally>(entity, [](Tally& t) { t.value = 2; }));
  history->applyTransaction("Set Tally.value", std::move(transaction), false);
  EXPECT_EQ(storage.get<Tally>(entity).value().value()->value, 2);
  history->undo();
  EXPECT_EQ(storage.get<Tally>(entity).value().value()->value, 1);
}

}  // namespace
}  // namespace fyrne
