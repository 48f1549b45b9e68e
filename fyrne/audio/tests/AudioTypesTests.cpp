/*
 * Pins down what the type database says about the audio types and what their function tables do.
 * The tests take a type or field record through typeInfo or by name through db(), call its
 * functions on values wrapped in Any, and compare the outcome with literals written out here. They
 * cover the listing of types and fields, enum names and labels, conversion, comparison and
 * hashing, field setters and getters, and the trip through JSON. Records are compared by address,
 * since a type has one record however it is looked up. The database is shared state: a test that
 * freezes it has to unfreeze it before it ends.
 */
#include "fyrne/audio/AudioTypes.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Serializer.h"
#include "fyrne/SparseRegistry.h"
#include "fyrne/TypeCategory.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/Array.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/AudioChannelLayout.h"
#include "fyrne/audio/AudioChannelType.h"
#include "fyrne/audio/AudioDeviceDetails.h"
#include "fyrne/audio/AudioDeviceType.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioFileType.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/AudioSampleType.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundLoadStrategy.h"
#include "fyrne/audio/SoundSource.h"
#include "fyrne/audio/SoundState.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSound.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/audio/detail/ControlBlock.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"
#include "support/AudioTypesFixture.h"

namespace fyrne::audio {
namespace {

using testing::AudioTypesTest;

// Gives three characters in the fixed order transient, read-only, optional, with a dash for a flag
// that is not set. A looked-up field such as AudioFileUCSData.category reads "tro", a plain one
// "---".
std::string flagsOf(const FieldInfo& field) {
  std::string flags;
  flags += field.isTransient ? 't' : '-';
  flags += field.isReadOnly ? 'r' : '-';
  flags += field.isOptional ? 'o' : '-';
  return flags;
}

// An attribute that is missing and one that does not convert to text both give no value, so
// callers can print one placeholder for either.
std::optional<std::string> labelOf(const Attributes& group, std::uint32_t key) {
  if (std::optional<Any> value = group.get(key)) {
    return value->tryConvert<std::string>();
  }
  return std::nullopt;
}

// The twenty audio types in registration order, with the layout enum the file details register
// inside them.
std::vector<std::reference_wrapper<const TypeInfo>> registrationOrder() {
  // The order counts: the listing test compares it, category by category, with the module's own
  // lists. AudioChannelLayout therefore stands right after AudioFileDetails. A new type also has
  // to go into the list of empty optionals in OperationsOfEveryType, which checks that the two
  // lengths agree.
  return {
      typeInfo<AudioBackendStatus>(),
      typeInfo<AudioDeviceType>(),
      typeInfo<AudioSampleType>(),
      typeInfo<AudioFileType>(),
      typeInfo<AudioFilePeakData>(),
      typeInfo<AudioBackendConfig>(),
      typeInfo<AudioDeviceDetails>(),
      typeInfo<AudioFileDetails>(),
      typeInfo<AudioChannelLayout>(),
      typeInfo<AudioFileMetaData>(),
      typeInfo<AudioFileUCSData>(),
      typeInfo<SoundState>(),
      typeInfo<SoundLoadStrategy>(),
      typeInfo<SoundSource>(),
      typeInfo<Sound>(),
      typeInfo<actions::GetBackendStatus>(),
      typeInfo<actions::GetBackendConfig>(),
      typeInfo<actions::SetBackendConfig>(),
      typeInfo<actions::CreateSoundSource>(),
      typeInfo<actions::CreateAudioFilePeakData>(),
      typeInfo<actions::CreateSound>(),
  };
}

// Every audio type in registration order with its id, full name, flags, parent and result type,
// then its fields in binding order (index, name, value type, full name, transient/read-only/
// optional). Ids are written out, not recomputed, so a change of the id hash shows here.
TEST_F(AudioTypesTest, GoldenListingInRegistrationOrder) {
  // The channel type follows the twenty, registered last while "audio" binds.
  std::vector<std::reference_wrapper<const TypeInfo>> catalogue = registrationOrder();
  // The module's list of primitives has to end with this type, because the comparison further down
  // is of whole vectors.
  catalogue.emplace_back(typeInfo<AudioChannelType>());
  std::string listing;
  for (const TypeInfo& type : catalogue) {
    // The id is padded to eight hex digits, as the width of 10 includes the "0x", while the flags
    // take only the digits they need, such as 0x8 for an enum.
    listing += fmt::format("{} {:#010x} {} {:#x}", type.name, static_cast<std::uint32_t>(type.id), type.fullName,
                           type.flags);
    // Parent and result appear only when the pointer is set and leads to a valid record. That is
    // why SetBackendConfig has no result in the listing, and why AudioChannelLayout alone names a
    // parent.
    if (type.parentType != nullptr && type.parentType->isValid()) {
      listing += fmt::format(" parent={}", type.parentType->name);
    }
    if (type.resultType != nullptr && type.resultType->isValid()) {
      listing += fmt::format(" result={}", type.resultType->name);
    }
    listing += "\n";
    // The index is printed from the field record and not counted here, so a gap or a swap in the
    // numbering shows up in the text.
    for (const FieldInfo* field : type.fields) {
      listing += fmt::format("  {} {} {} {} {}\n", field->index, field->name, field->type->name, field->fullName,
                             flagsOf(*field));
    }
  }
  // Only registered fields appear. The members AudioFilePeakData::values and
  // CreateAudioFilePeakData::maxChannelCount exist in the structs but have no line here.
  // Registering another field, renaming one or changing its flags alters this text, and the lines
  // have to be changed with it.
  EXPECT_EQ(listing,
            "AudioBackendStatus 0x10be17d6 audio.primitives.AudioBackendStatus 0x8\n"
            "AudioDeviceType 0xa74a3f3e audio.primitives.AudioDeviceType 0x8\n"
            "AudioSampleType 0x22e9877e audio.primitives.AudioSampleType 0x8\n"
            "AudioFileType 0xaf944e92 audio.primitives.AudioFileType 0x8\n"
            "AudioFilePeakData 0x74383839 audio.primitives.AudioFilePeakData 0x2\n"
            "  0 channelCount UInt32 audio.primitives.AudioFilePeakData.channelCount ---\n"
            "  1 framesPerValue UInt32 audio.primitives.AudioFilePeakData.framesPerValue ---\n"
            "  2 forceCompression Bool audio.primitives.AudioFilePeakData.forceCompression ---\n"
            "AudioBackendConfig 0x56963c9a audio.model.AudioBackendConfig 0x2\n"
            "  0 inputDevice AudioDeviceDetails audio.model.AudioBackendConfig.inputDevice -ro\n"
            "  1 outputDevice AudioDeviceDetails audio.model.AudioBackendConfig.outputDevice -ro\n"
            "  2 sampleRate UInt32 audio.model.AudioBackendConfig.sampleRate -r-\n"
            "  3 bufferSize UInt32 audio.model.AudioBackendConfig.bufferSize -r-\n"
            "  4 outputChannelCount UInt32 audio.model.AudioBackendConfig.outputChannelCount -r-\n"
            "  5 inputChannelCount UInt32 audio.model.AudioBackendConfig.inputChannelCount -r-\n"
            "AudioDeviceDetails 0xd5787ac4 audio.model.AudioDeviceDetails 0x2\n"
            "  0 id UInt32 audio.model.AudioDeviceDetails.id tr-\n"
            "  1 name String audio.model.AudioDeviceDetails.name -r-\n"
            "  2 isDefault Bool audio.model.AudioDeviceDetails.isDefault -r-\n"
            "  3 isPhysical Bool audio.model.AudioDeviceDetails.isPhysical -r-\n"
            "  4 deviceType AudioDeviceType audio.model.AudioDeviceDetails.deviceType tr-\n"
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
            "SoundState 0x68529442 audio.model.SoundState 0x2\n"
            "  0 sampleRate UInt32 audio.model.SoundState.sampleRate -r-\n"
            "  1 channelCount UInt32 audio.model.SoundState.channelCount -r-\n"
            "  2 frameCount UInt64 audio.model.SoundState.frameCount -ro\n"
            "  3 framePosition UInt64 audio.model.SoundState.framePosition ---\n"
            "  4 isPlaying Bool audio.model.SoundState.isPlaying ---\n"
            "  5 gain Float32 audio.model.SoundState.gain ---\n"
            "  6 pitch Float32 audio.model.SoundState.pitch ---\n"
            "  7 pan Float32 audio.model.SoundState.pan ---\n"
            "SoundLoadStrategy 0xaf3857fc audio.primitives.SoundLoadStrategy 0x8\n"
            "SoundSource 0xc6e917ec audio.primitives.SoundSource 0x3\n"
            "Sound 0x662c9831 audio.primitives.Sound 0x2\n"
            "GetBackendStatus 0xad644ef4 audio.actions.GetBackendStatus 0x96 result=AudioBackendStatus\n"
            "GetBackendConfig 0xaaa5c524 audio.actions.GetBackendConfig 0x96 result=AudioBackendConfig\n"
            "SetBackendConfig 0x8bb1c478 audio.actions.SetBackendConfig 0xf2\n"
            "  0 config AudioBackendConfig audio.actions.SetBackendConfig.config ---\n"
            "  1 prepare Bool audio.actions.SetBackendConfig.prepare ---\n"
            "CreateSoundSource 0x610e2990 audio.actions.CreateSoundSource 0xd3 result=SoundSource\n"
            "CreateAudioFilePeakData 0x47bf26dd audio.actions.CreateAudioFilePeakData 0xd2 result=AudioFilePeakData\n"
            "  0 sourcePath Path audio.actions.CreateAudioFilePeakData.sourcePath ---\n"
            "  1 maxResolution UInt32 audio.actions.CreateAudioFilePeakData.maxResolution ---\n"
            "  2 forceCompression Bool audio.actions.CreateAudioFilePeakData.forceCompression ---\n"
            "CreateSound 0x76fb52ad audio.actions.CreateSound 0xd2 result=Sound\n"
            "  0 path Path audio.actions.CreateSound.path ---\n"
            "  1 loadStrategy SoundLoadStrategy audio.actions.CreateSound.loadStrategy ---\n"
            "AudioChannelType 0x7fed317f audio.primitives.AudioChannelType 0x8\n");

  // The module lists the same types, by category, in the same order; the full names find them.
  const ModuleInfo& module = *typeInfo<AudioFileType>().module;
  EXPECT_EQ(module.name, "audio");
  std::vector<const TypeInfo*> primitives;
  std::vector<const TypeInfo*> models;
  std::vector<const TypeInfo*> actionTypes;
  // Sorts the catalogue into the three categories, keeping its order, so that each part can be
  // held against the module's list. A type of any other category fails the test at the default
  // case.
  for (const TypeInfo& type : catalogue) {
    EXPECT_EQ(type.module, &module) << type.name;
    EXPECT_EQ(type.fullName.find("unknown"), std::string_view::npos) << type.fullName;
    switch (type.category) {
      case TypeCategory::kPrimitive: primitives.push_back(&type); break;
      case TypeCategory::kModel: models.push_back(&type); break;
      case TypeCategory::kAction: actionTypes.push_back(&type); break;
      default: ADD_FAILURE() << type.name;
    }
  }
  // Comparing vectors of addresses asks for the same records in the same order with nothing extra:
  // a type registered for the module but missing from the catalogue fails here.
  EXPECT_EQ(module.primitives, primitives);
  EXPECT_EQ(module.models, models);
  EXPECT_EQ(module.actions, actionTypes);
  // Looking up by full name must lead back to the same record and not to an equal copy. Field
  // names work the same way, with the type's full name in front, as in
  // audio.model.SoundState.gain.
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
  // The list type is first looked up by its registered name, before this test asks for it as a C++
  // type. An unknown name would give an invalid record, which the ASSERT stops at.
  const TypeInfo& list = db().findType("AudioChannelTypeArray");
  ASSERT_TRUE(list.isValid());
  EXPECT_EQ(list.containedType, &db().findType("audio.primitives.AudioChannelType"));
  // From here on the database takes no new types. The use of Array<AudioChannelType> below has to
  // get by with the record found above, both directly and when a list is wrapped in an Any and
  // read back.
  db().setFrozen(true);
  const Array<AudioChannelType> channels{AudioChannelType::kFrontLeft};
  EXPECT_EQ(&typeInfo<Array<AudioChannelType>>(), &list);
  EXPECT_EQ(Any(channels).tryGet<Array<AudioChannelType>>()->front(), AudioChannelType::kFrontLeft);
  // The checks in between are EXPECTs, which let the test go on when they fail. An ASSERT there
  // would return early and leave the database frozen.
  db().setFrozen(false);
}

// The enums' names and their display texts: every value has its own attribute group, in value
// order; only the back-end status and the file type carry labels.
TEST_F(AudioTypesTest, EnumValuesAndLabels) {
  // One row holds a type and two expected texts: its values as "number=name" and its labels in the
  // same order, with "-" for a value that has no label.
  struct Case {
    const TypeInfo& type;
    std::string values;
    std::string labels;
  };
  // AudioChannelType has a label for every value. Some are words, such as "Front Left", and others
  // repeat the value's name, such as kTopCenter. The labels are joined with blanks, so the text
  // does not show where a label of two words ends.
  const Case cases[] = {
      {typeInfo<AudioBackendStatus>(), "0=kActive 1=kSuspended 2=kInactive 3=kUninitialized 4=kUnavailable",
       "Active Suspended Inactive Uninitialized Unavailable"},
      {typeInfo<AudioDeviceType>(), "0=kUnknown 1=kAudioInput 2=kAudioOutput", "- - -"},
      {typeInfo<AudioSampleType>(), "0=kUnknown 1=kInt 2=kFloat", "- - -"},
      {typeInfo<AudioFileType>(), "0=kUnknown 1=kWav 2=kFlac 3=kOgg 4=kMp3 5=kOpus", "Unknown WAV FLAC OGG MP3 Opus"},
      {typeInfo<AudioChannelLayout>(), "0=kUnknown 1=kMono 2=kStereo 3=k2_1 4=k3_0 5=kQuad 6=k5_0 7=k5_1 8=k6_1 9=k7_1",
       "- - - - - - - - - -"},
      {typeInfo<SoundLoadStrategy>(),
       "0=kAuto 1=kLoad 2=kLoadAsync 3=kLoadDecoded 4=kLoadDecodedAsync 5=kStream 6=kStreamUnknownSize",
       "- - - - - - -"},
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
    const std::vector<Attributes::ChildEntry>& groups = c.type.meta->children();
    // The loop below uses one index for both lists, so their sizes have to agree before it starts.
    ASSERT_EQ(groups.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::uint32_t value = list[i];
      // Value 0 gets no blank in front, which works because each enum lists 0 first. For
      // AudioSampleType the text grows from "0=kUnknown" to "0=kUnknown 1=kInt" and so on.
      const char* separator = value == 0 ? "" : " ";
      values += fmt::format("{}{}={}", separator, value, c.type.functions->getEnumName(value));
      // Attribute groups are keyed by the enum value, not by position. The two are the same here
      // because the values run from 0 without gaps.
      EXPECT_EQ(groups[i].key, value);
      labels += separator + labelOf(groups[i].group, StringId{"value_label"}).value_or("-");
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(labels, c.labels);
    // With values from 0 without gaps, the size is the first number that has no name: 7 for
    // SoundLoadStrategy, whose last value is 6. Its name must be empty text.
    EXPECT_TRUE(c.type.functions->getEnumName(static_cast<std::uint32_t>(list.size())).empty());
  }
}

TEST_F(AudioTypesTest, TypeLabelsAndDescriptions) {
  std::vector<std::reference_wrapper<const TypeInfo>> types = registrationOrder();
  types.emplace_back(typeInfo<AudioChannelType>());
  std::string attributes;
  for (const TypeInfo& type : types) {
    // The two keys are given as plain numbers: the first finds the text printed before the slash,
    // the second the text after it.
    const std::optional<std::string> label = labelOf(*type.meta, 0xd1b237fc);
    const std::optional<std::string> description = labelOf(*type.meta, 0x5369aeb7);
    // A type with neither text adds no line, so the expected text is also the full list of types
    // that have one. A label added to another type has to be entered there.
    if (label || description) {
      attributes += fmt::format("{}: {} / {}\n", type.name, label.value_or("-"), description.value_or("-"));
    }
  }
  EXPECT_EQ(attributes,
            "AudioBackendStatus: Audio backend status / -\n"
            "AudioFileType: Audio file format / -\n"
            "AudioFilePeakData: Audio file peak data / Compact waveform peak cache for display purposes\n"
            "AudioChannelType: Audio Channel Type / -\n");
  // Pins the hash of the key by which the enum test finds the labels of single values.
  EXPECT_EQ(static_cast<std::uint32_t>(StringId{"value_label"}), 0xe5b81d17u);
}

// Text and numbers into the enums: the exact name, the name without "k" in any case, or a
// decimal number of a value (leading blanks skipped, reading stops at a non-digit); integers of
// the four widths within the values.
TEST_F(AudioTypesTest, EnumsConvertFromTextAndIntegers) {
  // An expected value of nullopt means that the conversion must be refused.
  struct Case {
    Any source;
    const TypeInfo& type;
    std::optional<std::uint32_t> expected;
  };
  const TypeInfo& strategy = typeInfo<SoundLoadStrategy>();
  const TypeInfo& status = typeInfo<AudioBackendStatus>();
  // Reading "kstream" fails because it is neither the exact name "kStream" nor "stream", the name
  // without its k, and only the latter may differ in case. "5x" gives 5 as reading stops at the x,
  // while "7" is refused as one past the last strategy. A floating-point source is refused even
  // when it is a whole number within the values, as 2.0 shows.
  const Case cases[] = {
      {Any(std::string("kStream")), strategy, 5},
      {Any(std::string("Stream")), strategy, 5},
      {Any(std::string("stream")), strategy, 5},
      {Any(std::string("STREAM")), strategy, 5},
      {Any(std::string("5")), strategy, 5},
      {Any(std::string("  5")), strategy, 5},
      {Any(std::string("5x")), strategy, 5},
      {Any(std::string("kstream")), strategy, std::nullopt},
      {Any(std::string()), strategy, std::nullopt},
      {Any(std::string("7")), strategy, std::nullopt},
      {Any(std::string("-1")), strategy, std::nullopt},
      {Any(std::string("kOpus")), typeInfo<AudioFileType>(), 5},
      {Any(std::string("FLAC")), typeInfo<AudioFileType>(), 2},
      {Any(std::string("6")), typeInfo<AudioFileType>(), std::nullopt},
      {Any(std::string("k5_1")), typeInfo<AudioChannelLayout>(), 7},
      {Any(std::string("audioOutput")), typeInfo<AudioDeviceType>(), 2},
      {Any(-1LL), status, std::nullopt},
      {Any(5u), status, std::nullopt},
      {Any(4ULL), status, 4},
      {Any(4), status, 4},
      {Any(2u), typeInfo<AudioSampleType>(), 2},
      {Any(3u), typeInfo<AudioSampleType>(), std::nullopt},
      {Any(10), typeInfo<AudioChannelLayout>(), std::nullopt},
      {Any(2.0), strategy, std::nullopt},
  };
  for (const Case& c : cases) {
    // A source that does not convert to text shows as "?" in the trace.
    SCOPED_TRACE(fmt::format("{} from {} {}", c.type.name, c.source.type().name,
                             c.source.tryConvert<std::string>().value_or("?")));
    // The converter is taken from the target type and given the source. A refusal is an Any
    // without a valid type, so a caller can tell it from a value of the enum.
    const Any converted = c.type.functions->convertFrom(c.source);
    if (!c.expected) {
      EXPECT_TRUE(converted.empty());
      EXPECT_FALSE(converted.type().isValid());
      continue;
    }
    // The type has to match before the number is read: an Any that still held the source, such as
    // the integer 4, would give the right number as well.
    ASSERT_EQ(&converted.type(), &c.type);
    EXPECT_EQ(converted.tryConvert<unsigned int>(), c.expected);
  }

  // Out: the name, or the number of a value that has none; every value to the four integers.
  EXPECT_EQ(Any(SoundLoadStrategy::kStream).tryConvert<std::string>(), "kStream");
  // The number 9 is no value of AudioFileType. Its text falls back to the digits while getEnumName
  // gives empty text for it, so code that needs to know whether a name exists has to ask the
  // latter.
  EXPECT_EQ(Any(static_cast<AudioFileType>(9)).tryConvert<std::string>(), "9");
  EXPECT_TRUE(typeInfo<AudioFileType>().functions->getEnumName(9).empty());
  // Takes each value of the enums in the list through the conversion and back: UInt32 into the
  // enum, then out to the four integer types. For kStream that is 5 in and 5 out each time.
  for (const TypeInfo& type : registrationOrder()) {
    if (!type.isEnum()) {
      continue;
    }
    SCOPED_TRACE(type.name);
    for (std::uint32_t value : type.functions->getEnumValues()) {
      const Any held = type.functions->convertFrom(Any(value));
      ASSERT_EQ(&held.type(), &type);
      EXPECT_EQ(held.tryConvert<int>(), static_cast<int>(value));
      EXPECT_EQ(held.tryConvert<unsigned int>(), value);
      EXPECT_EQ(held.tryConvert<long long>(), static_cast<long long>(value));
      EXPECT_EQ(held.tryConvert<unsigned long long>(), static_cast<unsigned long long>(value));
    }
  }
}

// Builds one Any for each type in the pack, each holding an optional without a value. Such an Any
// still has a type, through which the test below finds the functions to call.
template <typename... T>
std::vector<Any> emptyOptionalsOf() {
  return {Any(std::optional<T>())...};
}

// The table entries of every audio type: create-default, equals, less and hash where the type has
// them. An Any holding an empty optional of a type is no value of it for any entry.
TEST_F(AudioTypesTest, OperationsOfEveryType) {
  const TypeInfo* enums[] = {&typeInfo<AudioBackendStatus>(), &typeInfo<AudioDeviceType>(),
                             &typeInfo<AudioSampleType>(),    &typeInfo<AudioFileType>(),
                             &typeInfo<AudioChannelLayout>(), &typeInfo<SoundLoadStrategy>()};
  // The default of an enum is its value 0, for example kActive for the back-end status and kAuto
  // for the load strategy.
  for (const TypeInfo* type : enums) {
    const Any made = type->functions->factory();
    ASSERT_EQ(&made.type(), type);
    EXPECT_EQ(made.tryConvert<unsigned int>(), 0u) << type->name;
  }
  // Pairs a type with the record its factory must produce. The reference leads to the database's
  // own record, so types can be compared by address.
  struct Made {
    const TypeInfo& type;
    Any expected;
  };
  // A state made by the factory has to have gain and pitch 1. Both are set here by hand, so the
  // expected record does not rest on the struct's own initial values.
  SoundState state;
  state.gain = 1.0f;
  state.pitch = 1.0f;
  const Made records[] = {
      {typeInfo<AudioFilePeakData>(), Any(AudioFilePeakData{})},
      {typeInfo<AudioBackendConfig>(), Any(AudioBackendConfig{})},
      {typeInfo<AudioDeviceDetails>(), Any(AudioDeviceDetails{})},
      {typeInfo<AudioFileDetails>(), Any(AudioFileDetails{})},
      {typeInfo<AudioFileMetaData>(), Any(AudioFileMetaData{})},
      {typeInfo<AudioFileUCSData>(), Any(AudioFileUCSData{})},
      {typeInfo<SoundState>(), Any(state)},
      {typeInfo<SoundSource>(), Any(SoundSource{})},
      {typeInfo<Sound>(), Any(Sound{})},
  };
  for (const Made& c : records) {
    SCOPED_TRACE(c.type.name);
    const Any made = c.type.functions->factory();
    // Stops before the comparison when the factory made something of another type.
    ASSERT_EQ(&made.type(), &c.type);
    EXPECT_TRUE(made.equals(c.expected));
  }
  // The factory gives the plain AudioBackendConfig{}, which differs from defaultConfig(); code
  // that wants the default set-up has to ask for it.
  const Any config = typeInfo<AudioBackendConfig>().functions->factory();
  EXPECT_FALSE(config.equals(Any(AudioBackendConfig::defaultConfig()))) << "the empty configuration, not the default";
  EXPECT_TRUE(typeInfo<Sound>().functions->factory().tryGet<Sound>()->empty());
  // The action objects are checked member by member. maxChannelCount is not among the registered
  // fields, so it can only be read from the struct itself. Each tryGet is tested for null before
  // its result is used.
  const Any peakAction = typeInfo<actions::CreateAudioFilePeakData>().functions->factory();
  ASSERT_NE(peakAction.tryGet<actions::CreateAudioFilePeakData>(), nullptr);
  EXPECT_EQ(peakAction.tryGet<actions::CreateAudioFilePeakData>()->maxResolution, 1024u);
  EXPECT_EQ(peakAction.tryGet<actions::CreateAudioFilePeakData>()->maxChannelCount, 8u);
  EXPECT_FALSE(peakAction.tryGet<actions::CreateAudioFilePeakData>()->forceCompression);
  const Any setConfig = typeInfo<actions::SetBackendConfig>().functions->factory();
  ASSERT_NE(setConfig.tryGet<actions::SetBackendConfig>(), nullptr);
  EXPECT_EQ(setConfig.tryGet<actions::SetBackendConfig>()->config, AudioBackendConfig{});

  // Handles compare and hash by entity alone, whichever engine they lead into.
  const auto entity = [](std::uint32_t id) { return static_cast<detail::AudioEntity>(id); };
  // Two separate blocks with entity 7 stand for one id in two engines, and a third has entity 8.
  // The blocks are declared before the handles made from them, so they outlive the handles.
  detail::ControlBlock first;
  first.entity = entity(7);
  detail::ControlBlock second;
  second.entity = entity(7);
  detail::ControlBlock other;
  other.entity = entity(8);
  // NaN and negative zero show that records are compared as floating-point numbers and not byte by
  // byte: a state with a NaN gain is unequal even to itself, while -0.0 equals 0.0 although the
  // bits differ.
  SoundState noisy;
  noisy.gain = std::numeric_limits<float>::quiet_NaN();
  SoundState left;
  left.pan = -0.0f;
  SoundState streamed;
  streamed.frameCount = 44100;
  AudioFileDetails negativeZero;
  negativeZero.durationSeconds = -0.0;
  struct Pair {
    const char* trace;
    Any a;
    Any b;
    bool equal;
  };
  // The type takes part in the comparison. A source and a sound made from one block differ, and so
  // do kStream and the plain number 5, because equals does not convert. An optional that holds a
  // value, however, equals the bare value.
  const Pair pairs[] = {
      {"empty sounds", Any(Sound{}), Any(Sound{}), true},
      {"one id in two engines", Any(Sound(&first)), Any(Sound(&second)), true},
      {"two ids", Any(Sound(&first)), Any(Sound(&other)), false},
      {"an empty and a live sound", Any(Sound{}), Any(Sound(&first)), false},
      {"a source and a sound", Any(SoundSource(&first)), Any(Sound(&first)), false},
      {"sources with one id", Any(SoundSource(&first)), Any(SoundSource(&second)), true},
      {"NaN gain", Any(noisy), Any(noisy), false},
      {"-0.0 pan", Any(left), Any(SoundState{}), true},
      {"-0.0 duration", Any(negativeZero), Any(AudioFileDetails{}), true},
      {"frame count set and empty", Any(streamed), Any(SoundState{}), false},
      {"engaged optional and value", Any(std::optional<SoundState>(streamed)), Any(streamed), true},
      {"enum and its number", Any(SoundLoadStrategy::kStream), Any(5u), false},
  };
  for (const Pair& c : pairs) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(c.a.type().functions->equals(c.a, c.b), c.equal);
  }
  // Equal handles need equal hashes, so the sounds from both blocks must agree. The literals fix
  // the result for entity 7 and for kStream, and a change to the way hashes are computed shows
  // here.
  const Any sound = Any(Sound(&first));
  EXPECT_EQ(sound.hash(), Any(Sound(&second)).hash());
  EXPECT_EQ(sound.hash(), 0x6d3572669b2cde42u);
  EXPECT_EQ(Any(SoundLoadStrategy::kStream).hash(), 0x2d401a55eec16520u);
  // An operation that a type does not have is a null pointer in its table, so callers have to test
  // the entry before they call it, as the loop below does for equals and less.
  EXPECT_EQ(typeInfo<SoundState>().functions->hash, nullptr);
  EXPECT_EQ(typeInfo<Sound>().functions->less, nullptr);

  // less of an enum: the lesser value, and a side without a value of the type orders first.
  const auto less = typeInfo<SoundLoadStrategy>().functions->less;
  // An Any without a value sorts even before kAuto, whose number is 0, and kAuto does not sort
  // before it.
  EXPECT_TRUE(less(Any(SoundLoadStrategy::kAuto), Any(SoundLoadStrategy::kStream)));
  EXPECT_FALSE(less(Any(SoundLoadStrategy::kAuto), Any()));
  EXPECT_TRUE(less(Any(), Any(SoundLoadStrategy::kAuto)));

  const std::vector<Any> empties =
      emptyOptionalsOf<AudioBackendStatus, AudioDeviceType, AudioSampleType, AudioFileType, AudioFilePeakData,
                       AudioBackendConfig, AudioDeviceDetails, AudioFileDetails, AudioChannelLayout, AudioFileMetaData,
                       AudioFileUCSData, SoundState, SoundLoadStrategy, SoundSource, Sound, actions::GetBackendStatus,
                       actions::GetBackendConfig, actions::SetBackendConfig, actions::CreateSoundSource,
                       actions::CreateAudioFilePeakData, actions::CreateSound>();
  for (const Any& empty : empties) {
    const TypeFunctions& functions = *empty.type().functions;
    SCOPED_TRACE(empty.type().name);
    // An empty optional behaves like a missing value in each entry tried: hasValue denies it,
    // equals is false even against itself, and less puts it before a default value of the type but
    // not after.
    EXPECT_FALSE(functions.hasValue(empty));
    if (functions.equals != nullptr) {
      EXPECT_FALSE(functions.equals(empty, empty));
    }
    if (functions.less != nullptr) {
      EXPECT_TRUE(functions.less(empty, functions.factory()));
      EXPECT_FALSE(functions.less(functions.factory(), empty));
    }
  }
  // Ties the list of template arguments to registrationOrder(), so that a type added to only one
  // of them is noticed.
  EXPECT_EQ(empties.size(), registrationOrder().size());
}

// The setters take the field's own type (or an engaged optional of it); enum fields also take a
// UInt32 within their values; optional fields are cleared by an empty Any or an empty optional.
// Nothing else is converted, and a refused value changes nothing. A device name keeps at most
// 255 bytes and never half a character.
TEST_F(AudioTypesTest, FieldSettersAcceptOnlyTheirTypes) {
  // The column stored has three outcomes: none when the setter must refuse, an empty Any when it
  // must clear the field, and otherwise the value the getter must give afterwards. Most rows leave
  // out the record and start from the default one.
  struct Case {
    const char* field;
    Any value;
    std::optional<Any> stored;  // the field afterwards, the empty Any for no value; none: refused
    Any record = Any();         // the record set; the type's default when empty
  };
  AudioDeviceDetails speakers;
  speakers.name = "Speakers";
  AudioBackendConfig withOutput = AudioBackendConfig::defaultConfig();
  // Clearing the frame count has to begin from a state that has one, otherwise a setter that does
  // nothing would pass as well.
  SoundState streamed;
  streamed.frameCount = 96000;
  // With 254 bytes in front, the two-byte character ends at byte 256 and the three-byte one at
  // byte 257. A plain cut at 255 would keep the first byte of either; the setter has to drop the
  // whole character and keep 254.
  const std::string ascii254(254, 'n');
  // Integer types are not exchanged for each other: sampleRate takes the unsigned 48000u but
  // neither 48000, 48000.0 nor 48000ULL, and a string_view is refused where the field is a string.
  // An enum field takes 2u but not the signed 1, even though 1 is one of its values. The rows also
  // set fields that are flagged read-only, such as the device name, so the flag alone does not
  // make a setter refuse.
  const Case cases[] = {
      {"audio.model.AudioDeviceDetails.name", Any(std::string(300, 'n')), Any(std::string(255, 'n'))},
      {"audio.model.AudioDeviceDetails.name", Any(std::string(255, 'n')), Any(std::string(255, 'n'))},
      {"audio.model.AudioDeviceDetails.name", Any(ascii254 + "\xC3\xA9"), Any(ascii254)},
      {"audio.model.AudioDeviceDetails.name", Any(ascii254 + "\xE2\x82\xAC"), Any(ascii254)},
      {"audio.model.AudioDeviceDetails.name", Any(std::optional<std::string>("Speakers")), Any(std::string("Speakers"))},
      {"audio.model.AudioDeviceDetails.deviceType", Any(2u), Any(AudioDeviceType::kAudioOutput)},
      {"audio.model.AudioDeviceDetails.deviceType", Any(3u), std::nullopt},
      {"audio.model.AudioDeviceDetails.id", Any(7), std::nullopt},
      {"audio.model.AudioBackendConfig.outputDevice", Any(), Any(), Any(withOutput)},
      {"audio.model.AudioBackendConfig.outputDevice", Any(std::optional<AudioDeviceDetails>()), Any(), Any(withOutput)},
      {"audio.model.AudioBackendConfig.outputDevice", Any(2u), std::nullopt, Any(withOutput)},
      {"audio.model.AudioBackendConfig.inputDevice", Any(speakers), Any(std::optional<AudioDeviceDetails>(speakers))},
      {"audio.model.AudioBackendConfig.sampleRate", Any(std::optional<unsigned int>()), std::nullopt},
      {"audio.model.AudioBackendConfig.sampleRate", Any(std::optional<unsigned int>(48000)), Any(48000u)},
      {"audio.model.SoundState.frameCount", Any(44100ULL), Any(std::optional<unsigned long long>(44100))},
      {"audio.model.SoundState.frameCount", Any(), Any(), Any(streamed)},
      {"audio.model.SoundState.sampleRate", Any(44100.0f), std::nullopt},
      {"audio.model.SoundState.gain", Any(0.5f), Any(0.5f)},
      {"audio.actions.CreateSound.loadStrategy", Any(5u), Any(SoundLoadStrategy::kStream)},
      {"audio.actions.CreateSound.loadStrategy", Any(7u), std::nullopt},
      {"audio.actions.SetBackendConfig.config", Any(withOutput), Any(withOutput)},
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
    // Each row works on its own copy, either of the record it names or of a new default made by
    // the type that owns the field.
    Any record = c.record.empty() ? field.ownerType->functions->factory() : c.record;
    // Keeps the state before the call, since a refused value has to leave the whole record equal
    // to it and not just the one field.
    const Any before = record;
    Any value = c.value;
    // The setter's result only says whether the value was accepted. Clearing a field counts as
    // accepted, so rows that expect an empty Any need true as well.
    EXPECT_EQ(field.functions->setter(record, value), c.stored.has_value());
    // The outer optional is tested first and the Any inside it second. For a cleared field the
    // question goes to hasValue and not to the getter.
    if (c.stored && c.stored->empty()) {
      EXPECT_FALSE(field.functions->hasValue(record));
    } else if (c.stored) {
      EXPECT_EQ(field.functions->getter(record), *c.stored);
    } else {
      EXPECT_EQ(record, before);
    }
  }
  // A setter on an Any that holds another record stores nothing.
  Any metaData{AudioFileMetaData{}};
  // The value 4u is accepted for fileType in the table above, so the refusal here can only come
  // from the record being of another type.
  Any mp3(4u);
  EXPECT_FALSE(db().getField("audio.model.AudioFileDetails.fileType").functions->setter(metaData, mp3));
}

// Saved data leaves out what only a device list can tell: an entry comes back with id 0 and
// kUnknown, which makes the configuration unequal to the one written; an absent device is not
// written at all.
TEST_F(AudioTypesTest, SavedDeviceEntriesLeaveOutListedFacts) {
  // No input device is set, and the output device has all five members filled, among them the id
  // and the device type, which the listing marks as transient.
  AudioBackendConfig config;
  config.outputDevice = AudioDeviceDetails{0x5eed, "Speakers", true, true, AudioDeviceType::kAudioOutput};
  config.bufferSize = 256;
  auto written = Serializer{}.toJson(Any(config));
  ASSERT_TRUE(written) << written.error().message();
  // Joins the key names with a blank after each. nlohmann::json keeps the keys of an object
  // sorted, so the expected texts are in alphabetical order and not in the order of the fields.
  const auto keysOf = [](const nlohmann::json& object) {
    std::string keys;
    for (const auto& [key, value] : object.items()) {
      keys += key + " ";
    }
    return keys;
  };
  // The key inputDevice is missing because the optional has no value. The four numbers are written
  // although they are flagged read-only: transient is the flag that keeps a field out.
  EXPECT_EQ(keysOf(**written), "bufferSize inputChannelCount outputChannelCount outputDevice sampleRate ");
  EXPECT_EQ(keysOf((*written)->at("outputDevice")), "isDefault isPhysical name ");
  // The written keys contain no type name, so the reader has to be told which type to build.
  auto read = Serializer{}.fromJson(*written, typeInfo<AudioBackendConfig>());
  ASSERT_TRUE(read) << read.error().message();
  ASSERT_NE(read->tryGet<AudioBackendConfig>(), nullptr);
  const AudioBackendConfig& back = *read->tryGet<AudioBackendConfig>();
  EXPECT_NE(back, config);
  // Once the two left-out members are set to what the reader gives, the records are equal. That
  // shows the rest came through, including the buffer size of 256 and the device's name.
  config.outputDevice->id = 0;
  config.outputDevice->deviceType = AudioDeviceType::kUnknown;
  EXPECT_EQ(back, config);
}

// Optional texts: an empty Any or an empty optional clears, an empty text is a value. The
// looked-up names have only a getter, which gives nothing for another record.
TEST_F(AudioTypesTest, OptionalAndLookedUpFields) {
  const FieldInfo& description = db().getField("audio.model.AudioFileMetaData.description");
  AudioFileMetaData old;
  // Starting from a text makes both steps visible: first it becomes an empty text, then no text at
  // all.
  old.description = "old";
  Any record{old};
  Any emptyText(std::string{});
  // An empty string and no value are different states: after this call the field holds "" and
  // hasValue is true, while the empty Any below takes the value away.
  ASSERT_TRUE(description.functions->setter(record, emptyText));
  EXPECT_EQ(record.tryGet<AudioFileMetaData>()->description, std::optional<std::string>(""));
  EXPECT_TRUE(description.functions->hasValue(record));
  Any nothing;
  ASSERT_TRUE(description.functions->setter(record, nothing));
  EXPECT_EQ(record.tryGet<AudioFileMetaData>()->description, std::nullopt);
  EXPECT_FALSE(description.functions->hasValue(record));
  EXPECT_EQ(description.functions->equals, nullptr) << "optional texts take no part in field-wise comparison";

  const FieldInfo& category = db().getField("audio.model.AudioFileUCSData.category");
  // A looked-up field has a null setter, so code that goes through fields in general has to test
  // the pointer before calling it.
  EXPECT_EQ(category.functions->setter, nullptr);
  AudioFileUCSData airBlow;
  airBlow.catId = "AIRBlow";
  Any ucs{airBlow};
  // The category is not stored but found from catId: "AIRBlow" leads to "AIR". The getter gives a
  // string view, which is turned into a string for the comparison.
  EXPECT_EQ(category.functions->getter(ucs).tryConvert<std::string>(), "AIR");
  // With a record of another type the getter gives an Any without a valid type and hasValue is
  // false, so neither reads the record as if it were its own.
  const Any details{AudioFileDetails{}};
  const Any foreign = category.functions->getter(details);
  EXPECT_TRUE(foreign.empty());
  EXPECT_FALSE(foreign.type().isValid());
  EXPECT_FALSE(db().getField("audio.model.AudioFileMetaData.vendor").functions->hasValue(details));
}

// A second registration under the module's name changes nothing.
TEST_F(AudioTypesTest, SecondRegistrationAddsNothing) {
  // The tag is a new type, so only the name "audio" links this call to the module that is already
  // there.
  struct SecondAudioModuleTag {};
  // The field count is taken before the second call and compared afterwards, because fields added
  // twice would show as a longer list.
  const std::size_t fields = typeInfo<AudioFileUCSData>().fields.size();
  ASSERT_TRUE(db().bindModule<SecondAudioModuleTag>("audio", [](TypeDb& typeDb) { registerTypes(typeDb); }));
  EXPECT_EQ(typeInfo<AudioFileUCSData>().fields.size(), fields);
  // The counts match the catalogue of the listing test: ten primitives with the channel type, six
  // models and six actions. AudioFileType keeps six attribute groups, one for each value from
  // kUnknown to kOpus. Adding a type to the module changes the number for its category here.
  EXPECT_EQ(typeInfo<AudioFileType>().module->primitives.size(), 10u);
  EXPECT_EQ(typeInfo<AudioFileType>().module->models.size(), 6u);
  EXPECT_EQ(typeInfo<AudioFileType>().module->actions.size(), 6u);
  EXPECT_EQ(typeInfo<AudioFileType>().meta->children().size(), 6u);
}

}  // namespace
}  // namespace fyrne::audio
