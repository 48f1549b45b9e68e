#include "fyrne/audio/AudioTypes.h"

#include <string>
#include <utility>

#include "fyrne/Array.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/audio/AudioChannelLayout.h"
#include "fyrne/audio/AudioChannelType.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioFileType.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/AudioSampleType.h"

namespace fyrne::audio {

namespace {

void registerSampleType(TypeDb& db) {
  db.registerEnum<AudioSampleType>("AudioSampleType", {
                                                          {AudioSampleType::kUnknown, "kUnknown"},
                                                          {AudioSampleType::kInt, "kInt"},
                                                          {AudioSampleType::kFloat, "kFloat"},
                                                      });
}

void registerFileType(TypeDb& db) {
  db.registerEnum<AudioFileType>("AudioFileType",
                                 {
                                     {AudioFileType::kUnknown, "kUnknown"},
                                     {AudioFileType::kWav, "kWav"},
                                     {AudioFileType::kFlac, "kFlac"},
                                     {AudioFileType::kOgg, "kOgg"},
                                     {AudioFileType::kMp3, "kMp3"},
                                     {AudioFileType::kOpus, "kOpus"},
                                 },
                                 [](TypeBuilder<AudioFileType>& t) {
                                   t.meta().setString(kTypeLabelKey, "Audio file format");
                                   t.valueLabel(AudioFileType::kUnknown, "Unknown");
                                   t.valueLabel(AudioFileType::kWav, "WAV");
                                   t.valueLabel(AudioFileType::kFlac, "FLAC");
                                   t.valueLabel(AudioFileType::kOgg, "OGG");
                                   t.valueLabel(AudioFileType::kMp3, "MP3");
                                   t.valueLabel(AudioFileType::kOpus, "Opus");
                                 });
}

void registerPeakData(TypeDb& db) {
  db.registerPrimitive<AudioFilePeakData>("AudioFilePeakData", [](TypeBuilder<AudioFilePeakData>& t) {
    t.meta().setString(kTypeLabelKey, "Audio file peak data");
    t.meta().setString(kTypeDescriptionKey, "Compact waveform peak cache for display purposes");
    t.bindField<&AudioFilePeakData::channelCount>("channelCount");
    t.bindField<&AudioFilePeakData::framesPerValue>("framesPerValue");
    t.bindField<&AudioFilePeakData::forceCompression>("forceCompression");
  });
  // The peak values travel only through the type's own JSON form.
  const TypeInfo& type = typeInfo<AudioFilePeakData>();
  db.setFunction(type, &TypeFunctions::toJson, &AudioFilePeakData::toJson);
  db.setFunction(type, &TypeFunctions::fromJson, &AudioFilePeakData::fromJson);
}

void registerFileDetails(TypeDb& db) {
  db.registerModel<AudioFileDetails>("AudioFileDetails", [](TypeBuilder<AudioFileDetails>& t) {
    // Registered so that the details serialize and their layout field takes only layouts.
    t.db().registerEnum<AudioChannelLayout>("AudioChannelLayout", {
                                                                      {AudioChannelLayout::kUnknown, "kUnknown"},
                                                                      {AudioChannelLayout::kMono, "kMono"},
                                                                      {AudioChannelLayout::kStereo, "kStereo"},
                                                                      {AudioChannelLayout::k2_1, "k2_1"},
                                                                      {AudioChannelLayout::k3_0, "k3_0"},
                                                                      {AudioChannelLayout::kQuad, "kQuad"},
                                                                      {AudioChannelLayout::k5_0, "k5_0"},
                                                                      {AudioChannelLayout::k5_1, "k5_1"},
                                                                      {AudioChannelLayout::k6_1, "k6_1"},
                                                                      {AudioChannelLayout::k7_1, "k7_1"},
                                                                  });
    t.bindField<&AudioFileDetails::fileType>("fileType");
    t.bindField<&AudioFileDetails::sampleRate>("sampleRate");
    t.bindField<&AudioFileDetails::sampleType>("sampleType");
    t.bindField<&AudioFileDetails::bitDepth>("bitDepth");
    t.bindField<&AudioFileDetails::channelCount>("channelCount");
    t.bindField<&AudioFileDetails::channelLayout>("channelLayout");
    t.bindField<&AudioFileDetails::frameCount>("frameCount");
    t.bindField<&AudioFileDetails::durationSeconds>("durationSeconds");
  });
}

void registerFileMetaData(TypeDb& db) {
  db.registerModel<AudioFileMetaData>("AudioFileMetaData", [](TypeBuilder<AudioFileMetaData>& t) {
    t.bindField<&AudioFileMetaData::name>("name");
    t.bindField<&AudioFileMetaData::description>("description");
    t.bindField<&AudioFileMetaData::category>("category");
    t.bindField<&AudioFileMetaData::subCategory>("subCategory");
    t.bindField<&AudioFileMetaData::library>("library");
    t.bindField<&AudioFileMetaData::vendor>("vendor");
    t.bindField<&AudioFileMetaData::comment>("comment");
  });
}

void registerFileUcsData(TypeDb& db) {
  // The parts come from the file's name: scripts and the storage read them, only whole records
  // (and the serializer) write them. The looked-up names are never saved.
  constexpr FieldOptions kReadOnly = FieldOptions::kReadOnly;
  constexpr FieldOptions kLookedUp = FieldOptions::kReadOnly | FieldOptions::kTransient;
  db.registerModel<AudioFileUCSData>("AudioFileUCSData", [](TypeBuilder<AudioFileUCSData>& t) {
    t.bindField<&AudioFileUCSData::catId>("catId", kReadOnly);
    t.bindField<&AudioFileUCSData::fxName>("fxName", kReadOnly);
    t.bindField<&AudioFileUCSData::creatorId>("creatorId", kReadOnly);
    t.bindField<&AudioFileUCSData::sourceId>("sourceId", kReadOnly);
    t.bindField<&AudioFileUCSData::userCategory>("userCategory", kReadOnly);
    t.bindField<&AudioFileUCSData::vendorCategory>("vendorCategory", kReadOnly);
    t.bindField<&AudioFileUCSData::userData>("userData", kReadOnly);
    t.bindDerivedField<&AudioFileUCSData::category>("category", kLookedUp);
    t.bindDerivedField<&AudioFileUCSData::subCategory>("subCategory", kLookedUp);
    t.bindDerivedField<&AudioFileUCSData::vendorName>("vendorName", kLookedUp);
  });
}

void registerChannelType(TypeDb& db) {
  using enum AudioChannelType;
  db.registerEnum<AudioChannelType>(
      "AudioChannelType",
      {
          {kNone, "kNone"},
          {kMono, "kMono"},
          {kFrontLeft, "kFrontLeft"},
          {kFrontRight, "kFrontRight"},
          {kFrontCenter, "kFrontCenter"},
          {kLFE, "kLFE"},
          {kBackLeft, "kBackLeft"},
          {kBackRight, "kBackRight"},
          {kFrontLeftCenter, "kFrontLeftCenter"},
          {kFrontRightCenter, "kFrontRightCenter"},
          {kBackCenter, "kBackCenter"},
          {kSideLeft, "kSideLeft"},
          {kSideRight, "kSideRight"},
          {kTopCenter, "kTopCenter"},
          {kTopFrontLeft, "kTopFrontLeft"},
          {kTopFrontCenter, "kTopFrontCenter"},
          {kTopFrontRight, "kTopFrontRight"},
          {kTopBackLeft, "kTopBackLeft"},
          {kTopBackCenter, "kTopBackCenter"},
          {kTopBackRight, "kTopBackRight"},
          {kUnknown, "kUnknown"},
      },
      [](TypeBuilder<AudioChannelType>& t) {
        t.meta().setString(kTypeLabelKey, "Audio Channel Type");
        // The positions without a display name of their own show their key.
        const std::pair<AudioChannelType, const char*> labels[] = {
            {kNone, "None"}, {kMono, "Mono"},
            {kFrontLeft, "Front Left"}, {kFrontRight, "Front Right"},
            {kFrontCenter, "Front Center"}, {kLFE, "LFE"},
            {kBackLeft, "Back Left"}, {kBackRight, "Back Right"},
            {kBackCenter, "Back Center"}, {kSideLeft, "Side Left"},
            {kSideRight, "Side Right"}, {kUnknown, "Unknown"},
        };
        const TypeFunctions& functions = *typeInfo<AudioChannelType>().functions;
        for (std::uint32_t value : functions.getEnumValues()) {
          t.valueLabel(static_cast<AudioChannelType>(value), std::string(functions.getEnumName(value)).c_str());
        }
        for (const auto& [value, label] : labels) {
          t.valueLabel(value, label);
        }
      });
  // Registered here, with its element type, rather than on the first channel list a reader
  // builds: readers run on workers after the database is frozen.
  static_cast<void>(typeInfo<Array<AudioChannelType>>());
}

}  // namespace

void registerTypes(TypeDb& db) {
  registerSampleType(db);
  registerFileType(db);
  registerPeakData(db);
  registerFileDetails(db);
  registerFileMetaData(db);
  registerFileUcsData(db);
  registerChannelType(db);
}

}  // namespace fyrne::audio
