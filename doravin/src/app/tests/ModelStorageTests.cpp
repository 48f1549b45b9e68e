/*
 * Checks how three application records, the download settings, the build facts and the asset
 * list's view state, pass through the fyrne storage and serializer. Each case builds its own
 * record or JSON text, sends it by one route (snapshot load, single record read, field write,
 * round trip or field comparison) and compares what comes out. The cases share no objects of their
 * own. A JSON read that should succeed is asserted before its value is used, so that a failure
 * prints the library's message.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/model/AppData.h"
#include "app/model/AssetListViewState.h"
#include "app/model/DownloadSettings.h"
#include "fyrne/Any.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/AppTypesFixture.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::Any;
using fyrne::typeInfo;
using Json = nlohmann::json;

class ModelStorageTest : public testing::AppTypesTest {
protected:
  static std::unique_ptr<Json> parse(std::string_view text) { return std::make_unique<Json>(Json::parse(text)); }

  // The three columns carry different flag pairs (shown and available, hidden and available, shown
  // and unavailable), so a reader that swapped the flags or the column order would be caught. Both
  // widths, 240.5 and 64, are exact in a float, which lets the round trip compare them with plain
  // equality.
  static AssetListViewState assetList() {
    AssetListViewState state;
    state.sortBy = "app.model.ProductAudioAsset.fileName";
    state.sortOrder = ListSortOrder::kDesc;
    state.textFilter = "rain -thunder";
    state.columns = {{"app.model.ProductAudioAsset.fileName", true, true},
                     {"app.model.ProductAudioAsset.previewFileId", false, true},
                     {"fyrne.model.AudioFileDetails.sampleRate", true, false}};
    state.columnWidths["app.model.ProductAudioAsset.fileName"] = 240.5F;
    state.columnWidths["fyrne.model.AudioFileDetails.sampleRate"] = 64.0F;
    return state;
  }

  // Columns take no part in the record's equality, so they are compared here.
  static void expectSameAssetList(const AssetListViewState& actual, const AssetListViewState& expected) {
    EXPECT_EQ(actual.sortBy, expected.sortBy);
    EXPECT_EQ(actual.sortOrder, expected.sortOrder);
    EXPECT_EQ(actual.textFilter, expected.textFilter);
    // The loop indexes both arrays by the size of the first, so a difference in size has to stop
    // here. The assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.columns.size(), expected.columns.size());
    for (std::size_t i = 0; i < actual.columns.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(actual.columns[i].fieldName, expected.columns[i].fieldName);
      EXPECT_EQ(actual.columns[i].show, expected.columns[i].show);
      EXPECT_EQ(actual.columns[i].isAvailable, expected.columns[i].isAvailable);
    }
    EXPECT_EQ(actual.columnWidths, expected.columnWidths);
  }
};

// The text asks for 9 concurrent downloads and the loaded record holds 4: the limit is applied on
// the way in, so code that reads the component sees a bounded number.
TEST_F(ModelStorageTest, RestoredDownloadSettingsAreClamped) {
  fyrne::detail::JsonSnapshotSchema schema;
  fyrne::detail::JsonSnapshotSchema::EntitySchema& root = schema.addArchetype("UserData");
  root.allowComponent(typeInfo<DownloadSettings>().id);
  schema.setRootArchetype(root);
  auto loaded = fyrne::Serializer{}.loadSnapshot(
      parse(R"([{"DownloadSettings":{"defaultContentPath":"/data/content","defaultTempPath":"/data/tmp",)"
            R"("defaultFolderStructure":"kBrandProduct","alwaysAskForLocation":false,"maxConcurrentDownloads":9}}])"),
      schema);
  ASSERT_TRUE(loaded) << loaded.error().message();
  auto settings = (*loaded)->get<DownloadSettings>(fyrne::EntityId{1});
  ASSERT_TRUE(settings) << settings.error().message();
  EXPECT_EQ(settings->value()->maxConcurrentDownloads, 4);
  EXPECT_EQ(settings->value()->defaultFolderStructure, ProductFolderStructure::kBrandProduct);
  EXPECT_EQ(settings->value()->defaultTempPath, fyrne::Path("/data/tmp"));
}

TEST_F(ModelStorageTest, ReadingWithoutARequiredFieldFailsWithItsFullName) {
  // The enumeration is given as the number 1 here and by name in the snapshot above. Compared with
  // that text only the temp path is left out, and the message must name it with its type's full
  // name.
  auto read = fyrne::Serializer{}.fromJson(parse(R"({"defaultContentPath":"/data/content","defaultFolderStructure":1,)"
                                                 R"("alwaysAskForLocation":true,"maxConcurrentDownloads":2})"),
                                           typeInfo<DownloadSettings>());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "Non-optional field \"app.model.DownloadSettings.defaultTempPath\" is missing");
}

TEST_F(ModelStorageTest, ReadOnlyBuildFactsAreRefusedByTheStorage) {
  fyrne::detail::ScratchStorage storage;
  const fyrne::EntityId root = storage.create();
  ASSERT_TRUE(storage.assign(root, fyrne::ComponentData<>(AppData{})));

  auto written = storage.setField(root, typeInfo<AppData>().getField("projectName"), Any("Other"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "Field can not be set");
  EXPECT_EQ(storage.get<AppData>(root)->value()->projectName, "Doravin");

  // The save times are the record's writable part.
  const fyrne::TimePoint savedAt{std::chrono::nanoseconds{1'780'000'000'000'000'000LL}};
  ASSERT_TRUE(storage.setField(root, typeInfo<AppData>().getField("userSavedAt"), Any(savedAt)));
  EXPECT_EQ(storage.get<AppData>(root)->value()->userSavedAt, savedAt);
}

TEST_F(ModelStorageTest, AssetListRoundTripsThroughJsonAndMessagePack) {
  const AssetListViewState state = assetList();
  const fyrne::Serializer serializer;
  auto written = serializer.toJson(Any(state));
  ASSERT_TRUE(written) << written.error().message();

  auto fromJson = serializer.fromJson(*written, typeInfo<AssetListViewState>());
  ASSERT_TRUE(fromJson) << fromJson.error().message();
  expectSameAssetList(*fromJson->tryGet<AssetListViewState>(), state);

  // The document that was just read from is encoded here, so the second half also relies on
  // fromJson having left it as it was.
  auto bytes = fyrne::Serializer::encodeBinary(*written, fyrne::BinaryFormat::kMessagePack);
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto decoded = fyrne::Serializer::decodeBinary(*bytes, fyrne::BinaryFormat::kMessagePack);
  ASSERT_TRUE(decoded) << decoded.error().message();
  auto fromBinary = serializer.fromJson(*decoded, typeInfo<AssetListViewState>());
  ASSERT_TRUE(fromBinary) << fromBinary.error().message();
  expectSameAssetList(*fromBinary->tryGet<AssetListViewState>(), state);
}

TEST_F(ModelStorageTest, ColumnWidthReadFromAnIntegerIsAFloat) {
  // The width of b is written as 120, without a decimal point, and the JSON parser keeps such a
  // number as an integer. The reader must convert it, or whole-number widths would fail to load.
  auto read = fyrne::Serializer{}.fromJson(
      parse(R"({"sortBy":"","sortOrder":"kAsc","textFilter":"","columns":[],"columnWidths":{"b":120,"a":80.5}})"),
      typeInfo<AssetListViewState>());
  ASSERT_TRUE(read) << read.error().message();
  const fyrne::Dictionary<float>& widths = read->tryGet<AssetListViewState>()->columnWidths;
  ASSERT_EQ(widths.size(), 2U);
  EXPECT_EQ(widths.begin()->key, "a");
  EXPECT_FLOAT_EQ(widths.find("b")->value, 120.0F);
}

TEST_F(ModelStorageTest, ColumnWidthsAreKeptInKeyOrder) {
  const std::vector<std::string> keys = {"size", "Name", "name", "nam", "duration"};
  AssetListViewState forward;
  AssetListViewState backward;
  // Each key gets its index in keys as its width in both records; only the insertion order
  // differs. In the first round forward gets size = 0 while backward gets duration = 4, and after
  // five rounds both hold the same five pairs.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    forward.columnWidths[keys[i]] = static_cast<float>(i);
    backward.columnWidths[keys[keys.size() - 1 - i]] = static_cast<float>(keys.size() - 1 - i);
  }
  std::vector<std::string> order;
  for (const auto& entry : forward.columnWidths) {
    order.push_back(entry.key);
  }
  // Order is by character code: the capital N comes before the lower-case letters, and nam comes
  // before name because it is a prefix of it.
  EXPECT_EQ(order, (std::vector<std::string>{"Name", "duration", "nam", "name", "size"}));
  const fyrne::FieldInfo& widths = typeInfo<AssetListViewState>().getField("columnWidths");
  // The comparison takes the whole records and picks the field out itself, so the dictionaries are
  // not passed directly.
  EXPECT_TRUE(widths.functions->equals(Any(forward), Any(backward)));

  // Writing an existing key changes that value only.
  forward.columnWidths["nam"] = 99.0F;
  EXPECT_EQ(forward.columnWidths.size(), keys.size());
  EXPECT_FLOAT_EQ(forward.columnWidths.find("nam")->value, 99.0F);
  EXPECT_FLOAT_EQ(forward.columnWidths.find("name")->value, 2.0F);
  EXPECT_FALSE(widths.functions->equals(Any(forward), Any(backward)));

  // A width that is not a number equals nothing, itself included.
  AssetListViewState broken;
  broken.columnWidths["size"] = std::numeric_limits<float>::quiet_NaN();
  const Any brokenValue = Any(broken);
  // The same object stands on both sides, so a comparison that took a shortcut for equal addresses
  // would give true and fail here. The record as a whole is unequal because of this one field.
  EXPECT_FALSE(widths.functions->equals(brokenValue, brokenValue));
  EXPECT_FALSE(brokenValue.equals(brokenValue));
}

}  // namespace
}  // namespace qeth::app
