#include "fyrne/audio/AudioTypes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/Array.h"
#include "fyrne/audio/AudioChannelLayout.h"
#include "fyrne/audio/AudioChannelType.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioFileType.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/AudioSampleType.h"
#include "support/AudioTypesFixture.h"

namespace fyrne::audio {
namespace {

using testing::AudioTypesTest;

std::string flagsOf(const FieldInfo& field) {
  std::string flags;
  flags += field.isTransient ? 't' : '-';
  flags += field.isReadOnly ? 'r' : '-';
  flags += field.isOptional ? 'o' : '-';
  return flags;
}

std::optional<std::string> labelOf(const Attributes& group, std::uint32_t key) {
  if (std::optional<Any> value = group.get(key)) {
    return value->tryConvert<std::string>();
  }
  return std::nullopt;
}

// Every audio type in registration order with its id, full name, category, flags and parent,
// then its fields in binding order (index, name, value type, full name, transient/read-only/
// optional). Ids are written out, not recomputed, so a change of the id hash shows here.
TEST_F(AudioTypesTest, GoldenListingInRegistrationOrder) {
  const std::vector<std::reference_wrapper<const TypeInfo>> catalogue = {
      typeInfo<AudioSampleType>(),   typeInfo<AudioFileType>(),     typeInfo<AudioFilePeakData>(),
      typeInfo<AudioFileDetails>(),  typeInfo<AudioChannelLayout>(), typeInfo<AudioFileMetaData>(),
      typeInfo<AudioFileUCSData>(),  typeInfo<AudioChannelType>(),   typeInfo<Array<AudioChannelType>>(),
  };
  std::string listing;
  for (const TypeInfo& type : catalogue) {
    listing += fmt::format("{} {:#010x} {} {:#x}", type.name, static_cast<std::uint32_t>(type.id), type.fullName,
                           type.flags);
    if (type.parentType != nullptr && type.parentType->isValid()) {
      listing += fmt::format(" parent={}", type.parentType->name);
    }
    listing += "\n";
    for (const FieldInfo* field : type.fields) {
      listing += fmt::format("  {} {} {} {} {}\n", field->index, field->name, field->type->name, field->fullName,
                             flagsOf(*field));
    }
  }
  EXPECT_EQ(listing,
            "AudioSampleType 0x22e9877e audio.primitives.AudioSampleType 0x8\n"
            "AudioFileType 0xaf944e92 audio.primitives.AudioFileType 0x8\n"
            "AudioFilePeakData 0x74383839 audio.primitives.AudioFilePeakData 0x2\n"
            "  0 channelCount UInt32 audio.primitives.AudioFilePeakData.channelCount ---\n"
            "  1 framesPerValue UInt32 audio.primitives.AudioFilePeakData.framesPerValue ---\n"
            "  2 forceCompression Bool audio.primitives.AudioFilePeakData.forceCompression ---\n"
            "AudioFileDetails 0x6ea566a0 audio.model.AudioFileDetails 0x2\n"
            "  0 fileType AudioFileType audio.model.AudioFileDetails.fileType ---\n"
            "  1 sampleRate UInt32 audio.model.AudioFileDetails.sampleRate ---\n"
            "  2 sampleType AudioSampleType audio.model.AudioFileDetails.sampleType ---\n"
            "  3 bitDepth UInt32 audio.model.AudioFileDetails.bitDepth ---\n"
            "  4 channelCount UInt32 audio.model.AudioFileDetails.channelCount ---\n"
            "  5 channelLayout AudioChannelLayout audio.model.AudioFileDetails.channelLayout ---\n"
            "  6 frameCount UInt64 audio.model.AudioFileDetails.frameCount ---\n"
            "  7 durationSeconds Float64 audio.model.AudioFileDetails.durationSeconds ---\n"
            "AudioChannelLayout 0xbbc564fd audio.primitives.AudioChannelLayout 0x8 parent=AudioFileDetails\n"
            "AudioFileMetaData 0x653ae4b7 audio.model.AudioFileMetaData 0x2\n"
            "  0 name String audio.model.AudioFileMetaData.name ---\n"
            "  1 description String audio.model.AudioFileMetaData.description --o\n"
            "  2 category String audio.model.AudioFileMetaData.category --o\n"
            "  3 subCategory String audio.model.AudioFileMetaData.subCategory --o\n"
            "  4 library String audio.model.AudioFileMetaData.library --o\n"
            "  5 vendor String audio.model.AudioFileMetaData.vendor --o\n"
            "  6 comment String audio.model.AudioFileMetaData.comment --o\n"
            "AudioFileUCSData 0xe5532a2b audio.model.AudioFileUCSData 0x2\n"
            "  0 catId String audio.model.AudioFileUCSData.catId -r-\n"
            "  1 fxName String audio.model.AudioFileUCSData.fxName -r-\n"
            "  2 creatorId String audio.model.AudioFileUCSData.creatorId -r-\n"
            "  3 sourceId String audio.model.AudioFileUCSData.sourceId -r-\n"
            "  4 userCategory String audio.model.AudioFileUCSData.userCategory -ro\n"
            "  5 vendorCategory String audio.model.AudioFileUCSData.vendorCategory -ro\n"
            "  6 userData String audio.model.AudioFileUCSData.userData -ro\n"
            "  7 category StringView audio.model.AudioFileUCSData.category tro\n"
            "  8 subCategory StringView audio.model.AudioFileUCSData.subCategory tro\n"
            "  9 vendorName StringView audio.model.AudioFileUCSData.vendorName tro\n"
            "AudioChannelType 0x7fed317f audio.primitives.AudioChannelType 0x8\n"
            "AudioChannelTypeArray 0x9ee33fa6 AudioChannelTypeArray 0x800\n");

  // The module lists the same types, by category, in the same order; the full names find them.
  const ModuleInfo& module = *typeInfo<AudioFileType>().module;
  EXPECT_EQ(module.name, "audio");
  EXPECT_EQ(module.primitives, (std::vector<const TypeInfo*>{&typeInfo<AudioSampleType>(), &typeInfo<AudioFileType>(),
                                                             &typeInfo<AudioFilePeakData>(),
                                                             &typeInfo<AudioChannelLayout>(),
                                                             &typeInfo<AudioChannelType>()}));
  EXPECT_EQ(module.models, (std::vector<const TypeInfo*>{&typeInfo<AudioFileDetails>(), &typeInfo<AudioFileMetaData>(),
                                                         &typeInfo<AudioFileUCSData>()}));
  EXPECT_TRUE(module.actions.empty());
  for (const TypeInfo& type : catalogue) {
    EXPECT_EQ(&db().findType(type.fullName), &type) << type.fullName;
    for (const FieldInfo* field : type.fields) {
      EXPECT_EQ(&db().getField(field->fullName), field) << field->fullName;
    }
  }
}

// The channel type and its list type are registered while "audio" binds: readers build channel
// lists on workers after the database is frozen, when a first-use registration would be refused.
TEST_F(AudioTypesTest, ChannelTypesRegisterWhileAudioBinds) {
  const TypeInfo& list = db().findType("AudioChannelTypeArray");
  ASSERT_TRUE(list.isValid());
  EXPECT_EQ(list.containedType, &db().findType("audio.primitives.AudioChannelType"));
  db().setFrozen(true);
  const Array<AudioChannelType> channels{AudioChannelType::kFrontLeft};
  EXPECT_EQ(&typeInfo<Array<AudioChannelType>>(), &list);
  EXPECT_EQ(Any(channels).tryGet<Array<AudioChannelType>>()->front(), AudioChannelType::kFrontLeft);
  db().setFrozen(false);
}

// The enums' names and their display texts: only the file type carries labels.
TEST_F(AudioTypesTest, EnumValuesAndLabels) {
  struct Case {
    const TypeInfo& type;
    std::string values;
    std::string labels;
  };
  const Case cases[] = {
      {typeInfo<AudioSampleType>(), "0=kUnknown 1=kInt 2=kFloat", "- - -"},
      {typeInfo<AudioFileType>(), "0=kUnknown 1=kWav 2=kFlac 3=kOgg 4=kMp3 5=kOpus", "Unknown WAV FLAC OGG MP3 Opus"},
      {typeInfo<AudioChannelLayout>(), "0=kUnknown 1=kMono 2=kStereo 3=k2_1 4=k3_0 5=kQuad 6=k5_0 7=k5_1 8=k6_1 9=k7_1",
       "- - - - - - - - - -"},
      {typeInfo<AudioChannelType>(),
       "0=kNone 1=kMono 2=kFrontLeft 3=kFrontRight 4=kFrontCenter 5=kLFE 6=kBackLeft 7=kBackRight 8=kFrontLeftCenter "
       "9=kFrontRightCenter 10=kBackCenter 11=kSideLeft 12=kSideRight 13=kTopCenter 14=kTopFrontLeft "
       "15=kTopFrontCenter 16=kTopFrontRight 17=kTopBackLeft 18=kTopBackCenter 19=kTopBackRight 20=kUnknown",
       "None Mono Front Left Front Right Front Center LFE Back Left Back Right kFrontLeftCenter kFrontRightCenter "
       "Back Center Side Left Side Right kTopCenter kTopFrontLeft kTopFrontCenter kTopFrontRight kTopBackLeft "
       "kTopBackCenter kTopBackRight Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.name);
    std::string values;
    std::string labels;
    const std::vector<std::uint32_t>& list = c.type.functions->getEnumValues();
    for (std::uint32_t value : list) {
      const char* separator = value == 0 ? "" : " ";
      values += fmt::format("{}{}={}", separator, value, c.type.functions->getEnumName(value));
      labels += separator + labelOf(c.type.meta->findChild(value), StringId{"value_label"}).value_or("-");
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(labels, c.labels);
    EXPECT_TRUE(c.type.functions->getEnumName(static_cast<std::uint32_t>(list.size())).empty());
  }
}

TEST_F(AudioTypesTest, TypeLabelsAndDescriptions) {
  struct Case {
    const TypeInfo& type;
    std::optional<std::string> label;
    std::optional<std::string> description;
  };
  const Case cases[] = {
      {typeInfo<AudioSampleType>(), std::nullopt, std::nullopt},
      {typeInfo<AudioFileType>(), "Audio file format", std::nullopt},
      {typeInfo<AudioFilePeakData>(), "Audio file peak data", "Compact waveform peak cache for display purposes"},
      {typeInfo<AudioFileDetails>(), std::nullopt, std::nullopt},
      {typeInfo<AudioFileMetaData>(), std::nullopt, std::nullopt},
      {typeInfo<AudioFileUCSData>(), std::nullopt, std::nullopt},
      {typeInfo<AudioChannelType>(), "Audio Channel Type", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.name);
    EXPECT_EQ(labelOf(*c.type.meta, 0xd1b237fc), c.label);
    EXPECT_EQ(labelOf(*c.type.meta, 0x5369aeb7), c.description);
  }
  EXPECT_EQ(static_cast<std::uint32_t>(StringId{"value_label"}), 0xe5b81d17u);
}

// Text and numbers into the enums: the exact name, the name without "k" in any case, or a
// decimal number of a value; integers of the four widths within the values.
TEST_F(AudioTypesTest, EnumsConvertFromTextAndIntegers) {
  struct Case {
    const char* trace;
    Any source;
    const TypeInfo& type;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"exact name", Any(std::string("kOpus")), typeInfo<AudioFileType>(), 5},
      {"caseless without k", Any(std::string("FLAC")), typeInfo<AudioFileType>(), 2},
      {"k in lower case", Any(std::string("kmp3")), typeInfo<AudioFileType>(), std::nullopt},
      {"number with blanks", Any(std::string("  3")), typeInfo<AudioFileType>(), 3},
      {"number past the last", Any(std::string("6")), typeInfo<AudioFileType>(), std::nullopt},
      {"empty text", Any(std::string()), typeInfo<AudioFileType>(), std::nullopt},
      {"uint32", Any(2u), typeInfo<AudioSampleType>(), 2},
      {"uint32 past the last", Any(3u), typeInfo<AudioSampleType>(), std::nullopt},
      {"int64 negative", Any(-1LL), typeInfo<AudioSampleType>(), std::nullopt},
      {"uint64", Any(9ULL), typeInfo<AudioChannelLayout>(), 9},
      {"int32 past the last", Any(10), typeInfo<AudioChannelLayout>(), std::nullopt},
      {"layout name", Any(std::string("k5_1")), typeInfo<AudioChannelLayout>(), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const Any converted = c.type.functions->convertFrom(c.source);
    if (!c.expected) {
      EXPECT_TRUE(converted.empty());
      continue;
    }
    ASSERT_EQ(&converted.type(), &c.type);
    EXPECT_EQ(converted.tryConvert<unsigned int>(), c.expected);
  }
  EXPECT_EQ(Any(AudioFileType::kWav).tryConvert<std::string>(), "kWav");
  EXPECT_EQ(Any(static_cast<AudioFileType>(9)).tryConvert<std::string>(), "9");
}

// The setters take the field's own type (or an engaged optional of it); enum fields also take a
// UInt32 within their values. Nothing else is converted, and a refused value changes nothing.
TEST_F(AudioTypesTest, FieldSettersAcceptOnlyTheirTypes) {
  struct Case {
    const char* field;
    Any value;
    std::optional<Any> stored;  // what the field holds afterwards; none: refused
  };
  const Case cases[] = {
      {"audio.model.AudioFileDetails.fileType", Any(4u), Any(AudioFileType::kMp3)},
      {"audio.model.AudioFileDetails.fileType", Any(6u), std::nullopt},
      {"audio.model.AudioFileDetails.fileType", Any(1), std::nullopt},
      {"audio.model.AudioFileDetails.fileType", Any(std::optional<AudioFileType>(AudioFileType::kOgg)),
       Any(AudioFileType::kOgg)},
      {"audio.model.AudioFileDetails.fileType", Any(std::optional<AudioFileType>()), std::nullopt},
      {"audio.model.AudioFileDetails.sampleType", Any(2u), Any(AudioSampleType::kFloat)},
      {"audio.model.AudioFileDetails.sampleType", Any(3u), std::nullopt},
      {"audio.model.AudioFileDetails.channelLayout", Any(9u), Any(AudioChannelLayout::k7_1)},
      {"audio.model.AudioFileDetails.channelLayout", Any(10u), std::nullopt},
      {"audio.model.AudioFileDetails.sampleRate", Any(48000u), Any(48000u)},
      {"audio.model.AudioFileDetails.sampleRate", Any(48000), std::nullopt},
      {"audio.model.AudioFileDetails.sampleRate", Any(48000.0), std::nullopt},
      {"audio.model.AudioFileDetails.sampleRate", Any(48000ULL), std::nullopt},
      {"audio.model.AudioFileDetails.frameCount", Any(96000u), std::nullopt},
      {"audio.model.AudioFileDetails.frameCount", Any(std::optional<unsigned long long>(96000)), Any(96000ULL)},
      {"audio.model.AudioFileDetails.durationSeconds", Any(2.0f), std::nullopt},
      {"audio.model.AudioFileMetaData.name", Any(std::string("Creak")), Any(std::string("Creak"))},
      {"audio.model.AudioFileMetaData.name", Any(std::string_view("Creak")), std::nullopt},
      {"audio.model.AudioFileUCSData.catId", Any(std::string("AIRBlow")), Any(std::string("AIRBlow"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} <- {}", c.field, c.value.type().name));
    const FieldInfo& field = db().getField(c.field);
    ASSERT_TRUE(field.isValid());
    Any record = field.ownerType->functions->factory();
    const Any before = record;
    Any value = c.value;
    EXPECT_EQ(field.functions->setter(record, value), c.stored.has_value());
    if (c.stored) {
      EXPECT_EQ(field.functions->getter(record), *c.stored);
    } else {
      EXPECT_EQ(record, before);
    }
  }
  // A setter on an Any that holds another record stores nothing.
  Any metaData{AudioFileMetaData{}};
  Any mp3(4u);
  EXPECT_FALSE(db().getField("audio.model.AudioFileDetails.fileType").functions->setter(metaData, mp3));
}

// Optional texts: an empty Any or an empty optional clears, an empty text is a value. The
// looked-up names have only a getter, which gives nothing for another record.
TEST_F(AudioTypesTest, OptionalAndLookedUpFields) {
  const FieldInfo& description = db().getField("audio.model.AudioFileMetaData.description");
  AudioFileMetaData old;
  old.description = "old";
  Any record{old};
  Any emptyText(std::string{});
  ASSERT_TRUE(description.functions->setter(record, emptyText));
  EXPECT_EQ(record.tryGet<AudioFileMetaData>()->description, std::optional<std::string>(""));
  EXPECT_TRUE(description.functions->hasValue(record));
  Any nothing;
  ASSERT_TRUE(description.functions->setter(record, nothing));
  EXPECT_EQ(record.tryGet<AudioFileMetaData>()->description, std::nullopt);
  EXPECT_FALSE(description.functions->hasValue(record));
  EXPECT_EQ(description.functions->equals, nullptr) << "optional texts take no part in field-wise comparison";

  const FieldInfo& category = db().getField("audio.model.AudioFileUCSData.category");
  EXPECT_EQ(category.functions->setter, nullptr);
  AudioFileUCSData airBlow;
  airBlow.catId = "AIRBlow";
  Any ucs{airBlow};
  EXPECT_EQ(category.functions->getter(ucs).tryConvert<std::string>(), "AIR");
  const Any details{AudioFileDetails{}};
  const Any foreign = category.functions->getter(details);
  EXPECT_TRUE(foreign.empty());
  EXPECT_FALSE(foreign.type().isValid());
  EXPECT_FALSE(db().getField("audio.model.AudioFileMetaData.vendor").functions->hasValue(details));
}

// A second registration under the module's name changes nothing.
TEST_F(AudioTypesTest, SecondRegistrationAddsNothing) {
  struct SecondAudioModuleTag {};
  const std::size_t fields = typeInfo<AudioFileUCSData>().fields.size();
  ASSERT_TRUE(db().bindModule<SecondAudioModuleTag>("audio", [](TypeDb& typeDb) { registerTypes(typeDb); }));
  EXPECT_EQ(typeInfo<AudioFileUCSData>().fields.size(), fields);
  EXPECT_EQ(typeInfo<AudioFileType>().module->primitives.size(), 5u);
  EXPECT_EQ(typeInfo<AudioFileType>().meta->children().size(), 6u);
}

}  // namespace
}  // namespace fyrne::audio
