// Mirroring the audio assets of one product version from the cloud API below the data root,
// with the asset list's column table, directly and through the application controller.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/model/AppData.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/ProductAudioAsset.h"
#include "cloud/model/SyncedTag.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/detail/StorageSignalInterface.h"
#include "support/AppCloudTest.h"
#include "support/AppModuleCloudTest.h"

namespace qeth::app {
namespace {

using nlohmann::json;
using testing::apiPath;
using testing::jsonAnswer;
using fyrne::EntityId;
using fyrne::audio::AudioFileDetails;
using fyrne::audio::AudioFileMetaData;
using fyrne::audio::AudioFilePeakData;
using model::AssetListColumn;
using model::AssetSyncState;
using model::ProductAudioAsset;

constexpr const char* kAssetsRoute = "GET /client/api/v4/assets";

// The columns' full field names in table order.
const std::vector<std::string> kColumnNames = {
    "app.model.ProductAudioAsset.fileName",       "app.model.ProductAudioAsset.previewFileId",
    "app.model.ProductAudioAsset.uncompressedSize", "audio.model.AudioFileMetaData.category",
    "audio.model.AudioFileMetaData.subCategory",  "audio.model.AudioFileMetaData.name",
    "audio.model.AudioFileMetaData.description",  "audio.model.AudioFileMetaData.library",
    "audio.model.AudioFileMetaData.vendor",       "audio.model.AudioFileMetaData.comment",
    "audio.model.AudioFileDetails.sampleRate",    "audio.model.AudioFileDetails.bitDepth",
    "audio.model.AudioFileDetails.channelCount",  "audio.model.AudioFileDetails.durationSeconds",
};

json fileFormat() {
  return {{"fileType", "audio/x-wav"}, {"sampleRate", 48000.0}, {"bitDepth", 24},
          {"channelCount", 2},         {"frameCount", 96000},    {"durationSeconds", 2.0}};
}

// An original file; `withFormat` false leaves its format out.
json original(long long id, const std::string& name, bool withFormat = true, long long size = 1000) {
  // The size of 1000 is also the default the rows of the table test expect, so the two have to
  // change together.
  json file = {{"id", id}, {"fileType", 0}, {"filename", name}, {"size", size}, {"checksum", "c"}, {"isOriginal", true}};
  if (withFormat) {
    file["format"] = fileFormat();
  }
  return file;
}

// A file derived from the original; `inCloudStorage` absent leaves the flag out.
json derived(long long id, const std::string& name, std::optional<bool> inCloudStorage = true) {
  // With isOriginal false and no format, a derived file can only serve as a preview, not as the
  // file that makes the asset.
  json file = {{"id", id}, {"fileType", 0}, {"filename", name}, {"size", 10}, {"checksum", "c"}, {"isOriginal", false}};
  if (inCloudStorage) {
    file["isInCloudStorage"] = *inCloudStorage;
  }
  return file;
}

// An asset record; `extra` adds "metadata" or "compactPeakData".
json asset(long long id, std::vector<json> files, json extra = json::object()) {
  json record = {{"id", id}, {"files", std::move(files)}};
  record.update(extra);
  return record;
}

// The one page of assets; `totalCount` defaults to the number of items.
json assetsPage(const std::vector<json>& items, std::optional<int> totalCount = {}) {
  // A count that differs from the items sent lets a test separate the cloud's total from the
  // number of records received.
  return jsonAnswer(200, {{"items", items},
                          {"pageIndex", 0},
                          {"totalPages", 1},
                          {"totalCount", totalCount.value_or(static_cast<int>(items.size()))},
                          {"hasPreviousPage", false},
                          {"hasNextPage", false}});
}

// A simple asset with one original file.
json plainAsset(long long id) { return asset(id, {original(id * 10, "a" + std::to_string(id) + ".wav")}); }

AudioFilePeakData peaksOf(const json& compact) {
  // The type's own reader fills the value, so comparisons against this result show that the peaks
  // were handed on unchanged; they do not check the decoding itself. The Any starts with an empty
  // record for the reader to write into.
  fyrne::Any value(AudioFilePeakData{});
  AudioFilePeakData::fromJson(compact, value);
  return *value.tryGet<AudioFilePeakData>();
}

// Runs the asset sync directly, without the application controller, and reads its results back
// from the data root. A test calls startWith first, then sync, and then the readers below, which
// copy values out of the storage so that they outlive later syncs.
class ProductAssetSyncTest : public testing::AppCloudTest {
protected:
  // Starts with the given answers of the asset list, in order; the data root holds AppData and
  // the asset list's view state, as the user interface leaves them.
  void startWith(const std::vector<json>& answers) {
    // The answers are used up in order, one for each sync, since a sync makes a single asset
    // request.
    start({{"routes", {{kAssetsRoute, answers}}}});
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppData{}));
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListViewState{}));
  }

  fyrne::Result<int> sync(long long versionId) {
    return runner().run(actions::DoSyncProductAssets{versionId, true}, m_root);
  }

  // The asset entities by asset id.
  std::map<long long, EntityId> assets() {
    // Two entities with the same asset id would share one map entry, so the size of the map counts
    // distinct assets and not entities.
    std::map<long long, EntityId> result;
    for (const fyrne::EntityHandle& child : storage().view<ProductAudioAsset>(m_root)) {
      result[storage().getField<&ProductAudioAsset::assetId>(child.entity()).value()] = child.entity();
    }
    return result;
  }

  template <typename T>
  std::optional<T> componentOf(EntityId entity) {
    // A failed lookup and an empty slot both read as absent. The value is copied out, so it stays
    // usable after the entity is changed or destroyed.
    auto component = storage().get<T>(entity);
    if (!component || component->value() == nullptr) {
      return std::nullopt;
    }
    return *component->value();
  }

  // Reading a root without the component throws, so the sync state can only be asked for after a
  // sync or an explicit store, and the columns only after startWith.
  AssetSyncState syncState() { return componentOf<AssetSyncState>(m_root).value(); }
  fyrne::Array<AssetListColumn> columns() { return componentOf<model::AssetListViewState>(m_root).value().columns; }

  std::vector<std::string> assetQueries() {
    std::vector<std::string> queries;
    for (const json& request : api().requestsTo(apiPath("/assets"))) {
      queries.push_back(request.at("query"));
    }
    return queries;
  }
};

