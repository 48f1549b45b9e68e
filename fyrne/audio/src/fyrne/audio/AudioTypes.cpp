/*
 * Describes the audio types to the type database: enums with keys and labels, records with fields
 * and access options, handles, and actions with their worker and saving options. registerTypes
 * calls the helpers in turn on the TypeDb it is given, and AudioModule::bindTypes leads to it.
 * Enums and records are registered before the actions whose fields use them. Peak data also gets
 * JSON functions of its own, and channel types take a label pass that reads back the values just
 * registered. The channel list type comes last, while the database still accepts new types.
 */
#include "fyrne/audio/AudioTypes.h"

#include <string>
#include <utility>

#include "fyrne/Array.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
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
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"

namespace fyrne::audio {

namespace {

// Each entry pairs an enumerator with a key spelled like the enumerator itself. The keys and the
// labels set in the callback are separate texts: kActive has the key "kActive" and the label
// "Active", so wording shown to people can change without touching the key.
void registerBackendStatus(TypeDb& db) {
  db.registerEnum<AudioBackendStatus>("AudioBackendStatus",
                                      {
                                          {AudioBackendStatus::kActive, "kActive"},
                                          {AudioBackendStatus::kSuspended, "kSuspended"},
                                          {AudioBackendStatus::kInactive, "kInactive"},
                                          {AudioBackendStatus::kUninitialized, "kUninitialized"},
                                          {AudioBackendStatus::kUnavailable, "kUnavailable"},
                                      },
                                      [](TypeBuilder<AudioBackendStatus>& t) {
                                        // This labels the type as a whole; the valueLabel calls
                                        // label its single values. A new enumerator needs an entry
                                        // in the table above as well as a label here.
                                        t.meta().setString(kTypeLabelKey, "Audio backend status");
                                        t.valueLabel(AudioBackendStatus::kActive, "Active");
                                        t.valueLabel(AudioBackendStatus::kSuspended, "Suspended");
                                        t.valueLabel(AudioBackendStatus::kInactive, "Inactive");
                                        t.valueLabel(AudioBackendStatus::kUninitialized, "Uninitialized");
                                        t.valueLabel(AudioBackendStatus::kUnavailable, "Unavailable");
                                      });
}

// Keys without labels. registerTypes runs this before the device records, whose deviceType field
// has this enum as its type.
void registerDeviceType(TypeDb& db) {
  db.registerEnum<AudioDeviceType>("AudioDeviceType", {
                                                          {AudioDeviceType::kUnknown, "kUnknown"},
                                                          {AudioDeviceType::kAudioInput, "kAudioInput"},
                                                          {AudioDeviceType::kAudioOutput, "kAudioOutput"},
                                                      });
}

// Registered ahead of AudioFileDetails, whose sampleType field uses it. The enum tells integer
// from floating-point samples; their width is a field of its own there, bitDepth.
void registerSampleType(TypeDb& db) {
  db.registerEnum<AudioSampleType>("AudioSampleType", {
                                                          {AudioSampleType::kUnknown, "kUnknown"},
                                                          {AudioSampleType::kInt, "kInt"},
                                                          {AudioSampleType::kFloat, "kFloat"},
                                                      });
}

// Registered ahead of AudioFileDetails, whose fileType field uses it.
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
                                   // The labels are format names as people write them, "WAV" for
                                   // kWav but "Opus" for kOpus, so they are listed by hand and not
                                   // derived from the keys.
                                   t.valueLabel(AudioFileType::kUnknown, "Unknown");
                                   t.valueLabel(AudioFileType::kWav, "WAV");
                                   t.valueLabel(AudioFileType::kFlac, "FLAC");
                                   t.valueLabel(AudioFileType::kOgg, "OGG");
                                   t.valueLabel(AudioFileType::kMp3, "MP3");
                                   t.valueLabel(AudioFileType::kOpus, "Opus");
                                 });
}

// Binds the three plain fields that tell how the peaks were made. The peak values are not bound,
// so code that walks the fields sees the channel count and resolution but not the waveform itself.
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
  // Both directions are replaced together, so what toJson writes is read back by the matching
  // fromJson. They are set after registerPrimitive, because the type info must exist before its
  // functions can be changed. A field added to AudioFilePeakData therefore needs handling in those
  // two functions, not just a binding above.
  db.setFunction(type, &TypeFunctions::toJson, &AudioFilePeakData::toJson);
  db.setFunction(type, &TypeFunctions::fromJson, &AudioFilePeakData::fromJson);
}

