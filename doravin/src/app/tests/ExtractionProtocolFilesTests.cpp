// The protocol files: what SaveExtractionProtocol writes and LoadExtractionProtocol reads back.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/ProductVariant.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Serializer.h"
#include "support/AppTestHost.h"
#include "support/ProtocolItems.h"
#include "support/SerializationFixture.h"
#include "support/TempFolder.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using model::ExtractionProtocol;
using model::ExtractionProtocolItem;
using testing::itemsOf;

class ExtractionProtocolFilesTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    testing::GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
  }
  void TearDown() override {
    testing::GuiTestHooks::resetHooks();
    AppRuntimeTest::TearDown();
  }

  fyrne::Result<fyrne::Path> save(ExtractionProtocol protocol, bool temporary) {
    return host().runner().run(actions::SaveExtractionProtocol{std::move(protocol), temporary});
  }
  fyrne::Result<ExtractionProtocol> load(std::string name) {
    return host().runner().run(actions::LoadExtractionProtocol{std::move(name)});
  }
  fs::path native(std::string_view name) const { return m_folder.native("settings/protocol") / name; }

  fyrne::vfs::test::TempFolder m_folder;
};

ExtractionProtocol sampleProtocol() {
  ExtractionProtocol protocol;
  protocol.date = fyrne::TimePoint(std::chrono::seconds(1700000000));
  protocol.partnerId = 3;
  protocol.variantId = 12;
  protocol.versionId = 56;
  protocol.packageId = 34;
  protocol.archiveFileName = "34_2048_4096.zip";
  protocol.archiveFileSize = fyrne::ByteSize(2048U);
  protocol.archiveRootPath = fyrne::Path("/Strings");
  protocol.destPath = fyrne::Path("/lib/Strings");
  protocol.filePaths = {{fyrne::Path("Samples/b.wav"), 1000}, {fyrne::Path("a.txt"), 7}, {fyrne::Path("Samples/a.wav"), 0}};
  protocol.dirPaths = {{fyrne::Path("Samples"), 0}, {fyrne::Path("Samples/Empty"), 0}};
  return protocol;
}

void expectEqualProtocols(const ExtractionProtocol& actual, const ExtractionProtocol& expected) {
  EXPECT_EQ(actual.date, expected.date);
  EXPECT_EQ(actual.partnerId, expected.partnerId);
  EXPECT_EQ(actual.variantId, expected.variantId);
  EXPECT_EQ(actual.versionId, expected.versionId);
  EXPECT_EQ(actual.packageId, expected.packageId);
  EXPECT_EQ(actual.archiveFileName, expected.archiveFileName);
  EXPECT_EQ(actual.archiveFileSize, expected.archiveFileSize);
  EXPECT_EQ(actual.archiveRootPath, expected.archiveRootPath);
  EXPECT_EQ(actual.destPath, expected.destPath);
  EXPECT_EQ(itemsOf(actual.filePaths), itemsOf(expected.filePaths));
  EXPECT_EQ(itemsOf(actual.dirPaths), itemsOf(expected.dirPaths));
}