// The columns as (name, show, available) rows.
std::vector<std::tuple<std::string, bool, bool>> rowsOf(const fyrne::Array<AssetListColumn>& columns) {
  std::vector<std::tuple<std::string, bool, bool>> rows;
  for (const AssetListColumn& column : columns) {
    rows.emplace_back(column.fieldName, column.show, column.isAvailable);
  }
  return rows;
}

std::vector<bool> availability(const fyrne::Array<AssetListColumn>& columns) {
  std::vector<bool> flags;
  for (const AssetListColumn& column : columns) {
    flags.push_back(column.isAvailable);
  }
  return flags;
}

TEST_F(ProductAssetSyncTest, ImportsTheVersionsAssetsFromOnePage) {
  const json fixture = cloud::test::recordFixture("assets.json");
  startWith({jsonAnswer(200, fixture)});

  const auto result = sync(56);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(*result, 1) << "the second record has no files";
  // One query with a page size of -1 has to bring the whole set; a request for a further page
  // would add a second row here.
  EXPECT_EQ(assetQueries(), (std::vector<std::string>{"PageIndex=0&PageSize=-1&ProductVariantVersionId=56"}));

  const std::map<long long, EntityId> entities = assets();
  ASSERT_EQ(entities.size(), 1U);
  const EntityId entity = entities.at(70001);
  EXPECT_EQ(storage().getParent(entity), m_root);
  const ProductAudioAsset stored = componentOf<ProductAudioAsset>(entity).value();
  EXPECT_EQ(stored.assetId, 70001);
  EXPECT_EQ(stored.fileId, 80001);
  EXPECT_EQ(stored.previewFileId, 80002);
  EXPECT_EQ(stored.fileName, "Cello Sustain C3.wav");
  EXPECT_EQ(stored.uncompressedSize.value, 5292044U);
  const AudioFileDetails details = componentOf<AudioFileDetails>(entity).value();
  EXPECT_EQ(details.fileType, fyrne::audio::AudioFileType::kWav);
  EXPECT_EQ(details.sampleRate, 44100U);
  EXPECT_EQ(details.bitDepth, 24U);
  EXPECT_EQ(details.channelCount, 2U);
  EXPECT_EQ(details.frameCount, 882000U);
  EXPECT_EQ(details.durationSeconds, 20.0);
  const AudioFileMetaData metadata = componentOf<AudioFileMetaData>(entity).value();
  EXPECT_EQ(metadata.name, "Cello Sustain C3");
  EXPECT_EQ(metadata.category, "Strings");
  EXPECT_EQ(metadata.comment, "Recorded in hall B");
  EXPECT_EQ(componentOf<AudioFilePeakData>(entity), peaksOf(fixture["items"][0]["compactPeakData"]));
  EXPECT_TRUE(componentOf<cloud::model::SyncedTag>(entity));

  const AssetSyncState state = syncState();
  // The total of 2371 is the cloud's own figure and the 2 counts the records received, the one
  // without files included. Progress still ends at exactly 1, not at 2 of 2371.
  EXPECT_EQ(state.totalItemCount, 2371);
  EXPECT_EQ(state.processedItemCount, 2);
  EXPECT_EQ(state.progress, 1.0F);

  // Every column with its full name, shown by default except the size, and available: the one
  // asset fills every field.
  const fyrne::Array<AssetListColumn> table = columns();
  ASSERT_EQ(table.size(), kColumnNames.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(kColumnNames[i]);
    EXPECT_EQ(table[i].fieldName, kColumnNames[i]);
    EXPECT_EQ(table[i].show, i != 2);
    EXPECT_TRUE(table[i].isAvailable);
  }
}