// The configuration and its device entries come from the back end or the saved settings; a
// script reads them but builds none from a table. The back end's id and direction of a listed
// device are not saved.
void registerDeviceConfiguration(TypeDb& db) {
  // kReadOnly fields are saved, while kListedOnly adds kTransient, which keeps them out of saved
  // settings. A stored device thus keeps its name and its default and physical flags, and
  // MiniAudioBackend finds it again by name or by the default flag.
  constexpr FieldOptions kReadOnly = FieldOptions::kReadOnly;
  constexpr FieldOptions kListedOnly = FieldOptions::kReadOnly | FieldOptions::kTransient;
  db.registerModel<AudioBackendConfig>("AudioBackendConfig", [](TypeBuilder<AudioBackendConfig>& t) {
    t.bindField<&AudioBackendConfig::inputDevice>("inputDevice", kReadOnly);
    t.bindField<&AudioBackendConfig::outputDevice>("outputDevice", kReadOnly);
    // A zero in one of these four numbers asks for no particular value: MiniAudioBackend then
    // leaves the choice to the library or the device when it starts.
    t.bindField<&AudioBackendConfig::sampleRate>("sampleRate", kReadOnly);
    t.bindField<&AudioBackendConfig::bufferSize>("bufferSize", kReadOnly);
    t.bindField<&AudioBackendConfig::outputChannelCount>("outputChannelCount", kReadOnly);
    t.bindField<&AudioBackendConfig::inputChannelCount>("inputChannelCount", kReadOnly);
  });
  db.registerModel<AudioDeviceDetails>("AudioDeviceDetails", [](TypeBuilder<AudioDeviceDetails>& t) {
    // The MiniAudio back end computes the id from the device name, so it can be worked out again
    // and need not be stored.
    t.bindField<&AudioDeviceDetails::id>("id", kListedOnly);
    // The name is bound together with limitName as its constraint, unlike the other fields here,
    // so a value written through the type system passes that function.
    t.bindConstrainedField<&AudioDeviceDetails::name, &AudioDeviceDetails::limitName>("name", kReadOnly);
    t.bindField<&AudioDeviceDetails::isDefault>("isDefault", kReadOnly);
    t.bindField<&AudioDeviceDetails::isPhysical>("isPhysical", kReadOnly);
    // The direction follows from the list a device came from, and in a configuration from the
    // inputDevice or outputDevice field that holds it.
    t.bindField<&AudioDeviceDetails::deviceType>("deviceType", kListedOnly);
  });
}

// The layout enum is registered inside the model's callback, before the channelLayout field that
// uses it is bound. The file type and sample type enums have been registered by earlier helpers at
// that point.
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
    // These fields carry no options, so unlike the device records and the UCS parts they are not
    // marked read-only. channelCount and channelLayout are bound as separate fields, which lets a
    // file with an unknown layout still give its number of channels.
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

// Descriptive text about a file. Category, subcategory and vendor are plain stored fields in this
// record, whereas AudioFileUCSData derives its category and subcategory from an identifier.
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
  // kTransient joins kReadOnly for the looked-up names, because a saved copy could disagree with
  // the tables once those change.
  constexpr FieldOptions kLookedUp = FieldOptions::kReadOnly | FieldOptions::kTransient;
  db.registerModel<AudioFileUCSData>("AudioFileUCSData", [](TypeBuilder<AudioFileUCSData>& t) {
    t.bindField<&AudioFileUCSData::catId>("catId", kReadOnly);
    t.bindField<&AudioFileUCSData::fxName>("fxName", kReadOnly);
    t.bindField<&AudioFileUCSData::creatorId>("creatorId", kReadOnly);
    t.bindField<&AudioFileUCSData::sourceId>("sourceId", kReadOnly);
    t.bindField<&AudioFileUCSData::userCategory>("userCategory", kReadOnly);
    t.bindField<&AudioFileUCSData::vendorCategory>("vendorCategory", kReadOnly);
    t.bindField<&AudioFileUCSData::userData>("userData", kReadOnly);
    // The derived fields name member functions, not data members. Reading `category` calls
    // AudioFileUCSData::category(), which looks up catId, and vendorName does the same with
    // creatorId. The functions return an optional, so an identifier missing from the tables gives
    // no name rather than an empty one.
    t.bindDerivedField<&AudioFileUCSData::category>("category", kLookedUp);
    t.bindDerivedField<&AudioFileUCSData::subCategory>("subCategory", kLookedUp);
    t.bindDerivedField<&AudioFileUCSData::vendorName>("vendorName", kLookedUp);
  });
}

// The engine reads the playback settings; the format facts come from the sound's data.
void registerSoundState(TypeDb& db) {
  constexpr FieldOptions kReadOnly = FieldOptions::kReadOnly;
  db.registerModel<SoundState>("SoundState", [](TypeBuilder<SoundState>& t) {
    t.bindField<&SoundState::sampleRate>("sampleRate", kReadOnly);
    t.bindField<&SoundState::channelCount>("channelCount", kReadOnly);
    t.bindField<&SoundState::frameCount>("frameCount", kReadOnly);
    // framePosition is writable although it counts frames like the read-only frameCount above,
    // because setting it moves the playback position.
    t.bindField<&SoundState::framePosition>("framePosition");
    t.bindField<&SoundState::isPlaying>("isPlaying");
    t.bindField<&SoundState::gain>("gain");
    t.bindField<&SoundState::pitch>("pitch");
    t.bindField<&SoundState::pan>("pan");
  });
}

