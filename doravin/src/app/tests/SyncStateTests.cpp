#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/AssetSyncState.h"
#include "app/model/CatalogSyncState.h"
#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/platform/CriticalSection.h"
#include "support/AppTypesFixture.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::EntityId;
using fyrne::TimePoint;
using fyrne::typeInfo;
using MainStorage = fyrne::detail::BasicStorage<fyrne::detail::StorageSignalProvider, fyrne::CriticalSection>;

TimePoint at(long long nanoseconds) { return TimePoint{std::chrono::nanoseconds{nanoseconds}}; }

TimePoint clockNow() {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

// A main storage with one entity whose field writes of the record T are logged by field name,
// in the order the storage reports them.
template <typename T>
class SyncPhaseTest : public testing::AppTypesTest {
protected:
  void SetUp() override {
    testing::AppTypesTest::SetUp();
    m_storage = std::make_unique<MainStorage>(&m_counter);
    m_entity = m_storage->create();
    std::lock_guard guard(*m_storage);
    m_storage->onUpdate(m_entity, typeInfo<T>().id, false).template connect<&SyncPhaseTest::heard>(*this);
  }
  void TearDown() override {
    m_storage.reset();
    testing::AppTypesTest::TearDown();
  }

  void heard(EntityId, fyrne::TypeId, fyrne::FieldId field) {
    m_writes.emplace_back(typeInfo<T>().getField(field).name);
  }

  void put(const T& record) {
    ASSERT_TRUE(m_storage->assign(m_entity, fyrne::ComponentData<T>(record)));
    m_writes.clear();
  }
  std::optional<T> record() const {
    auto stored = m_storage->get<T>(m_entity);
    return stored ? std::optional<T>(*stored->value()) : std::nullopt;
  }

  fyrne::EntityIdCounter m_counter{1};
  std::unique_ptr<MainStorage> m_storage;
  EntityId m_entity{};
  std::vector<std::string> m_writes;
};

using CatalogSyncPhaseTest = SyncPhaseTest<CatalogSyncState>;
using AssetSyncPhaseTest = SyncPhaseTest<AssetSyncState>;

CatalogSyncState finishedRun() {
  CatalogSyncState state;
  state.startTime = at(1'000'000'000);
  state.finishTime = at(2'000'000'000);
  state.phase = CatalogSyncPhase::kComplete;
  state.isComplete = true;
  state.progress = 1.0F;
  state.totalItemCount = 12;
  state.processedItemCount = 12;
  return state;
}

CatalogSyncState runningRun(bool complete) {
  CatalogSyncState state = finishedRun();
  state.phase = CatalogSyncPhase::kActive;
  state.isComplete = complete;
  state.progress = 0.5F;
  state.processedItemCount = 6;
  return state;
}

TEST_F(CatalogSyncPhaseTest, MovesThePhaseWithItsFieldWrites) {
  using enum CatalogSyncPhase;
  struct Case {
    const char* name;
    std::optional<CatalogSyncState> start;
    CatalogSyncPhase requested;
    std::vector<std::string> writes;
    CatalogSyncState end;  // the times of a record made by the call are checked apart
  };
  CatalogSyncState cancelledComplete = runningRun(true);
  cancelledComplete.phase = kComplete;
  cancelledComplete.progress = 1.0F;
  CatalogSyncState cancelled = runningRun(false);
  cancelled.phase = kCancelled;
  CatalogSyncState pendingAgain = finishedRun();
  pendingAgain.phase = kPending;
  pendingAgain.progress = 0.0F;
  pendingAgain.processedItemCount = 0;
  CatalogSyncState networkError = runningRun(false);
  networkError.phase = kNetworkError;
  CatalogSyncState unknownError = runningRun(true);
  unknownError.phase = kUnknownError;
  CatalogSyncState createdComplete;
  createdComplete.phase = kComplete;
  createdComplete.progress = 1.0F;

  const std::vector<Case> cases = {
      {"new record, pending", std::nullopt, kPending, {}, CatalogSyncState{}},
      {"new record, complete", std::nullopt, kComplete, {"progress", "finishTime", "phase"}, createdComplete},
      {"same phase", runningRun(false), kActive, {}, runningRun(false)},
      {"complete again keeps the finish time", finishedRun(), kComplete, {}, finishedRun()},
      {"cancelled, catalog complete", runningRun(true), kCancelled, {"progress", "phase"}, cancelledComplete},
      {"cancelled, catalog incomplete", runningRun(false), kCancelled, {"phase"}, cancelled},
      {"pending after a finished run", finishedRun(), kPending, {"progress", "processedItemCount", "phase"},
       pendingAgain},
      {"network error", runningRun(false), kNetworkError, {"phase"}, networkError},
      {"unknown error", runningRun(true), kUnknownError, {"phase"}, unknownError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_storage->remove(m_entity, typeInfo<CatalogSyncState>().id);
    if (c.start) {
      put(*c.start);
    }
    m_writes.clear();
    const TimePoint before = clockNow();
    setCatalogSyncPhase(m_storage.get(), m_entity, c.requested);
    const TimePoint after = clockNow();

    EXPECT_EQ(m_writes, c.writes);
    const std::optional<CatalogSyncState> end = record();
    ASSERT_TRUE(end.has_value());
    if (c.start) {
      EXPECT_EQ(end->startTime, c.end.startTime);
      EXPECT_EQ(end->finishTime, c.end.finishTime);
    } else {
      // Made by the call: started now, and finished no earlier than it started.
      EXPECT_GE(end->startTime, before);
      EXPECT_LE(end->startTime, after);
      if (c.requested == kComplete) {
        EXPECT_GE(end->finishTime, end->startTime);
        EXPECT_LE(end->finishTime, after);
      } else {
        EXPECT_EQ(end->finishTime, TimePoint{});
      }
    }
    EXPECT_EQ(end->phase, c.end.phase);
    EXPECT_EQ(end->isComplete, c.end.isComplete);
    EXPECT_EQ(end->progress, c.end.progress);
    EXPECT_EQ(end->totalItemCount, c.end.totalItemCount);
    EXPECT_EQ(end->processedItemCount, c.end.processedItemCount);
  }
}

TEST_F(CatalogSyncPhaseTest, AMissingEntityIsLeftAlone) {
  const EntityId gone = m_storage->create();
  m_storage->destroy(gone);
  setCatalogSyncPhase(m_storage.get(), gone, CatalogSyncPhase::kComplete);
  EXPECT_FALSE(m_storage->contains(gone));
  EXPECT_TRUE(m_writes.empty());
  EXPECT_EQ(m_storage->size(), 1U);
}

TEST_F(AssetSyncPhaseTest, MovesThePhaseWithItsFieldWrites) {
  using enum AssetSyncPhase;
  const AssetSyncState finished{kComplete, 1.0F, 40, 40};
  const AssetSyncState running{kActive, 0.25F, 40, 10};
  struct Case {
    const char* name;
    std::optional<AssetSyncState> start;
    AssetSyncPhase requested;
    std::vector<std::string> writes;
    AssetSyncState end;
  };
  const std::vector<Case> cases = {
      {"new record, pending", std::nullopt, kPending, {}, AssetSyncState{}},
      {"new record, complete", std::nullopt, kComplete, {"phase", "progress"}, AssetSyncState{kComplete, 1.0F, 0, 0}},
      {"same phase", running, kActive, {}, running},
      {"complete", running, kComplete, {"phase", "progress"}, AssetSyncState{kComplete, 1.0F, 40, 10}},
      {"pending after a finished sync", finished, kPending, {"phase"}, AssetSyncState{kPending, 1.0F, 40, 40}},
      {"cancelled", running, kCancelled, {"phase"}, AssetSyncState{kCancelled, 0.25F, 40, 10}},
      {"cancelled after completion", finished, kCancelled, {"phase"}, AssetSyncState{kCancelled, 1.0F, 40, 40}},
      {"network error", running, kNetworkError, {"phase"}, AssetSyncState{kNetworkError, 0.25F, 40, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_storage->remove(m_entity, typeInfo<AssetSyncState>().id);
    if (c.start) {
      put(*c.start);
    }
    m_writes.clear();
    setAssetSyncPhase(m_storage.get(), m_entity, c.requested);
    EXPECT_EQ(m_writes, c.writes);
    const std::optional<AssetSyncState> end = record();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->phase, c.end.phase);
    EXPECT_EQ(end->progress, c.end.progress);
    EXPECT_EQ(end->totalItemCount, c.end.totalItemCount);
    EXPECT_EQ(end->processedItemCount, c.end.processedItemCount);
  }

  const EntityId gone = m_storage->create();
  m_storage->destroy(gone);
  setAssetSyncPhase(m_storage.get(), gone, kComplete);
  EXPECT_FALSE(m_storage->contains(gone));
}

class SyncStateSerializationTest : public testing::AppTypesTest {};

TEST_F(SyncStateSerializationTest, ProgressIsNotSaved) {
  CatalogSyncState catalog = finishedRun();
  catalog.progress = 0.75F;
  AssetSyncState assets{AssetSyncPhase::kActive, 0.75F, 3, 2};
  const fyrne::Serializer serializer;

  auto catalogJson = serializer.toJson(fyrne::Any(catalog));
  ASSERT_TRUE(catalogJson) << catalogJson.error().message();
  EXPECT_FALSE((*catalogJson)->contains("progress"));
  auto catalogBack = serializer.fromJson(*catalogJson, typeInfo<CatalogSyncState>());
  ASSERT_TRUE(catalogBack) << catalogBack.error().message();
  EXPECT_EQ(catalogBack->tryGet<CatalogSyncState>()->progress, 0.0F);
  EXPECT_EQ(catalogBack->tryGet<CatalogSyncState>()->finishTime, catalog.finishTime);
  EXPECT_TRUE(catalogBack->tryGet<CatalogSyncState>()->isComplete);

  auto assetJson = serializer.toJson(fyrne::Any(assets));
  ASSERT_TRUE(assetJson) << assetJson.error().message();
  EXPECT_EQ((*assetJson)->dump(), R"({"phase":"kActive","processedItemCount":2,"totalItemCount":3})");
  auto assetBack = serializer.fromJson(*assetJson, typeInfo<AssetSyncState>());
  ASSERT_TRUE(assetBack) << assetBack.error().message();
  EXPECT_EQ(assetBack->tryGet<AssetSyncState>()->progress, 0.0F);
}

}  // namespace
}  // namespace qeth::app