// One record per row, all synced at once: which file makes the entity and which is the preview.
TEST_F(ProductAssetSyncTest, ChoosesTheOriginalAndThePreviewOfEachRecord) {
  const json peaks = {{"chn", 1}, {"fpv", 256}, {"a8", "AH+A/w=="}};
  // One record of the table with what it must become. For a record that is not written the ids are
  // placeholders and are not compared.
  struct Row {
    const char* label;
    json record;
    bool written;
    long long fileId;
    std::optional<long long> previewFileId;
    unsigned long long size = 1000;
  };
  // An original needs a format to make an entity, and the first that qualifies wins: 21, not 22. A
  // preview is a derived file whose name ends in opus, in lower case and with or without a dot, so
  // 42 is refused and 52 taken. File 62 is an original and 72 is flagged as not in cloud storage,
  // so neither is a preview. A size of -5 is stored as 0.
  const std::vector<Row> rows = {
      {"no original with a format", asset(1, {original(11, "a.wav", false), derived(12, "a.opus")}), false, 0, {}},
      {"two qualifying originals", asset(2, {original(21, "b1.wav"), original(22, "b2.wav")}), true, 21, {}},
      {"preview x.opus", asset(3, {original(31, "c.wav"), derived(32, "x.opus")}), true, 31, 32},
      {"preview x.OPUS", asset(4, {original(41, "d.wav"), derived(42, "x.OPUS")}), true, 41, {}},
      {"preview xopus", asset(5, {original(51, "e.wav"), derived(52, "xopus")}), true, 51, 52},
      {"original y.opus", asset(6, {original(61, "f.wav"), original(62, "y.opus", false)}), true, 61, {}},
      {"z.opus not in cloud storage", asset(7, {original(71, "g.wav"), derived(72, "z.opus", false)}), true, 71, {}},
      {"metadata without name", asset(8, {original(81, "h.wav")}, {{"metadata", {{"category", "Drums"}}}}), true, 81,
       {}},
      {"compact peaks", asset(9, {original(91, "i.wav")}, {{"compactPeakData", peaks}}), true, 91, {}},
      {"negative size", asset(10, {original(101, "j.wav", true, -5)}), true, 101, {}, 0},
  };
  std::vector<json> records;
  for (const Row& row : rows) {
    records.push_back(row.record);
  }
  startWith({assetsPage(records)});

  const auto result = sync(56);
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(*result, 9);
  const std::map<long long, EntityId> entities = assets();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const long long id = row.record.at("id");
    ASSERT_EQ(entities.contains(id), row.written);
    if (!row.written) {
      continue;
    }
    const EntityId entity = entities.at(id);
    const ProductAudioAsset stored = componentOf<ProductAudioAsset>(entity).value();
    EXPECT_EQ(stored.fileId, row.fileId);
    EXPECT_EQ(stored.previewFileId, row.previewFileId);
    EXPECT_EQ(stored.uncompressedSize.value, row.size);
    EXPECT_TRUE(componentOf<AudioFileDetails>(entity));
    // The metadata of asset 8 has a category but no name, and without a name the whole component
    // is left out, category included.
    EXPECT_FALSE(componentOf<AudioFileMetaData>(entity)) << "no record has metadata with a name";
    EXPECT_EQ(componentOf<AudioFilePeakData>(entity).has_value(), row.record.contains("compactPeakData"));
  }
  EXPECT_EQ(componentOf<AudioFilePeakData>(entities.at(9)), peaksOf(peaks));

  // A preview exists, no metadata does.
  std::vector<bool> expected(kColumnNames.size(), true);
  // Indexes 3 to 9 are the metadata columns, category to comment. They stay unavailable although
  // asset 8 sent a category, since nothing was stored for it.
  for (std::size_t i = 3; i <= 9; ++i) {
    expected[i] = false;
  }
  EXPECT_EQ(availability(columns()), expected);
}