// Keys without labels. The enum must be known before registerActions binds
// CreateSound::loadStrategy, and registerTypes keeps that order.
void registerLoadStrategy(TypeDb& db) {
  db.registerEnum<SoundLoadStrategy>("SoundLoadStrategy",
                                     {
                                         {SoundLoadStrategy::kAuto, "kAuto"},
                                         {SoundLoadStrategy::kLoad, "kLoad"},
                                         {SoundLoadStrategy::kLoadAsync, "kLoadAsync"},
                                         {SoundLoadStrategy::kLoadDecoded, "kLoadDecoded"},
                                         {SoundLoadStrategy::kLoadDecodedAsync, "kLoadDecodedAsync"},
                                         {SoundLoadStrategy::kStream, "kStream"},
                                         {SoundLoadStrategy::kStreamUnknownSize, "kStreamUnknownSize"},
                                     });
}

// Handles live only while the engine does, so a source is never saved; a sound travels in
// results and script values.
void registerHandles(TypeDb& db) {
  // Neither handle binds fields, since their contents mean nothing outside the running engine.
  // Sound leaves out kTransient because it has to pass through action results and script values;
  // its script conversions are set later, by installScriptConversions.
  db.registerPrimitive<SoundSource>("SoundSource", TypeOptions::kTransient);
  db.registerPrimitive<Sound>("Sound");
}

// Every audio action may run nested on a worker thread.
void registerActions(TypeDb& db) {
  using namespace actions;
  constexpr TypeOptions kWorker = TypeOptions::kWorkerSafe;
  // The two queries bind no fields: they take no parameters, and their answer comes back as the
  // action's result.
  db.registerAction<GetBackendStatus>("GetBackendStatus", kWorker);
  db.registerAction<GetBackendConfig>("GetBackendConfig", kWorker);
  db.registerAction<SetBackendConfig>("SetBackendConfig", kWorker, [](TypeBuilder<SetBackendConfig>& t) {
    // The config field has the AudioBackendConfig type registered by registerDeviceConfiguration,
    // so that helper runs earlier in registerTypes.
    t.bindField<&SetBackendConfig::config>("config");
    t.bindField<&SetBackendConfig::prepare>("prepare");
  });
  // Built in code from a path and a strategy; no fields, never saved.
  db.registerAction<CreateSoundSource>("CreateSoundSource", kWorker | TypeOptions::kTransient);
  db.registerAction<CreateAudioFilePeakData>("CreateAudioFilePeakData", kWorker,
                                             [](TypeBuilder<CreateAudioFilePeakData>& t) {
                                               // forceCompression has the same name as a field of
                                               // AudioFilePeakData: here it is part of the request,
                                               // there it is part of the finished record.
                                               t.bindField<&CreateAudioFilePeakData::sourcePath>("sourcePath");
                                               t.bindField<&CreateAudioFilePeakData::maxResolution>("maxResolution");
                                               t.bindField<&CreateAudioFilePeakData::forceCompression>(
                                                   "forceCompression");
                                             });
  db.registerAction<CreateSound>("CreateSound", kWorker, [](TypeBuilder<CreateSound>& t) {
    // The path and the strategy are all a caller has to give to create a sound by action.
    t.bindField<&CreateSound::path>("path");
    t.bindField<&CreateSound::loadStrategy>("loadStrategy");
  });
}

// Registers the speaker positions in two label passes, so that each value has some label even when
// nobody wrote one. The `using enum` line lets both tables name the enumerators without a prefix.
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
        // The functions pointer is followed without a test, so the enum's table has to be in place
        // when this callback runs.
        const TypeFunctions& functions = *typeInfo<AudioChannelType>().functions;
        for (std::uint32_t value : functions.getEnumValues()) {
          // The temporary std::string supplies the terminated text that c_str() needs, and it
          // lives until the valueLabel call has returned.
          t.valueLabel(static_cast<AudioChannelType>(value), std::string(functions.getEnumName(value)).c_str());
        }
        // This pass must come second, so that the written labels replace the keys. kFrontLeft is
        // first labelled "kFrontLeft" and then "Front Left"; in the reverse order the key would
        // win.
        for (const auto& [value, label] : labels) {
          t.valueLabel(value, label);
        }
      });
  // Registered here, with its element type, rather than on the first channel list a reader
  // builds: readers run on workers after the database is frozen.
  static_cast<void>(typeInfo<Array<AudioChannelType>>());
}

}  // namespace

// The order matters where one helper uses another's types: device, sample and file type enums come
// before the records with such fields, and the load strategy and configuration before the actions.
// Put a new helper ahead of those that depend on it.
void registerTypes(TypeDb& db) {
  registerBackendStatus(db);
  registerDeviceType(db);
  registerSampleType(db);
  registerFileType(db);
  registerPeakData(db);
  registerDeviceConfiguration(db);
  registerFileDetails(db);
  registerFileMetaData(db);
  registerFileUcsData(db);
  registerSoundState(db);
  registerLoadStrategy(db);
  registerHandles(db);
  registerActions(db);
  registerChannelType(db);
}

}  // namespace fyrne::audio
