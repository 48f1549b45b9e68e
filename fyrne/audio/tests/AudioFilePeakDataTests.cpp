#include "fyrne/audio/AudioFilePeakData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/Base64.h"
#include "support/AudioTypesFixture.h"

namespace fyrne::audio {
namespace {

using Json = nlohmann::json;

// A peak value from its two halves.
unsigned int peak(int minimum, int maximum) {
  return (static_cast<unsigned int>(static_cast<std::uint16_t>(maximum)) << 16) |
         static_cast<std::uint16_t>(minimum);
}

AudioFilePeakData record(unsigned int channels, unsigned int framesPerValue, std::size_t count,
                         bool forceCompression = false) {
  AudioFilePeakData data;
  data.channelCount = channels;
  data.framesPerValue = framesPerValue;
  data.forceCompression = forceCompression;
  for (std::size_t i = 0; i < count; ++i) {
    data.values.push_back(peak(-static_cast<int>(i % 200) * 128, static_cast<int>(i % 200) * 128));
  }
  return data;
}

Json written(const AudioFilePeakData& data) {
  Json json;
  AudioFilePeakData::toJson(Any(data), json);
  return json;
}

class PeakDataJsonTest : public testing::AudioTypesTest {
protected:
  static Result<Any> read(const std::string& text) {
    return Serializer::valueFromText(text, typeInfo<AudioFilePeakData>(), false);
  }
  static std::string compact(const std::vector<std::uint8_t>& bytes) { return encodeBase64(bytes); }
};

// The full form needs a whole row of 256 values per channel, both counts and no forced
// compression; the count fields always come along, the flag never.
TEST_F(PeakDataJsonTest, WriterChoosesTheFormByRowLength) {
  struct Case {
    const char* trace;
    AudioFilePeakData data;
    const char* payload;
  };
  const Case cases[] = {
      {"2 channels of 256", record(2, 512, 512), "p16"},
      {"2 channels of 255", record(2, 512, 510), "a8"},
      {"forced", record(2, 512, 512, true), "a8"},
      {"no channels", record(0, 512, 512), "a8"},
      {"no frames per value", record(2, 0, 512), "a8"},
      {"empty", record(0, 0, 0), "a8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const Json json = written(c.data);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json.size(), 3u);
    EXPECT_EQ(json.at("chn"), c.data.channelCount);
    EXPECT_EQ(json.at("fpv"), c.data.framesPerValue);
    ASSERT_TRUE(json.contains(c.payload));
    if (std::string(c.payload) == "p16") {
      const std::vector<unsigned int>& values = c.data.values;
      EXPECT_EQ(json.at("p16").get<std::vector<unsigned int>>(), values);
    }
  }
  EXPECT_EQ(written(record(0, 0, 0)).at("a8"), "");
}

// A compact byte is the magnitude of the greater half, shifted right by 7 and capped at 255;
// it reads back as the symmetric peak of that magnitude.
TEST_F(PeakDataJsonTest, CompactBytesKeepTheGreaterHalfsMagnitude) {
  AudioFilePeakData data;
  data.channelCount = 1;
  data.framesPerValue = 4;
  data.values = {peak(-1000, 3000), peak(-32768, -32768), peak(0, 0), peak(-3000, 1000), peak(-128, 32767)};
  const Json json = written(data);
  EXPECT_EQ(json.at("a8"), compact({23, 255, 0, 7, 255}));

  Result<Any> back = read(json.dump());
  ASSERT_TRUE(back) << back.error().message();
  const AudioFilePeakData& readBack = *back->tryGet<AudioFilePeakData>();
  EXPECT_EQ(readBack.values, (Array<unsigned int>{peak(-2944, 2944), peak(-32640, 32640), peak(0, 0),
                                                  peak(-896, 896), peak(-32640, 32640)}));
  EXPECT_FALSE(readBack.forceCompression);
}

TEST_F(PeakDataJsonTest, ReadsTheCompactAndTheFullForm) {
  struct Case {
    const char* json;
    unsigned int channels;
    unsigned int framesPerValue;
    std::vector<unsigned int> values;
  };
  const Case cases[] = {
      {R"({"chn": 2, "fpv": 512, "a8": "AECA/w=="})", 2, 512,
       {0, peak(-8192, 8192), peak(-16384, 16384), peak(-32640, 32640)}},
      {R"({"chn": 1, "fpv": 4, "a8": ""})", 1, 4, {}},
      // What a record without channels writes: no peaks, which fits the count of 0.
      {R"({"chn": 0, "fpv": 4, "a8": ""})", 0, 4, {}},
      // Channel counts above 8, negative ones included, become 8.
      {R"({"chn": 12, "fpv": 4, "a8": "AAAAAAAAAAA="})", 8, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
      {R"({"chn": -1, "fpv": 4, "a8": "AAAAAAAAAAA="})", 8, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
      // Booleans count as 0 and 1, floating-point numbers are truncated.
      {R"({"chn": 1, "fpv": 4, "p16": [7, true, false, 2.9, 4294967295, -0.5]})", 1, 4, {7, 1, 0, 2, 4294967295u, 0}},
      // An "a8" that is no text leaves the choice to "p16".
      {R"({"chn": 1, "fpv": 4, "a8": 5, "p16": [3]})", 1, 4, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Result<Any> value = read(c.json);
    ASSERT_TRUE(value) << value.error().message();
    const AudioFilePeakData* data = value->tryGet<AudioFilePeakData>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->channelCount, c.channels);
    EXPECT_EQ(data->framesPerValue, c.framesPerValue);
    EXPECT_EQ(data->values, Array<unsigned int>(c.values));
  }
}

// Without integer counts the record stays as it was made; a payload that is missing, not
// base64, does not fit the channel count or holds a number no peak value can take leaves no
// value, which the serializer reports.
TEST_F(PeakDataJsonTest, RefusalsLeaveTheRecordOrNoValue) {
  struct Case {
    const char* json;
    bool noValue;
  };
  const Case cases[] = {
      {R"({"chn": 2.0, "fpv": 4, "a8": "AAA="})", false},
      {R"({"chn": "2", "fpv": 4, "a8": "AAA="})", false},
      {R"({"fpv": 4, "a8": "AAA="})", false},
      {R"({"chn": 2, "a8": "AAA="})", false},
      {R"([2, 4])", false},
      {R"({"chn": 1, "fpv": 4})", true},
      {R"({"chn": 1, "fpv": 4, "p16": {}})", true},
      {R"({"chn": 1, "fpv": 4, "a8": "AA="})", true},
      {R"({"chn": 1, "fpv": 4, "a8": "A==="})", true},
      {R"({"chn": 1, "fpv": 4, "a8": "AA=A"})", true},
      {R"({"chn": 1, "fpv": 4, "a8": "AA\nA"})", true},
      {R"({"chn": 2, "fpv": 4, "a8": "AA=="})", true},
      {R"({"chn": 0, "fpv": 4, "a8": "AA=="})", true},
      // An invalid "a8" text is not rescued by a "p16" array.
      {R"({"chn": 1, "fpv": 4, "a8": "!!!!", "p16": [1]})", true},
      {R"({"chn": 1, "fpv": 4, "p16": [-1.5]})", true},
      {R"({"chn": 1, "fpv": 4, "p16": [1e10]})", true},
      // The full form fits the channel count as the compact form must.
      {R"({"chn": 2, "fpv": 4, "p16": [1, 2, 3]})", true},
      {R"({"chn": 0, "fpv": 4, "p16": [1]})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Result<Any> value = read(c.json);
    if (c.noValue) {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error().message(), "fromJson failed");
      continue;
    }
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(*value, Any(AudioFilePeakData{}));
  }

  Result<Any> text = read(R"({"chn": 1, "fpv": 4, "p16": [1, "2"]})");
  ASSERT_FALSE(text);
  EXPECT_THAT(text.error().message(), ::testing::HasSubstr("type must be number, but is string"));
}

// Read compact data keeps the compact form when written again, also where its length would
// call for the full form.
TEST_F(PeakDataJsonTest, CompactDataStaysCompact) {
  struct Case {
    unsigned int framesPerValue;
    std::size_t bytes;
    bool forced;
  };
  const Case cases[] = {{4, 300, true}, {4, 256, true}, {4, 100, false}, {0, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::vector<std::uint8_t> bytes(c.bytes, 9);
    const std::string a8 = compact(bytes);
    const Json json = {{"chn", 1}, {"fpv", c.framesPerValue}, {"a8", a8}};
    Result<Any> value = read(json.dump());
    ASSERT_TRUE(value) << value.error().message();
    EXPECT_EQ(value->tryGet<AudioFilePeakData>()->forceCompression, c.forced);
    EXPECT_EQ(written(*value->tryGet<AudioFilePeakData>()), json);
  }
}

TEST_F(PeakDataJsonTest, FullFormRoundTripsExactly) {
  AudioFilePeakData data = record(2, 1024, 600);
  data.values[5] = 0xFFFFFFFFu;
  Result<Any> value = read(written(data).dump());
  ASSERT_TRUE(value) << value.error().message();
  EXPECT_EQ(*value->tryGet<AudioFilePeakData>(), data);

  // The annotated form, as snapshots write it, goes through the same hooks.
  for (const AudioFilePeakData& stored : {data, record(1, 4, 300, true)}) {
    Result<std::string> text = Serializer::anyToText(Any(stored));
    ASSERT_TRUE(text) << text.error().message();
    Result<Any> back = Serializer::anyFromText(*text);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back->tryGet<AudioFilePeakData>(), stored);
  }
}

// The hooks work on a record held directly or in an engaged optional, and leave anything else.
TEST_F(PeakDataJsonTest, HooksFindTheRecordInTheAny) {
  const Json json = Json::parse(R"({"chn": 1, "fpv": 4, "a8": "AQ=="})");
  Any optional(std::optional<AudioFilePeakData>(AudioFilePeakData{}));
  AudioFilePeakData::fromJson(json, optional);
  EXPECT_EQ(optional.tryGet<AudioFilePeakData>()->values, Array<unsigned int>{peak(-128, 128)});

  Any number(5u);
  AudioFilePeakData::fromJson(json, number);
  EXPECT_EQ(number, Any(5u));
  Any none(std::optional<AudioFilePeakData>{});
  AudioFilePeakData::fromJson(json, none);
  EXPECT_FALSE(none.empty());
  EXPECT_EQ(none.tryGet<AudioFilePeakData>(), nullptr);

  Json out = "untouched";
  AudioFilePeakData::toJson(number, out);
  EXPECT_EQ(out, "untouched");
  AudioFilePeakData::toJson(optional, out);
  EXPECT_EQ(out, Json::parse(R"({"chn": 1, "fpv": 4, "a8": "AQ=="})"));
}

TEST(AudioFilePeakDataTest, DerivedCounts) {
  struct Case {
    unsigned int channels;
    unsigned int framesPerValue;
    std::size_t values;
    unsigned long long peaks;
    unsigned long long frames;
  };
  const Case cases[] = {
      {2, 512, 512, 256, 131072}, {2, 512, 511, 255, 130560}, {0, 512, 512, 0, 0},
      {2, 0, 512, 0, 0},          {1, 4, 0, 0, 0},            {1, 4294967295u, 2, 2, 8589934590ULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " " << c.framesPerValue << " " << c.values);
    const AudioFilePeakData data = record(c.channels, c.framesPerValue, c.values);
    EXPECT_EQ(data.peakCount(), c.peaks);
    EXPECT_EQ(data.frameCount(), c.frames);
    EXPECT_EQ(data.empty(), c.frames == 0);
  }
}

// The query looks at channel 0 over a window of 1/256 of the file (at least one value).
TEST(AudioFilePeakDataTest, GetPeakOverAWindowOfChannelZero) {
  AudioFilePeakData data;
  data.channelCount = 1;
  data.framesPerValue = 10;
  for (int i = 0; i < 1000; ++i) {
    data.values.push_back(peak(-i, i));
  }
  const float scale = 1.0f / 32767.0f;
  // 1000 values: a window of 3.90625 values, so 0.5 covers 500, 501 and 502.
  EXPECT_EQ(data.getPeak(0.5f), std::make_pair(-502 * scale, 502 * scale));
  EXPECT_EQ(data.getPeak(0.0f), std::make_pair(-2 * scale, 2 * scale));
  EXPECT_EQ(data.getPeak(0.999f), std::make_pair(-999 * scale, 999 * scale)) << "indices past the end are skipped";
  for (float outside : {-0.1f, 1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(data.getPeak(outside), std::make_pair(0.0f, 0.0f));
  }

  // Two channels: only the even indices count; channel 1 is louder and never shows.
  AudioFilePeakData stereo;
  stereo.channelCount = 2;
  stereo.framesPerValue = 1;
  stereo.values = {peak(-10, 20), peak(-30000, 30000), peak(5, 7), peak(-30000, 30000)};
  EXPECT_EQ(stereo.getPeak(0.0f), std::make_pair(-10 * scale, 20 * scale));
  EXPECT_EQ(stereo.getPeak(0.5f), std::make_pair(5 * scale, 7 * scale));

  AudioFilePeakData noFrames = stereo;
  noFrames.framesPerValue = 0;
  EXPECT_EQ(noFrames.getPeak(0.5f), std::make_pair(0.0f, 0.0f));
  AudioFilePeakData noChannels = stereo;
  noChannels.channelCount = 0;
  EXPECT_EQ(noChannels.getPeak(0.0f), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(AudioFilePeakData{}.getPeak(0.5f), std::make_pair(0.0f, 0.0f));
}

TEST_F(PeakDataJsonTest, RecordsAreEqualByFieldsAndValueBytes) {
  const TypeInfo& type = typeInfo<AudioFilePeakData>();
  const AudioFilePeakData base = record(1, 4, 3);
  AudioFilePeakData otherValue = base;
  otherValue.values[2] ^= 1;
  AudioFilePeakData shorter = base;
  shorter.values.pop_back();
  AudioFilePeakData forced = base;
  forced.forceCompression = true;
  EXPECT_TRUE(type.functions->equals(Any(base), Any(AudioFilePeakData(base))));
  for (const AudioFilePeakData& other : {otherValue, shorter, forced}) {
    EXPECT_FALSE(type.functions->equals(Any(base), Any(other)));
  }
  EXPECT_EQ(type.functions->less, nullptr);
  EXPECT_EQ(type.functions->hash, nullptr);
  EXPECT_EQ(type.functions->factory(), Any(AudioFilePeakData{}));
}

}  // namespace
}  // namespace fyrne::audio