TEST_F(ProductAssetSyncTest, ColumnsKeepTheUsersChoiceOnlyInTheirPlace) {
  const json metadata = {{"metadata", {{"name", "Kick"}, {"category", "Drums"}}}};
  startWith({assetsPage({asset(1, {original(10, "kick.wav")}, metadata), plainAsset(2)})});
  // The user hid the file name, showed the size and hid two columns that have moved since.
  model::AssetListViewState view;
  view.sortBy = kColumnNames[0];
  view.columnWidths["width"] = 120.0F;
  // A stored choice counts only when the column sits at the same index under the same name. Index
  // 0 matches and stays hidden, and index 2 matches and stays shown although its default is
  // hidden. Index 1 holds an unknown field and index 3 holds the name column, which belongs at 5,
  // so both places fall back to shown.
  view.columns = {
      {kColumnNames[0], false, true},
      {"app.model.ProductAudioAsset.removedField", false, true},
      {kColumnNames[2], true, true},
      {kColumnNames[5], false, true},
  };
  ASSERT_TRUE(storage().assignOrUpdate(m_root, view));

  ASSERT_TRUE(sync(56));
  const model::AssetListViewState after = componentOf<model::AssetListViewState>(m_root).value();
  ASSERT_EQ(after.columns.size(), kColumnNames.size());
  std::vector<std::string> names;
  std::vector<bool> shown;
  for (const AssetListColumn& column : after.columns) {
    names.push_back(column.fieldName);
    shown.push_back(column.show);
  }
  EXPECT_EQ(names, kColumnNames);
  std::vector<bool> expectedShown(kColumnNames.size(), true);
  expectedShown[0] = false;
  EXPECT_EQ(shown, expectedShown);
  // Only the two metadata fields some asset has are available besides the always available ones.
  std::vector<bool> expectedAvailable(kColumnNames.size(), true);
  // Index 1 is false because neither asset has a preview file. One asset with a field is enough:
  // only asset 1 has a name and a category, yet 3 and 5 are available.
  for (std::size_t i : {1U, 4U, 6U, 7U, 8U, 9U}) {
    expectedAvailable[i] = false;
  }
  EXPECT_EQ(availability(after.columns), expectedAvailable);
  EXPECT_EQ(after.sortBy, view.sortBy);
  EXPECT_EQ(after.columnWidths, view.columnWidths);
}

