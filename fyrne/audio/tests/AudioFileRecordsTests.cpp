/*
 * Pins down how the audio records compare, look up names and pass through JSON. The first tests
 * work on plain C++ values: equality, optional texts, and UCS names derived from the stored parts.
 * The fixture-based tests go through the type registry instead, wrapping records in Any, turning
 * them into JSON with Serializer and reading them back by TypeInfo. The last test calls the
 * registered functions directly, so that equality through Any is held to the same rule as the
 * records' own operator.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/UcsTables.h"
#include "support/AudioTypesFixture.h"
#include "support/NamedMetaData.h"

namespace fyrne::audio {
namespace {

using Json = nlohmann::json;
using testing::AudioTypesTest;
using testing::namedMetaData;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets the four required parts and leaves userData unset, so a test changes only the part it is
// about.
AudioFileUCSData ucs(std::string catId, std::string sourceId = "Field") {
  AudioFileUCSData data;
  data.catId = std::move(catId);
  data.fxName = "Gust";
  data.creatorId = "ABCD";
  data.sourceId = std::move(sourceId);
  return data;
}

TEST(AudioFileRecordsTest, DetailsCompareMemberByMember) {
  // A const object without an initializer compiles only while the record gives its members
  // defaults; the checks below fix the enum defaults as kUnknown.
  const AudioFileDetails zero;
  EXPECT_EQ(zero.fileType, AudioFileType::kUnknown);
  EXPECT_EQ(zero.sampleType, AudioSampleType::kUnknown);
  EXPECT_EQ(zero.channelLayout, AudioChannelLayout::kUnknown);
  EXPECT_EQ(zero, AudioFileDetails{});

  const AudioFileDetails wav{AudioFileType::kWav, 48000, AudioSampleType::kInt, 16, 2,
                             AudioChannelLayout::kStereo, 96000, 2.0};
  struct Case {
    const char* trace;
    AudioFileDetails left;
    AudioFileDetails right;
    bool equal;
  };
  auto with = [&wav](auto change) {
    AudioFileDetails changed = wav;
    change(changed);
    return changed;
  };
  // Durations compare as doubles, not as bytes: 0.0 equals -0.0 although their bits differ, and
  // NaN differs from itself, so a record with a NaN duration is not equal to its own copy.
  const Case cases[] = {
      {"same", wav, wav, true},
      {"zero and negative zero", with([](auto& d) { d.durationSeconds = 0.0; }),
       with([](auto& d) { d.durationSeconds = -0.0; }), true},
      {"both NaN", with([](auto& d) { d.durationSeconds = kNaN; }), with([](auto& d) { d.durationSeconds = kNaN; }),
       false},
      {"layout", wav, with([](auto& d) { d.channelLayout = AudioChannelLayout::kMono; }), false},
      {"frames", wav, with([](auto& d) { d.frameCount = 96001; }), false},
      {"file type", wav, with([](auto& d) { d.fileType = AudioFileType::kFlac; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(c.left == c.right, c.equal);
  }
}

TEST(AudioFileRecordsTest, MetaDataTellsAnEmptyTextFromNone) {
  const AudioFileMetaData none = namedMetaData("Creak");
  AudioFileMetaData empty = namedMetaData("Creak");
  empty.description = "";
  EXPECT_NE(none, empty);
  AudioFileMetaData otherEmpty = namedMetaData("Creak");
  otherEmpty.description = std::string();
  EXPECT_EQ(empty, otherEmpty);
  // An engaged optional holding "" differs from an empty one; only reset brings the record back to
  // equal with none.
  empty.description.reset();
  EXPECT_EQ(none, empty);
  AudioFileMetaData commented = namedMetaData("Creak");
  commented.comment = "x";
  EXPECT_NE(none, commented);
}

// The looked-up names compare exactly, case included; an empty key finds nothing; the stored
// parts alone decide equality.
TEST(AudioFileRecordsTest, UcsNamesAreLookedUpFromTheStoredParts) {
  struct Case {
    std::string_view catId;
    std::optional<std::string_view> category;
    std::optional<std::string_view> subCategory;
  };
  // The category comes from a table, not from cutting the id: "DOORWood" gives "DOORS" and
  // "WATRSurf" gives "WATER". An id one letter short or one letter long finds nothing, so there is
  // no prefix matching.
  const Case cases[] = {
      {"AIRBlow", "AIR", "BLOW"},
      {"DOORWood", "DOORS", "WOOD"},
      {"VEHCar", "VEHICLES", "CAR"},
      {"WATRSurf", "WATER", "SURF"},
      {"airblow", std::nullopt, std::nullopt},
      {"AIRBlo", std::nullopt, std::nullopt},
      {"AIRBlowX", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.catId);
    const AudioFileUCSData data = ucs(std::string(c.catId));
    EXPECT_EQ(data.category(), c.category);
    EXPECT_EQ(data.subCategory(), c.subCategory);
    EXPECT_EQ(data.vendorName(), std::nullopt);
    EXPECT_EQ(data.fxName, "Gust");
  }
  EXPECT_EQ(ucsCreatorNameOf(""), std::nullopt);

  const AudioFileUCSData known = ucs("AIRBlow");
  AudioFileUCSData unknown = known;
  unknown.catId = "NOPE";
  EXPECT_EQ(known, AudioFileUCSData(known));
  EXPECT_NE(known, unknown);
  AudioFileUCSData withUserData = known;
  withUserData.userData = "";
  EXPECT_NE(known, withUserData);
}

class AudioRecordJsonTest : public AudioTypesTest {
protected:
  static Result<Any> read(const std::string& text, const TypeInfo& type) {
    return Serializer::valueFromText(text, type, false);
  }
  static Json write(const Any& value) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function without a value. After a
    // failure the null Json returned below makes the caller's comparison fail too, without
    // touching an absent result.
    Result<std::unique_ptr<Json>> json = Serializer{}.toJson(value);
    EXPECT_TRUE(json) << json.error().message();
    return json ? **json : Json();
  }
};

// UCS data as JSON: the stored parts by their field names (read-only fields are still read),
// optional parts only when present, the looked-up names never written and never read.
TEST_F(AudioRecordJsonTest, UcsDataAsJson) {
  // The category given here contradicts the catId on purpose: reading back "AIR" rather than
  // "WATER" shows that the name is looked up from "AIRBlow" and the text's value is dropped.
  Result<Any> value = read(R"({"catId": "AIRBlow", "fxName": "Gust", "creatorId": "ABCD", "sourceId": "Field",
                               "userData": "take 2", "category": "WATER", "vendorName": "x"})",
                           typeInfo<AudioFileUCSData>());
  ASSERT_TRUE(value) << value.error().message();
  AudioFileUCSData expected = ucs("AIRBlow");
  expected.userData = "take 2";
  EXPECT_EQ(*value->tryGet<AudioFileUCSData>(), expected);
  EXPECT_EQ(value->tryGet<AudioFileUCSData>()->category(), "AIR");
  EXPECT_EQ(write(*value), Json::parse(R"({"catId": "AIRBlow", "fxName": "Gust", "creatorId": "ABCD",
                                            "sourceId": "Field", "userData": "take 2"})"));

  // The annotated form, as snapshots write it, carries the looked-up names too and skips them
  // when reading.
  Result<std::string> annotated = Serializer::anyToText(*value);
  ASSERT_TRUE(annotated) << annotated.error().message();
  EXPECT_THAT(*annotated, ::testing::HasSubstr(R"("category":"AIR")"));
  // No type is passed, unlike in the plain form: the annotated text carries it.
  Result<Any> annotatedBack = Serializer::anyFromText(*annotated);
  ASSERT_TRUE(annotatedBack) << annotatedBack.error().message();
  EXPECT_EQ(*annotatedBack->tryGet<AudioFileUCSData>(), expected);

  Result<Any> missing = read(R"({"catId": "AIRBlow", "fxName": "Gust", "creatorId": "ABCD"})",
                             typeInfo<AudioFileUCSData>());
  ASSERT_FALSE(missing);
  // userData is absent as well, but only the required part is an error. The message uses the
  // registered type name, audio.model.AudioFileUCSData, not the C++ namespace.
  EXPECT_EQ(missing.error().message(), "Non-optional field \"audio.model.AudioFileUCSData.sourceId\" is missing");
}

// With the channel layout registered, file details write and read back by enumerator names.
TEST_F(AudioRecordJsonTest, DetailsAndMetaDataRoundTrip) {
  const AudioFileDetails details{AudioFileType::kFlac, 44100, AudioSampleType::kFloat, 32, 6,
                                 AudioChannelLayout::k5_1, 441000, 10.0};
  const Json json = write(Any(details));
  EXPECT_EQ(json.at("fileType"), "kFlac");
  EXPECT_EQ(json.at("channelLayout"), "k5_1");
  Result<Any> back = read(json.dump(), typeInfo<AudioFileDetails>());
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back->tryGet<AudioFileDetails>(), details);

  // An empty name satisfies the required field, and the empty vendor is written as "" while the
  // unset texts are left out, so the difference between empty and none survives the round trip.
  AudioFileMetaData metaData = namedMetaData("");
  metaData.category = "AIR";
  metaData.vendor = "";
  EXPECT_EQ(write(Any(metaData)), Json::parse(R"({"name": "", "category": "AIR", "vendor": ""})"));
  Result<Any> metaBack = read(R"({"name": "", "category": "AIR", "vendor": ""})", typeInfo<AudioFileMetaData>());
  ASSERT_TRUE(metaBack) << metaBack.error().message();
  EXPECT_EQ(*metaBack->tryGet<AudioFileMetaData>(), metaData);

  // Leaving the name out fails, although an empty one is accepted above.
  Result<Any> nameless = read(R"({"category": "AIR"})", typeInfo<AudioFileMetaData>());
  ASSERT_FALSE(nameless);
  EXPECT_EQ(nameless.error().message(), "Non-optional field \"audio.model.AudioFileMetaData.name\" is missing");
}

// The records' type entries: a default value, equality by the records' own rule, no order and
// no hash; an empty optional is not a record.
TEST_F(AudioTypesTest, RecordTypeEntries) {
  AudioFileDetails nan;
  nan.durationSeconds = kNaN;
  const TypeInfo& details = typeInfo<AudioFileDetails>();
  EXPECT_EQ(details.functions->factory(), Any(AudioFileDetails{}));
  EXPECT_FALSE(details.functions->equals(Any(nan), Any(nan)));
  // An optional holding a record equals the bare record, so equals looks through the optional. Two
  // empty optionals are still unequal, since neither holds a record to compare.
  EXPECT_TRUE(details.functions->equals(Any(AudioFileDetails{}), Any(std::optional(AudioFileDetails{}))));
  EXPECT_FALSE(details.functions->equals(Any(std::optional<AudioFileDetails>()), Any(std::optional<AudioFileDetails>())));
  EXPECT_FALSE(details.functions->hasValue(Any(std::optional<AudioFileDetails>())));
  for (const TypeInfo* type : {&details, &typeInfo<AudioFileMetaData>(), &typeInfo<AudioFileUCSData>()}) {
    SCOPED_TRACE(type->name);
    // The entries are null pointers, so code that sorts or hashes by type must test them before
    // calling.
    EXPECT_EQ(type->functions->less, nullptr);
    EXPECT_EQ(type->functions->hash, nullptr);
  }
  // This local hides the helper function ucs for the rest of the test.
  const Any ucs = typeInfo<AudioFileUCSData>().functions->factory();
  EXPECT_EQ(*ucs.tryGet<AudioFileUCSData>(), AudioFileUCSData{});
}

}  // namespace
}  // namespace fyrne::audio