TEST_F(ExtractionProtocolFilesTest, SavedProtocolsLoadFieldByFieldUnderTheirTwoNames) {
  ASSERT_FALSE(fs::exists(native(""))) << "the save makes the protocol folder";
  const ExtractionProtocol final = sampleProtocol();
  ExtractionProtocol temporary = sampleProtocol();
  temporary.filePaths.resize(1);
  temporary.dirPaths.clear();

  const auto finalPath = save(final, false);
  ASSERT_TRUE(finalPath) << finalPath.error().message();
  EXPECT_EQ(*finalPath, m_folder.path("settings/protocol/12_34.protocol"));
  const auto temporaryPath = save(temporary, true);
  ASSERT_TRUE(temporaryPath) << temporaryPath.error().message();
  EXPECT_EQ(*temporaryPath, m_folder.path("settings/protocol/12_34.temp.protocol"));
  EXPECT_TRUE(fs::is_regular_file(native("12_34.protocol")));
  EXPECT_TRUE(fs::is_regular_file(native("12_34.temp.protocol")));

  struct Row {
    std::string name;
    const ExtractionProtocol& expected;
  };
  const Row rows[] = {
      {"12_34", final},
      {"12_34.protocol", final},
      {"12_34.temp.protocol", temporary},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto loaded = load(row.name);
    ASSERT_TRUE(loaded) << loaded.error().message();
    expectEqualProtocols(*loaded, row.expected);
  }

  // A second save of the same variant and package replaces the file.
  ExtractionProtocol replacement = sampleProtocol();
  replacement.versionId = 57;
  replacement.filePaths = {{fyrne::Path("c.wav"), 3}};
  ASSERT_TRUE(save(replacement, false));
  const auto reloaded = load("12_34");
  ASSERT_TRUE(reloaded) << reloaded.error().message();
  expectEqualProtocols(*reloaded, replacement);
  EXPECT_EQ(m_folder.names("settings/protocol"), (std::vector<std::string>{"12_34.protocol", "12_34.temp.protocol"}));
  // The owner's alone, whatever the process's umask allows.
  EXPECT_EQ(fs::status(native("")).permissions() & fs::perms::all, fs::perms::owner_all);
  for (const char* name : {"12_34.protocol", "12_34.temp.protocol"}) {
    EXPECT_EQ(fs::status(native(name)).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
  }
}

// The file holds nothing but the BSON form of the serializer's annotated document of the record,
// as an independent decoder reads it.
TEST_F(ExtractionProtocolFilesTest, TheFileIsTheSerializersBsonDocument) {
  const ExtractionProtocol protocol = sampleProtocol();
  ASSERT_TRUE(save(protocol, false));
  const std::string bytes = m_folder.read("settings/protocol/12_34.protocol");

  fyrne::Serializer serializer;
  serializer.mode = fyrne::Serializer::kAnnotated;
  auto document = serializer.toJson(fyrne::Any(protocol));
  ASSERT_TRUE(document);
  auto encoded = fyrne::Serializer::encodeBinary(*document, fyrne::BinaryFormat::kBson);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(bytes, std::string(encoded->begin(), encoded->end()));

  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  const fyrne::testing::ForeignDecode decoded = fyrne::testing::decodeWithPython(data, "bson");
  ASSERT_TRUE(decoded.document.has_value()) << decoded.skipReason;
  EXPECT_EQ(*decoded.document, **document);
  ASSERT_TRUE(decoded.document->contains("fyrne")) << "the framework header";
  const nlohmann::json& record = decoded.document->at("any");
  EXPECT_EQ(record.at("variantId"), 12);
  EXPECT_EQ(record.at("archiveRootPath"), "/Strings");
  EXPECT_EQ(record.at("filePaths").size(), 3U);
}

TEST_F(ExtractionProtocolFilesTest, FailuresGiveTheirTexts) {
  std::mt19937 generator(7);
  std::string randomBytes;
  for (int i = 0; i < 64; ++i) {
    randomBytes.push_back(static_cast<char>(generator() & 0xFFU));
  }
  const std::vector<std::uint8_t> randomData(randomBytes.begin(), randomBytes.end());
  const auto decoderError = fyrne::Serializer::decodeBinary(randomData, fyrne::BinaryFormat::kBson);
  ASSERT_FALSE(decoderError);

  // Another record in the annotated form: it decodes, but as something else than a protocol.
  fyrne::Serializer annotated;
  annotated.mode = fyrne::Serializer::kAnnotated;
  auto otherDocument = annotated.toJson(fyrne::Any(model::ProductVariant{}));
  ASSERT_TRUE(otherDocument);
  const auto otherRecord = fyrne::Serializer::encodeBinary(*otherDocument, fyrne::BinaryFormat::kBson);
  ASSERT_TRUE(otherRecord);

  struct Row {
    std::string label;
    std::function<void()> prepare;
    bool isSave;
    std::string loadName;
    std::string message;
  };
  const auto writeProtocol = [this](std::string_view content) { m_folder.write("settings/protocol/12_34.protocol", content); };
  const std::vector<Row> rows = {
      {"settings folder invalid (save)", [] { testing::GuiTestHooks::setAppSettingsPath(fyrne::Path()); }, true, "",
       "App settings path is invalid or not available"},
      {"settings folder invalid (load)", [] { testing::GuiTestHooks::setAppSettingsPath(fyrne::Path()); }, false,
       "12_34", "App settings path is invalid or not available"},
      {"a file named protocol", [this] { m_folder.write("settings/protocol", "x"); }, true, "",
       "Failed to create protocol directory"},
      {"missing file", [] {}, false, "12_34", "Protocol file does not exist"},
      {"a directory", [this] { fs::create_directories(native("12_34.protocol")); }, false, "12_34",
       "Protocol file is not a file"},
      {"empty file", [&] { writeProtocol(""); }, false, "12_34", "Protocol file is empty"},
      {"random bytes", [&] { writeProtocol(randomBytes); }, false, "12_34",
       "Failed to unserialize extraction protocol: " + std::string(decoderError.error().message())},
      {"another record", [&] { writeProtocol(std::string(otherRecord->begin(), otherRecord->end())); }, false, "12_34",
       "Unexpected error while loading extraction protocol"},
      {"leaving the folder", [] {}, false, "../x", "Invalid protocol file name"},
      {"leaving the folder below a name", [] {}, false, "a/../../x", "Invalid protocol file name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::error_code ignored;
    fs::remove_all(m_folder.native("settings"), ignored);
    testing::GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
    row.prepare();
    if (row.isSave) {
      const auto saved = save(sampleProtocol(), false);
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().message(), row.message);
    } else {
      const auto loaded = load(row.loadName);
      ASSERT_FALSE(loaded);
      EXPECT_EQ(loaded.error().message(), row.message);
    }
  }
}

}  // namespace
}  // namespace qeth::app