TEST_F(ProductAssetSyncTest, ResyncsUpdateInPlaceAndAnotherVersionReplacesTheSet) {
  const json first = assetsPage({plainAsset(1), plainAsset(2), plainAsset(3)});
  startWith({first, first, assetsPage({plainAsset(2), plainAsset(3), plainAsset(4)}), assetsPage({})});

  ASSERT_TRUE(sync(56));
  const std::map<long long, EntityId> before = assets();
  ASSERT_EQ(before.size(), 3U);
  const fyrne::TimePoint firstSync = componentOf<cloud::model::SyncedTag>(before.at(1)).value().syncedAt;

  // The pause puts the two syncs at different clock readings, so the strict comparison of their
  // tags holds.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto again = sync(56);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, 3);
  EXPECT_EQ(assets(), before) << "the same entity per asset";
  for (const auto& [id, entity] : before) {
    EXPECT_GT(componentOf<cloud::model::SyncedTag>(entity).value().syncedAt, firstSync) << id;
  }

  // Version 57 has assets 2, 3 and 4. Entities are matched by asset id whatever version brought
  // them, so 1 is destroyed, 2 and 3 keep their entities and 4 is new.
  const auto other = sync(57);
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, 3);
  const std::map<long long, EntityId> replaced = assets();
  EXPECT_FALSE(storage().contains(before.at(1)));
  EXPECT_EQ(replaced.at(2), before.at(2));
  EXPECT_EQ(replaced.at(3), before.at(3));
  EXPECT_TRUE(replaced.contains(4));

  const auto empty = sync(58);
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, 0);
  EXPECT_TRUE(assets().empty());
  // Every entity of the last set has to be gone from the storage, not merely moved away from the
  // root.
  for (const auto& [id, entity] : replaced) {
    EXPECT_FALSE(storage().contains(entity)) << id;
  }
  const AssetSyncState state = syncState();
  EXPECT_EQ(state.processedItemCount, 0);
  EXPECT_EQ(state.progress, 1.0F);
  // With no assets at all, even the columns that are otherwise available for every asset turn
  // unavailable. The table itself keeps all its rows.
  EXPECT_EQ(availability(columns()), std::vector<bool>(kColumnNames.size(), false));

  EXPECT_EQ(assetQueries(), (std::vector<std::string>{
                                "PageIndex=0&PageSize=-1&ProductVariantVersionId=56",
                                "PageIndex=0&PageSize=-1&ProductVariantVersionId=56",
                                "PageIndex=0&PageSize=-1&ProductVariantVersionId=57",
                                "PageIndex=0&PageSize=-1&ProductVariantVersionId=58",
                            }));
}

TEST_F(ProductAssetSyncTest, VersionZeroIsRefusedBeforeAnyRequest) {
  startWith({assetsPage({plainAsset(1)})});
  // A finished sync leaves progress at 1, so the 0.5 beside kComplete would not survive a rewrite.
  // The refusal must come before the sync touches the state, and all four fields are compared to
  // show it.
  const AssetSyncState earlier{AssetSyncPhase::kComplete, 0.5F, 7, 3};
  ASSERT_TRUE(storage().assignOrUpdate(m_root, earlier));

  const auto result = sync(0);
  ASSERT_FALSE(result);
  const auto* refusal = result.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(refusal, nullptr) << result.error().message();
  EXPECT_EQ(refusal->severity, fyrne::LogLevel::kWarning);
  EXPECT_EQ(refusal->details, "Product not found");
  EXPECT_TRUE(api().requests().empty());
  const AssetSyncState state = syncState();
  EXPECT_EQ(state.phase, earlier.phase);
  EXPECT_EQ(state.progress, earlier.progress);
  EXPECT_EQ(state.totalItemCount, earlier.totalItemCount);
  EXPECT_EQ(state.processedItemCount, earlier.processedItemCount);
}

