/*
 * Checks the audio asset records on their way from a cloud body to the framework's audio types.
 * The first two tests work on the page in assets.json: one reads it into typed structs, writes it
 * back and compares the JSON, the other breaks it at one key per case and expects the read to
 * fail. The later tests build records in code and call toAudioFileDetails and toAudioFileMetaData,
 * or go through Any conversions and registered field setters. Both page tests address assets and
 * files by position, so a reordered assets.json needs changes in both.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "support/CloudModelFixture.h"

#include "cloud/model/QvAudioAsset.h"
#include "cloud/model/QvAudioAssetFile.h"
#include "cloud/model/QvAudioAssetFileFormat.h"
#include "cloud/model/QvAudioAssetFileType.h"
#include "cloud/model/QvAudioAssetMetaData.h"
#include "cloud/model/QvAudioAssetsWithPagination.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::audio::AudioFileType;
using fyrne::audio::AudioSampleType;
using fyrne::typeInfo;
using nlohmann::json;
using testing::CloudModelTest;
using testing::fieldOps;
using testing::held;

using AudioAssetRecordsTests = CloudModelTest;

TEST_F(AudioAssetRecordsTests, AssetPageReadsIntoTypedAssets) {
  const std::string text = testData("assets.json");
  const auto read = readBody(text, typeInfo<QvAudioAssetsWithPagination>());
  const auto& page = held<QvAudioAssetsWithPagination>(read);
  EXPECT_EQ(page.pageIndex, 0);
  EXPECT_EQ(page.totalPages, 12);
  EXPECT_EQ(page.totalCount, 2371);
  EXPECT_FALSE(page.hasPreviousPage);
  EXPECT_TRUE(page.hasNextPage);
  ASSERT_EQ(page.items.size(), 2U);

  const QvAudioAsset& full = page.items[0];
  EXPECT_EQ(full.id, 70001);
  ASSERT_TRUE(full.metadata.has_value());
  EXPECT_EQ(full.metadata->name, "Cello Sustain C3");
  EXPECT_EQ(full.metadata->description, "Long bowed note, close microphones");
  EXPECT_EQ(full.metadata->category, "Strings");
  EXPECT_EQ(full.metadata->subCategory, "Cello");
  EXPECT_EQ(full.metadata->library, "Cinematic Strings");
  EXPECT_EQ(full.metadata->vendor, "Northwind Audio");
  EXPECT_EQ(full.metadata->comment, "Recorded in hall B");
  EXPECT_EQ(full.ucs, (fyrne::audio::AudioFileUCSData{"MUSCInst", "Cello Sustain C3", "NWA", "CSTR", "LONG", "Bowed",
                                                      "take 3"}));
  ASSERT_TRUE(full.compactPeakData.has_value());
  EXPECT_EQ(full.compactPeakData->channelCount, 2U);
  // In the values checked next, the upper 16 bits hold the high end of a peak and the lower 16
  // bits its low end. Byte 64 gives 8192 (0x2000) and -8192 (0xE000), hence 0x2000E000; byte 255
  // gives 32640 and -32640, hence 0x7F808080.
  EXPECT_EQ(full.compactPeakData->framesPerValue, 512U);
  // Each byte b of the compact form stands for the peak -(b * 128) to b * 128.
  EXPECT_EQ(full.compactPeakData->values,
            (fyrne::Array<unsigned int>{0x00000000U, 0x2000E000U, 0x4000C000U, 0x7F808080U}));

  ASSERT_EQ(full.files.size(), 3U);
  const QvAudioAssetFile& original = full.files[0];
  EXPECT_EQ(original.id, 80001);
  EXPECT_EQ(original.fileType, QvAudioAssetFileType::kAudio);
  EXPECT_EQ(original.filename, "Cello Sustain C3.wav");
  EXPECT_EQ(original.size, 5292044);
  EXPECT_EQ(original.checksum, "6f1ed002ab5595859014ebf0951522d9");
  EXPECT_EQ(original.isOriginal, true);
  EXPECT_EQ(original.isInCloudStorage, false);
  ASSERT_TRUE(original.format.has_value());
  // The text is kept as it was sent. It becomes an AudioFileType only in toAudioFileDetails, which
  // finds "wav" inside it.
  EXPECT_EQ(original.format->fileType, "audio/x-wav");
  EXPECT_EQ(original.format->sampleRate, 44100.0);
  EXPECT_EQ(original.format->sampleType, AudioSampleType::kInt);
  EXPECT_EQ(original.format->bitDepth, 24);
  EXPECT_EQ(original.format->channelCount, 2);
  EXPECT_EQ(original.format->frameCount, 882000);
  EXPECT_EQ(original.format->durationSeconds, 20.0);

  const QvAudioAssetFile& preview = full.files[1];
  EXPECT_EQ(preview.id, 80002);
  EXPECT_EQ(preview.filename, "Cello Sustain C3.opus");
  EXPECT_EQ(preview.isOriginal, false);
  EXPECT_EQ(preview.isInCloudStorage, true);
  EXPECT_FALSE(preview.format.has_value());

  const QvAudioAssetFile& peaks = full.files[2];
  EXPECT_EQ(peaks.id, 80003);
  EXPECT_EQ(peaks.fileType, QvAudioAssetFileType::kPeakData);
  EXPECT_EQ(peaks.size, 2048);
  // Absent is not the same as false here: the preview above states false for isOriginal, while
  // this file says nothing. Code that reads these flags has to handle three states.
  EXPECT_FALSE(peaks.isOriginal.has_value());
  EXPECT_FALSE(peaks.isInCloudStorage.has_value());
  EXPECT_FALSE(peaks.format.has_value());

  const QvAudioAsset& bare = page.items[1];
  EXPECT_EQ(bare.id, 70002);
  EXPECT_FALSE(bare.metadata.has_value());
  EXPECT_FALSE(bare.ucs.has_value());
  EXPECT_FALSE(bare.compactPeakData.has_value());
  EXPECT_TRUE(bare.files.empty());

  // Written back, absent members leave no key. (A JSON object of the library keeps its keys
  // sorted, so only the set of keys shows here.)
  const json written = writeBody(*read);
  const json& items = written["items"];
  auto keysOf = [](const json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
      keys.push_back(key);
    }
    // Sorted so that the comparison with the literal lists below does not depend on the order in
    // which the object gives its keys.
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  // The empty file list still writes its key, unlike the absent optionals metadata, ucs and
  // compactPeakData. An array that is not optional appears even with nothing in it.
  EXPECT_EQ(keysOf(items[1]), (std::vector<std::string>{"files", "id"}));
  EXPECT_EQ(items[1], json::parse(R"({"id": 70002, "files": []})"));
  EXPECT_EQ(keysOf(items[0]), (std::vector<std::string>{"compactPeakData", "files", "id", "metadata", "ucs"}));
  EXPECT_EQ(keysOf(items[0]["files"][2]), (std::vector<std::string>{"checksum", "fileType", "filename", "id", "size"}));
  // The files come back as sent, with the enums by name.
  json files = json::parse(text)["items"][0]["files"];
  // Writing uses the registered enum names whatever form was read, so the names are put into the
  // expected JSON first. The second file has no format, and the third has neither a format nor a
  // sample type to replace.
  files[0]["fileType"] = "kAudio";
  files[0]["format"]["sampleType"] = "kInt";
  files[1]["fileType"] = "kAudio";
  files[2]["fileType"] = "kPeakData";
  EXPECT_EQ(items[0]["files"], files);
  // The metadata holds only texts, so it must come back exactly as sent, with nothing replaced.
  EXPECT_EQ(items[0]["metadata"], json::parse(text)["items"][0]["metadata"]);

  // A page without assets is valid, even with a total of 0 pages, and must not be taken for a
  // damaged one.
  const auto empty = readBody(R"({"items": [], "pageIndex": 0, "totalPages": 0, "totalCount": 0,
                                  "hasPreviousPage": false, "hasNextPage": false})",
                              typeInfo<QvAudioAssetsWithPagination>());
  EXPECT_TRUE(held<QvAudioAssetsWithPagination>(empty).items.empty());
}

// One damaged member fails the whole page, naming the field it failed at.
TEST_F(AudioAssetRecordsTests, HostilePagesAreRefused) {
  // One way to damage the page: `at` points to the object that holds `key`, and `value` is JSON
  // text, so a string value carries its own quotes. An empty `value` can stand for erasing because
  // it is not valid JSON itself.
  struct Case {
    std::string what;
    json::json_pointer at;
    std::string_view key;
    std::string_view value;  // the key is erased when empty
    std::string_view error;  // exact when it begins with "Failed", else a part
  };
  // The cases cover missing required keys, wrong JSON kinds and enum numbers past the last value,
  // such as fileType 2 where kPeakData is 1. The last case damages the second asset, which shows
  // that a readable first asset does not rescue the page. Only the first error is compared in
  // full; it shows how each level puts its own field in front of the inner message.
  const Case cases[] = {
      {"file without filename", json::json_pointer("/items/0/files/1"), "filename", "",
       R"(Failed to unserialize field cloud.model.QvAudioAssetsWithPagination.items: )"
       R"(Failed to unserialize field cloud.model.QvAudioAsset.files: )"
       R"(Non-optional field "cloud.model.QvAudioAssetFile.filename" is missing)"},
      {"metadata \"x\"", json::json_pointer("/items/0"), "metadata", R"("x")",
       "cloud.model.QvAudioAsset.metadata: Invalid data, expected object"},
      {"peak data without payload", json::json_pointer("/items/0"), "compactPeakData", R"({"chn": 2, "fpv": 512})",
       "cloud.model.QvAudioAsset.compactPeakData"},
      {"peak data whose payload does not fit the channels", json::json_pointer("/items/0"), "compactPeakData",
       R"({"chn": 3, "fpv": 512, "a8": "AECA/w=="})", "cloud.model.QvAudioAsset.compactPeakData"},
      {"ucs without catId", json::json_pointer("/items/0/ucs"), "catId", "",
       R"(Non-optional field "audio.model.AudioFileUCSData.catId" is missing)"},
      {"isOriginal \"yes\"", json::json_pointer("/items/0/files/0"), "isOriginal", R"("yes")",
       "cloud.model.QvAudioAssetFile.isOriginal"},
      {"sampleType 3", json::json_pointer("/items/0/files/0/format"), "sampleType", "3",
       "cloud.model.QvAudioAssetFileFormat.sampleType"},
      {"sampleRate true", json::json_pointer("/items/0/files/0/format"), "sampleRate", "true",
       "cloud.model.QvAudioAssetFileFormat.sampleRate"},
      {"fileType 2", json::json_pointer("/items/0/files/2"), "fileType", "2", "cloud.model.QvAudioAssetFile.fileType"},
      {"files {}", json::json_pointer("/items/1"), "files", "{}", "cloud.model.QvAudioAsset.files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from assets.json, so damage from one case does not pile up in the
    // next and hide its error.
    const std::string page = damaged("assets.json", c.at, c.key, c.value);
    expectReadRefused(readBody(page, typeInfo<QvAudioAssetsWithPagination>()), c.error);
  }
}

// The valid starting point that the format cases change one field at a time. The values follow the
// struct's field order, so a field added or moved there shifts them. The numbers agree with each
// other, 96000 frames at 48000 Hz being 2.0 seconds, but the conversion copies the duration and
// does not work it out.
QvAudioAssetFileFormat wavFormat() {
  return QvAudioAssetFileFormat{"audio/x-wav", 48000.0, AudioSampleType::kFloat, 32, 2, 96000, 2.0};
}

// The details never fail; numbers they cannot hold become 0 (unknown) instead of wrapping.
TEST_F(AudioAssetRecordsTests, FormatToFileDetails) {
  struct TypeCase {
    std::optional<std::string> text;
    AudioFileType type;
  };
  // The first text contains both "ogg" and "opus" and must give Opus, which holds only while
  // "opus" is searched first. "x-wave" matches through "wav", and "mpeg mp3" through "mp3", as
  // "mpeg" is not a known name. The empty and the absent text return before the search begins.
  const TypeCase types[] = {
      {"audio/ogg; codecs=opus", AudioFileType::kOpus},
      {"OGG Vorbis", AudioFileType::kOgg},
      {"x-wave", AudioFileType::kWav},
      {"FLAC", AudioFileType::kFlac},
      {"mpeg mp3", AudioFileType::kMp3},
      {"aiff", AudioFileType::kUnknown},
      {"", AudioFileType::kUnknown},
      {std::nullopt, AudioFileType::kUnknown},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.text.value_or("absent"));
    QvAudioAssetFileFormat format = wavFormat();
    format.fileType = c.text;
    const auto details = format.toAudioFileDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->fileType, c.type);
  }

  // This result is also the base of the expected details below, so it is checked in full before
  // the number cases build on it.
  const auto wav = wavFormat().toAudioFileDetails();
  ASSERT_TRUE(wav);
  EXPECT_EQ(*wav, (fyrne::audio::AudioFileDetails{AudioFileType::kWav, 48000, AudioSampleType::kFloat, 32, 2,
                                                 fyrne::audio::AudioChannelLayout{}, 96000, 2.0}));

  struct NumberCase {
    std::string what;
    QvAudioAssetFileFormat format;
    fyrne::audio::AudioFileDetails details;
  };
  // Applies one change to a fresh valid format and returns it, so that each case differs from the
  // baseline in a single field.
  auto with = [](auto change) {
    QvAudioAssetFileFormat format = wavFormat();
    change(format);
    return format;
  };
  // Applies the matching change to a copy of the converted baseline. Comparing whole records then
  // also proves that one unusable number leaves the other fields intact.
  auto expected = [&wav](auto change) {
    fyrne::audio::AudioFileDetails details = *wav;
    change(details);
    return details;
  };
  using Format = QvAudioAssetFileFormat;
  using Details = fyrne::audio::AudioFileDetails;
  // The rate limit is 4294967295 + 1. A rate of 4294967295.5 is below it and truncates to
  // 4294967295, while 4294967296.0 reaches it and gives 0. NaN fails every comparison, so it ends
  // up as 0 too. These checks must come before the cast, since casting a double outside the
  // target's range is undefined. Unchecked, a bit depth of -1 would wrap to 4294967295.
  const NumberCase numbers[] = {
      {"sample rate 44100.9", with([](Format& f) { f.sampleRate = 44100.9; }),
       expected([](Details& d) { d.sampleRate = 44100; })},
      {"sample rate 4294967295.5", with([](Format& f) { f.sampleRate = 4294967295.5; }),
       expected([](Details& d) { d.sampleRate = 4294967295U; })},
      {"sample rate -1", with([](Format& f) { f.sampleRate = -1.0; }), expected([](Details& d) { d.sampleRate = 0; })},
      {"sample rate NaN", with([](Format& f) { f.sampleRate = std::numeric_limits<double>::quiet_NaN(); }),
       expected([](Details& d) { d.sampleRate = 0; })},
      {"sample rate 5e9", with([](Format& f) { f.sampleRate = 5e9; }), expected([](Details& d) { d.sampleRate = 0; })},
      {"sample rate 2^32", with([](Format& f) { f.sampleRate = 4294967296.0; }),
       expected([](Details& d) { d.sampleRate = 0; })},
      {"sample type absent", with([](Format& f) { f.sampleType.reset(); }),
       expected([](Details& d) { d.sampleType = AudioSampleType::kUnknown; })},
      {"bit depth -1", with([](Format& f) { f.bitDepth = -1; }), expected([](Details& d) { d.bitDepth = 0; })},
      {"channel count -1", with([](Format& f) { f.channelCount = -1; }),
       expected([](Details& d) { d.channelCount = 0; })},
      {"frame count -1", with([](Format& f) { f.frameCount = -1; }), expected([](Details& d) { d.frameCount = 0; })},
      {"duration -2.5", with([](Format& f) { f.durationSeconds = -2.5; }),
       expected([](Details& d) { d.durationSeconds = 0.0; })},
      {"duration infinite", with([](Format& f) { f.durationSeconds = std::numeric_limits<double>::infinity(); }),
       expected([](Details& d) { d.durationSeconds = 0.0; })},
      {"duration NaN", with([](Format& f) { f.durationSeconds = std::numeric_limits<double>::quiet_NaN(); }),
       expected([](Details& d) { d.durationSeconds = 0.0; })},
  };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.what);
    const auto details = c.format.toAudioFileDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(*details, c.details);
    // The layout stays at its default even with two channels: the conversion does not derive a
    // layout from the channel count.
    EXPECT_EQ(details->channelLayout, fyrne::audio::AudioChannelLayout{});
  }
}

TEST_F(AudioAssetRecordsTests, MetaDataToFileMetaData) {
  const QvAudioAssetMetaData full{"Cello Sustain C3", "Long bowed note", "Strings", "Cello", "Cinematic Strings",
                                  "Northwind Audio", "Recorded in hall B"};
  const auto converted = full.toAudioFileMetaData();
  ASSERT_TRUE(converted) << converted.error().message();
  EXPECT_EQ(*converted, (fyrne::audio::AudioFileMetaData{"Cello Sustain C3", "Long bowed note", "Strings",
                                                         "Cello", "Cinematic Strings", "Northwind Audio",
                                                         "Recorded in hall B"}));

  // Only the name is taken away, so the other six texts cannot make up for it.
  QvAudioAssetMetaData unnamed = full;
  unnamed.name.reset();
  const auto missing = unnamed.toAudioFileMetaData();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "Missing name");

  // An empty text and an absent one stay different through the conversion: the empty name is
  // accepted, the empty category arrives as "", and the fields left unset arrive as nullopt.
  QvAudioAssetMetaData sparse;
  sparse.name = "";
  sparse.category = "";
  const auto emptyName = sparse.toAudioFileMetaData();
  ASSERT_TRUE(emptyName) << emptyName.error().message();
  EXPECT_EQ(*emptyName, (fyrne::audio::AudioFileMetaData{"", std::nullopt, "", std::nullopt, std::nullopt,
                                                         std::nullopt, std::nullopt}));
}

TEST_F(AudioAssetRecordsTests, FileTypeConversions) {
  // Text converts by name or by label without regard to case, or as a number. The number reading
  // is lenient: a leading space and trailing characters are passed over, so " 1" and "1x" both
  // give 1.
  for (std::string_view text : {"kPeakData", "peakdata", "1", " 1", "1x"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Any(std::string(text)).tryConvert<QvAudioAssetFileType>(), QvAudioAssetFileType::kPeakData);
  }
  // Names get no such leniency: the trailing space keeps "PeakData " from matching, and it does
  // not start with a number either. The numbers 2 and -1 match no enumerator.
  for (std::string_view text : {"PeakData ", "2", "-1", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Any(std::string(text)).tryConvert<QvAudioAssetFileType>().has_value());
  }
  // Cut down to the enum's 32 bits, 2^32 would become 0 and pass for kAudio, so the range has to
  // be checked on the full value.
  EXPECT_FALSE(Any(4294967296LL).tryConvert<QvAudioAssetFileType>().has_value());
  EXPECT_FALSE(Any(-1).tryConvert<QvAudioAssetFileType>().has_value());
  // Converting back gives the name "kPeakData", not the label "PeakData".
  EXPECT_EQ(Any(QvAudioAssetFileType::kPeakData).tryConvert<std::string>(), "kPeakData");

  const auto& fileType = fieldOps<QvAudioAssetFile>("fileType");
  Any file{QvAudioAssetFile{}};
  Any one{1U};
  EXPECT_TRUE(fileType.setter(file, one));
  EXPECT_EQ(file.tryGet<QvAudioAssetFile>()->fileType, QvAudioAssetFileType::kPeakData);
  // 2U has the accepted type but no enumerator; the signed 1 has a valid value but the wrong type.
  // The setter is thus stricter than tryConvert, which takes even the text "1". After either
  // refusal the field keeps its default, kAudio.
  for (Any refused : {Any(2U), Any(1)}) {
    SCOPED_TRACE(refused.type().name);
    Any fresh{QvAudioAssetFile{}};
    EXPECT_FALSE(fileType.setter(fresh, refused));
    EXPECT_EQ(fresh.tryGet<QvAudioAssetFile>()->fileType, QvAudioAssetFileType::kAudio);
  }

  const auto& sampleType = fieldOps<QvAudioAssetFileFormat>("sampleType");
  Any format{QvAudioAssetFileFormat{}};
  Any two{2U};
  EXPECT_TRUE(sampleType.setter(format, two));
  EXPECT_EQ(format.tryGet<QvAudioAssetFileFormat>()->sampleType, AudioSampleType::kFloat);
  // The same record is used again on purpose. The refused 3 must leave the kFloat set before in
  // place, neither replacing it nor clearing the optional.
  Any three{3U};
  EXPECT_FALSE(sampleType.setter(format, three));
  EXPECT_EQ(format.tryGet<QvAudioAssetFileFormat>()->sampleType, AudioSampleType::kFloat);
}

}  // namespace
}  // namespace qeth::cloud::model
