/*
 * Loads property records and a readable sound source from WAV, MP3 and FLAC files, which share one
 * load and one save function and differ in name, description and extension. A load first reads the
 * requested records through a single reader and stores them on the resource's entity, then creates
 * the sound source through an action and stores it on the context's entity. The first failure ends
 * the load, and records stored by earlier steps stay in place. Saving fails for every request.
 */
#include "fyrne/audio/AudioFileFormat.h"

#include <string>
#include <string_view>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/SoundSource.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileFormatRegistry.h"
#include "detail/AudioFilePropertyReader.h"

namespace fyrne::audio {
namespace {

// The first set has to stay in step with load, which handles exactly these four types and ignores
// a request for another one.
vfs::FileFormatInfo makeInfo(std::string_view name, std::string_view description) {
  const TypeId source = typeInfo<SoundSource>().id;
  return vfs::FileFormatInfo{
      TypeSet{source, typeInfo<AudioFileDetails>().id, typeInfo<AudioFileMetaData>().id,
              typeInfo<AudioFileUCSData>().id},
      TypeSet{source},
      TypeSet{},
      name,
      description,
      &AudioFileFormat::load,
      &AudioFileFormat::save,
  };
}

// Stores the record on the resource's entity with its field constraints applied; a write the
// storage refuses does not fail the load.
template <typename T>
void store(const ResourceHandle& resource, T record) {
  Storage* storage = resource.storage();
  // Without a live storage the record is dropped and the step still counts as successful.
  if (storage == nullptr || !resource.isStorageAlive()) {
    return;
  }
  Any value(std::move(record));
  value.applyFieldConstraints();
  static_cast<void>(storage->assignOrUpdate(resource.entity(), ComponentData<>(std::move(value))));
}

// One step of the property load: when T is requested, reads it and stores it, or fails with
// `failure` followed by the reader's message; then sees whether the action was canceled.
template <typename T, typename Read>
Result<Nothing> propertyStep(ActionContext* context, const ResourceHandle& resource, const TypeSet& types,
                             std::string_view failure, Read&& read) {
  if (types.has(typeInfo<T>().id)) {
    Result<T> record = read();
    if (!record) {
      return Error(std::string(failure) + std::string(record.error().message()));
    }
    store(resource, std::move(record).value());
  }
  // Asked even when T was not requested, so a cancel is noticed between steps; a record stored
  // just above stays stored.
  if (!context->shouldRun()) {
    return Error("Action was canceled");
  }
  return Nothing{};
}

// Runs the steps in a fixed order on one reader. `step` carries the first failure past the later
// reads, so close is still reached. With details and metadata requested but no UCS data, the
// middle step only looks for a cancel.
Result<Nothing> readProperties(ActionContext* context, const ResourceHandle& resource, const vfs::File& file,
                               const TypeSet& types) {
  detail::AudioFilePropertyReader reader;
  // A file the library cannot finish with holds this load only until it is canceled.
  if (Result<Nothing> opened = reader.open(file, [context] { return context->shouldRun(); }); !opened) {
    // The callback can end the open early, so the context is asked again: a cancel is reported as
    // such, and other failures keep the reader's own error.
    return context->shouldRun() ? opened : Error("Action was canceled");
  }
  const std::string_view fileName = file.path().fileName();
  Result<Nothing> step = propertyStep<AudioFileDetails>(context, resource, types, "Failed to load basic audio properties: ",
                                                        [&] { return reader.readDetails(); });
  if (step) {
    step = propertyStep<AudioFileUCSData>(context, resource, types, "UCS parsing failed: ",
                                          [&] { return reader.readUCSData(fileName); });
  }
  if (step) {
    // After the UCS step, so that the metadata sees the UCS fields only when both were asked for.
    step = propertyStep<AudioFileMetaData>(context, resource, types, "Failed to load audio meta properties: ",
                                           [&] { return reader.readMetaData(fileName); });
  }
  reader.close();
  return step;
}

}  // namespace

const vfs::FileFormatInfo& AudioFileFormat::wavInfo() {
  // Built once on first use, so the reference stays valid after the call and registration sees the
  // same object as later callers.
  static const vfs::FileFormatInfo format = makeInfo(
      "WAV Audio File",
      "Common lossless audio file format that is available on most platforms and supports different kinds of meta data");
  return format;
}

const vfs::FileFormatInfo& AudioFileFormat::mp3Info() {
  static const vfs::FileFormatInfo format =
      makeInfo("MP3 Audio File", "Common lossy audio file format that is available on most platforms");
  return format;
}

const vfs::FileFormatInfo& AudioFileFormat::flacInfo() {
  static const vfs::FileFormatInfo format = makeInfo("FLAC Audio File", "Common lossless audio file format");
  return format;
}

void AudioFileFormat::registerFormats() {
  vfs::registerFileFormat(wavInfo(), {"wav"});
  vfs::registerFileFormat(mp3Info(), {"mp3"});
  vfs::registerFileFormat(flacInfo(), {"flac"});
}

Result<Nothing> AudioFileFormat::load(ActionContext* context, ResourceHandle resource, const vfs::File& file,
                                      const TypeSet& types) {
  FYRNE_ASSERT(context != nullptr);
  // A request for the sound source alone skips the property reader entirely.
  if (types.has(typeInfo<AudioFileDetails>().id) || types.has(typeInfo<AudioFileUCSData>().id) ||
      types.has(typeInfo<AudioFileMetaData>().id)) {
    if (Result<Nothing> read = readProperties(context, resource, file, types); !read) {
      return read;
    }
  }
  if (types.has(typeInfo<SoundSource>().id)) {
    // The source is created from the path, not from the property reader, which is closed by now.
    Result<SoundSource> source =
        context->run(actions::CreateSoundSource{file.path(), SoundLoadStrategy::kAuto}, context->entityId());
    if (!source) {
      return source.error();
    }
    // Without a storage the handle gives up its reference when `source` goes out of scope, and the
    // load still succeeds.
    if (Storage* storage = context->storage()) {
      static_cast<void>(storage->assignOrUpdate(context->entityId(), ComponentData<>(Any(std::move(source).value()))));
    }
  }
  return Nothing{};
}

Result<Nothing> AudioFileFormat::save(ActionContext*, ResourceHandle, const vfs::File&, const TypeSet&, bool) {
  return Error("Audio file format does not support saving");
}

}  // namespace fyrne::audio