// The sync on the queue "asset" while the cloud holds its answer ("waitFor": "go") until more
// than the progress interval has passed: the first record then reports progress and hands the
// imported assets over at once.
class HeldAssetSyncTest : public ProductAssetSyncTest {
protected:
  // The key has to match the one releaseAndFinish releases, or the answer never comes.
  static json held(json answer) {
    answer["waitFor"] = "go";
    return answer;
  }

  fyrne::AsyncHandle<int> startHeld(long long versionId) {
    // Earlier syncs of the same test are already in the request log, so the wait looks for a
    // request beyond them. When it succeeds, the sync is waiting on the held answer, and the pause
    // in releaseAndFinish falls within its run.
    const std::size_t before = api().requests().size();
    auto handle = runner().runAsync("asset", actions::DoSyncProductAssets{versionId, true}, m_root);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(host().tickUntil([&] { return api().requests().size() > before; }));
    return std::move(*handle);
  }

  void releaseAndFinish(fyrne::AsyncHandle<int>& handle) {
    // The 400 milliseconds have to stay above the progress interval. With a shorter pause the
    // first record might not report, and the tests that expect a hand-over during the import would
    // fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    api().release("go");
    EXPECT_TRUE(host().tickUntil([&] { return handle.isFinished(); }));
  }

  fyrne::detail::StorageSignalInterface& signals() {
    // The signals are not reached through the Storage type itself but by a cast, which gives null
    // for a storage that does not offer them.
    auto* signals = dynamic_cast<fyrne::detail::StorageSignalInterface*>(&storage());
    EXPECT_NE(signals, nullptr);
    return *signals;
  }
};

// Records the data root's sync state as the main storage shows it at each change.
struct SyncStateTrail {
  fyrne::Storage* storage = nullptr;
  std::vector<std::pair<int, float>> processedAndProgress;

  // A changed field and a newly assigned component both end in the same handler, which reads the
  // whole state; which field changed does not matter.
  void changed(EntityId entity, fyrne::TypeId type, fyrne::FieldId) { assigned(entity, type); }
  void assigned(EntityId entity, fyrne::TypeId type) {
    if (type != fyrne::typeInfo<AssetSyncState>().id) {
      return;
    }
    const AssetSyncState state = *storage->get<AssetSyncState>(entity)->value();
    processedAndProgress.emplace_back(state.processedItemCount, state.progress);
  }
};

TEST_F(HeldAssetSyncTest, ProgressStaysBelowOneUntilTheEnd) {
  // The cloud counts fewer assets than it sends.
  startWith({held(assetsPage({plainAsset(1), plainAsset(2), plainAsset(3)}, 1))});
  SyncStateTrail trail{&storage(), {}};
  {
    std::lock_guard guard(storage());
    // The false limits the signal to the root itself, where the sync state lives; the cancellation
    // test passes true to hear about the root's children.
    signals().onAssign(m_root, false).connect<&SyncStateTrail::assigned>(trail);
    signals().onUpdate(m_root, false).connect<&SyncStateTrail::changed>(trail);
  }

  fyrne::AsyncHandle<int> handle = startHeld(56);
  releaseAndFinish(handle);
  EXPECT_FALSE(handle.isCanceled());
  {
    // The listener is a local object, so it has to be disconnected before it goes away, and under
    // the lock so that the storage is not changing meanwhile.
    std::lock_guard guard(storage());
    signals().onAssign(m_root, false).disconnect<&SyncStateTrail::assigned>(trail);
    signals().onUpdate(m_root, false).disconnect<&SyncStateTrail::changed>(trail);
  }

  ASSERT_FALSE(trail.processedAndProgress.empty());
  EXPECT_EQ(trail.processedAndProgress.back(), std::make_pair(3, 1.0F));
  bool sawFirstRecord = false;
  for (const auto& [processed, progress] : trail.processedAndProgress) {
    if (processed == 1) {
      sawFirstRecord = true;
      // With a total of 1 the first record is already 1 of 1, so the cap brings it down to 0.99.
      // The second record would go beyond 1 without it.
      EXPECT_FLOAT_EQ(progress, 0.99F);
    }
    if (processed < 3) {
      EXPECT_LT(progress, 1.0F) << processed;
    }
  }
  EXPECT_TRUE(sawFirstRecord) << "the first record's progress was handed over during the import";
  EXPECT_EQ(syncState().totalItemCount, 1);
  EXPECT_EQ(assets().size(), 3U);
}

// Cancels the sync from the main storage's change signal when the first new asset appears.
struct CancelOnArrival {
  fyrne::AsyncHandle<int>* handle = nullptr;
  // Entities from before the sync. A signal for one of them must not count as an arrival.
  std::vector<EntityId> known;
  std::optional<EntityId> arrived;

  void assigned(EntityId entity, fyrne::TypeId type) {
    // Only the first new asset counts. Later signals return here, so cancel is called once.
    if (type != fyrne::typeInfo<ProductAudioAsset>().id || arrived || std::ranges::count(known, entity) > 0) {
      return;
    }
    arrived = entity;
    handle->cancel();
  }
};

// What the body's finalizer saw: its outcome and the assets in its own storage at the end.
struct BodyEnd {
  // Guards the two results: the finalizer writes them during the run and the test reads them
  // afterwards, possibly on different threads.
  std::mutex lock;
  std::optional<std::string> error;
  unsigned long long assetCount = 0;
};

TEST_F(HeldAssetSyncTest, CancelingDuringTheImportKeepsWhatIsThere) {
  startWith({assetsPage({plainAsset(1), plainAsset(2)}),
             held(assetsPage({plainAsset(3), plainAsset(4), plainAsset(5)}))});
  ASSERT_TRUE(sync(56));
  const std::map<long long, EntityId> stale = assets();
  const auto columnsBefore = rowsOf(columns());
  ASSERT_EQ(stale.size(), 2U);

  BodyEnd end;
  // Registered after the first sync, so it sees only the held one. It captures end by reference
  // and the root by value, and the storage it counts in is the body's own, which can hold imported
  // assets that have not reached the main storage.
  ASSERT_TRUE(runner().registerActionFinalizer<actions::DoSyncProductAssets>(
      [&end, root = m_root](const fyrne::ActionContext* context, const actions::DoSyncProductAssets&,
                            const fyrne::Result<fyrne::Any>& outcome) {
        std::lock_guard guard(end.lock);
        end.error = outcome ? std::nullopt : std::optional<std::string>(outcome.error().message());
        end.assetCount = context->storage()->count(root, fyrne::typeInfo<ProductAudioAsset>().id);
      }));
  fyrne::AsyncHandle<int> handle = startHeld(57);
  CancelOnArrival canceler{&handle, {stale.at(1), stale.at(2)}, {}};
  {
    std::lock_guard guard(storage());
    signals().onAssign(m_root, true).connect<&CancelOnArrival::assigned>(canceler);
  }
  releaseAndFinish(handle);
  {
    std::lock_guard guard(storage());
    signals().onAssign(m_root, true).disconnect<&CancelOnArrival::assigned>(canceler);
  }

  EXPECT_TRUE(handle.isCanceled());
  ASSERT_TRUE(canceler.arrived) << "an asset appeared during the import";
  {
    std::lock_guard guard(end.lock);
    EXPECT_EQ(end.error, "Action was canceled");
    EXPECT_EQ(end.assetCount, 5U) << "every record was imported before the cancellation was seen";
  }
  // The stale assets stay, as does the one handed over; the columns are as they were.
  const std::map<long long, EntityId> after = assets();
  // Only one new asset had been handed over when the cancel came. The other two were in the body's
  // storage alone and never reach this one, so 2 stale and 1 new make 3.
  EXPECT_EQ(after.size(), 3U);
  EXPECT_EQ(after.at(1), stale.at(1));
  EXPECT_EQ(after.at(2), stale.at(2));
  EXPECT_EQ(after.at(5), *canceler.arrived) << "the last record is imported first";
  // A cancelled run must not touch the column table, so it still describes the earlier set.
  EXPECT_EQ(rowsOf(columns()), columnsBefore);
}

// Records each phase the data root's asset sync takes, as the main storage shows it.
struct PhaseTrail {
  fyrne::Storage* storage = nullptr;
  std::vector<AssetSyncPhase> phases;

  void changed(EntityId entity, fyrne::TypeId type, fyrne::FieldId) { assigned(entity, type); }
  void assigned(EntityId entity, fyrne::TypeId type) {
    if (type != fyrne::typeInfo<AssetSyncState>().id) {
      return;
    }
    const AssetSyncPhase phase = storage->get<AssetSyncState>(entity)->value()->phase;
    // Progress updates repeat the phase, so only a change adds a row. A return to an earlier
    // phase, such as kPending after kActive, still counts.
    if (phases.empty() || phases.back() != phase) {
      phases.push_back(phase);
    }
  }
};

using ControllerAssetSyncTest = testing::AppCloudModuleTest;

// The hook queues the sync (kPending), its start makes it kActive, the body's fresh state reads
// kPending again, and the end callback sets the outcome's phase. A failed body's own writes do
// not reach the main storage.

TEST_F(ControllerAssetSyncTest, TheHookMovesThePhaseToItsEndAndCountsSuccess) {
  startApp({{kAssetsRoute, {assetsPage({plainAsset(1)})}}});
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListViewState{}));
  auto* signals = dynamic_cast<fyrne::detail::StorageSignalInterface*>(&storage());
  ASSERT_NE(signals, nullptr);
  // The order matters: the second case stops the fake cloud for good, and it starts from the
  // kComplete that the first leaves behind.
  const struct {
    const char* name;
    bool cloudDown;
    std::vector<AssetSyncPhase> phases;
    std::vector<std::string> metrics;
  } cases[] = {
      {"synced",
       false,
       {AssetSyncPhase::kPending, AssetSyncPhase::kActive, AssetSyncPhase::kPending, AssetSyncPhase::kComplete},
       {"quillomere_syncProductAssets_total"}},
      {"cloud stopped",
       true,
       {AssetSyncPhase::kPending, AssetSyncPhase::kActive, AssetSyncPhase::kNetworkError},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.cloudDown) {
      m_api->stop();
    }
    (void)telemetry().takeBuffered();
    PhaseTrail trail{&storage(), {}};
    {
      std::lock_guard guard(storage());
      signals->onAssign(m_root, false).connect<&PhaseTrail::assigned>(trail);
      signals->onUpdate(m_root, false).connect<&PhaseTrail::changed>(trail);
    }

    // This action only queues the sync; its success says nothing about the download, so the
    // outcome has to be awaited.
    ASSERT_TRUE(runner().run(fyrne::Any(actions::SyncProductAssets{56}), m_root));
    // In the second case the state still holds kComplete until the hook writes kPending. The wait
    // relies on run having done that write already, or it would end at once.
    const bool ended = host().tickUntil([&] {
      const auto state = component<AssetSyncState>(m_root);
      return state && state->phase != AssetSyncPhase::kPending && state->phase != AssetSyncPhase::kActive;
    });
    {
      std::lock_guard guard(storage());
      signals->onAssign(m_root, false).disconnect<&PhaseTrail::assigned>(trail);
      signals->onUpdate(m_root, false).disconnect<&PhaseTrail::changed>(trail);
    }
    // Checked only after the disconnect, because a failed assertion leaves the test at once and
    // would leave the local listener connected.
    ASSERT_TRUE(ended);

    EXPECT_EQ(trail.phases, c.phases);
    std::vector<std::string> metrics;
    for (const auto& metric : telemetry().takeBuffered().metrics) {
      // Other metrics may be in the buffer as well, so only those of this action are compared. A
      // failed sync is expected to report none.
      if (metric.name.find("syncProductAssets") != std::string::npos) {
        metrics.push_back(metric.name);
      }
    }
    EXPECT_EQ(metrics, c.metrics);
  }
  EXPECT_EQ(m_api->requestsTo(apiPath("/assets")).size(), 1U) << "the stopped cloud received nothing";
}

}  // namespace
}  // namespace qeth::app
