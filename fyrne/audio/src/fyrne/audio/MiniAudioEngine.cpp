/*
 * Loads sound files through a miniaudio resource manager, hands playing sounds to a mixer that the
 * back end's data callback renders, and keeps SoundState records in a Storage in step with them.
 * Loaded sources and sounds are registry entities whose control blocks the handles point to; the
 * lock in Pimpl guards that registry and covers loading. A thread of the engine's own runs the
 * resource manager's jobs. The owner must call update() repeatedly, because that is where records
 * are synchronised and entities without handles are destroyed. Gain, pitch and pan travel from
 * record to sound, playing state and position the other way.
 */
#include "fyrne/audio/MiniAudioEngine.h"

#include <array>
#include <cstring>
#include <istream>
#include <memory>
#include <mutex>
#include <thread>

#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/audio/SoundState.h"
#include "fyrne/Logger.h"
#include "fyrne/audio/MiniAudioEnginePimpl.h"
#include "fyrne/audio/backend/OpusDecodingBackend.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileAttributes.h"

namespace fyrne::audio {
namespace {

using detail::AudioEntity;
using detail::ControlBlock;
using detail::SoundData;

constexpr std::uint32_t kStreamFlag = MA_RESOURCE_MANAGER_DATA_SOURCE_FLAG_STREAM;
constexpr std::uint32_t kDecodeFlag = MA_RESOURCE_MANAGER_DATA_SOURCE_FLAG_DECODE;
constexpr std::uint32_t kAsyncFlag = MA_RESOURCE_MANAGER_DATA_SOURCE_FLAG_ASYNC;
// Makes initialisation wait until the source is set up, not until the whole file is decoded, so
// load() can ask for the format straight afterwards even when the rest arrives in the background.
constexpr std::uint32_t kWaitFlag = MA_RESOURCE_MANAGER_DATA_SOURCE_FLAG_WAIT_INIT;
constexpr std::uint32_t kUnknownLengthFlag = MA_RESOURCE_MANAGER_DATA_SOURCE_FLAG_UNKNOWN_LENGTH;

// Local files up to this size load whole in the background; larger ones stream.
constexpr unsigned long long kAutoLoadLimit = 10ull * 1024 * 1024;

// A decoded load allocates what the header declares. PCM data needs at least one byte per
// sample (4-bit ADPCM half of one); compressed data is bounded generously.
constexpr unsigned long long kPcmSamplesPerByte = 2;
constexpr unsigned long long kCompressedSamplesPerByte = 16384;

// The function-local static is created on first use, in a thread-safe way, so no logger is
// requested during static initialisation.
const std::shared_ptr<spdlog::logger>& mixerLogger() {
  static const std::shared_ptr<spdlog::logger> instance = getLogger("audio.mixer");
  return instance;
}

// A remote file that does not open as a sound may not have arrived at all: reading it again
// tells a transfer that failed (a server out of reach, an error page in place of the file) from
// a file that is no sound, and the transfer's failure joins the error. An error page is short,
// so reading stops after its size.
Error withRemoteCause(vfs::FileSystem& fileSystem, const Path& path, Error error) {
  constexpr std::streamsize kErrorPageBytes = 64 * 1024;
  vfs::File file = fileSystem.getFile(path);
  // A local file has no transfer to blame, so its error goes back unchanged.
  if ((file.attributes() & vfs::FileAttribute::kRemote) == 0) {
    return error;
  }
  std::unique_ptr<std::istream> stream = file.adapter().openInputStream();
  if (stream == nullptr) {
    return error;
  }
  try {
    // Only badbit throws. A short last read sets eofbit and failbit, which merely ends the loop.
    // The call sits inside the try because it throws at once if the stream is already bad.
    stream->exceptions(std::ios_base::badbit);
    std::array<char, 4096> bytes{};
    // Full blocks of 4096 bytes reach the 65536-byte limit after 16 reads.
    for (std::streamsize read = 0; read < kErrorPageBytes && *stream; read += stream->gcount()) {
      stream->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  } catch (const std::ios_base::failure& failure) {
    return Error("{}: {}", error.message(), failure.what());
  }
  return error;
}

}  // namespace

namespace detail {

// Expects a source that was initialised successfully; memory whose initialisation failed must be
// freed with plain delete instead. The order matters because uninit still works on the object.
void DataSourceDeleter::operator()(ma_resource_manager_data_source* source) const noexcept {
  ma_resource_manager_data_source_uninit(source);
  delete source;
}

// The data source is a member of the sound, so it is only uninitialised here and its memory goes
// with the sound.
void DataSourceDeleter::operator()(SoundData* sound) const noexcept {
  ma_resource_manager_data_source_uninit(&sound->dataSource);
  delete sound;
}

}  // namespace detail

// Results without a text of their own keep their numeric code in the message.
Error soundError(ma_result result) {
  switch (result) {
    case MA_UNAVAILABLE:
      return Error("Audio support not available");
    case MA_INVALID_FILE:
      return Error("Invalid file");
    case MA_OUT_OF_MEMORY:
      return Error("Out of memory");
    default:
      return Error("Error code {}", static_cast<int>(result));
  }
}

MiniAudioEngine::MiniAudioEngine(const SystemContext& context, AudioBackend* backend, std::shared_ptr<vfs::FileSystem> fileSystem)
    : m_pimpl(std::make_unique<Pimpl>()) {
  FYRNE_ASSERT(backend != nullptr, "the sound engine needs a back end");
  Pimpl& p = *m_pimpl;
  p.backend = backend;
  p.context = context;
  p.mixer = std::make_unique<detail::AudioMixer>(mixerLogger());
  // The callbacks capture the Pimpl by reference. It lives on the heap at a fixed address, and the
  // destructor replaces both callbacks before anything they use is freed.
  backend->setStatusListener([&p](AudioBackend::StatusNotification notification) { p.onStatus(notification); });
  // Without a file system there is no resource manager: the mixer still renders, but creating
  // sounds fails and isActive() stays false.
  if (fileSystem != nullptr) {
    p.bridge = std::make_unique<MiniAudioVfs>(std::move(fileSystem));
    p.decodingBackends[0] = opusDecodingBackend();
    p.resourceManagerConfig = ma_resource_manager_config_init();
    // Decoded loads are stored as 32-bit float, the same format checkDecodedLength() asks its
    // decoder for.
    p.resourceManagerConfig.decodedFormat = ma_format_f32;
    p.resourceManagerConfig.pVFS = p.bridge->vfs();
    p.resourceManagerConfig.ppCustomDecodingBackendVTables = p.decodingBackends;
    p.resourceManagerConfig.customDecodingBackendCount = 1;
    p.resourceManagerConfig.pCustomDecodingBackendUserData = nullptr;
    // The engine runs the job thread itself, so that it can tell readers when a job is done.
    p.resourceManagerConfig.jobThreadCount = 0;
    if (ma_resource_manager_init(&p.resourceManagerConfig, &p.resourceManager) == MA_SUCCESS) {
      p.resourceManagerReady = true;
      // Started only once the manager is ready, since the thread fetches its jobs from it
      // immediately.
      p.jobThread = std::thread([&p] { p.runJobs(); });
    } else {
      p.bridge.reset();
    }
  }
  p.registry.ctx().emplace<detail::AudioMixer*>(p.mixer.get());
  // Called by the back end for each period. This lambda takes no engine lock, so a load that holds
  // the lock does not delay it here; the input view is ignored.
  backend->setProcessor([&p](AudioBufferView<float> output, AudioBufferView<const float>) {
    p.mixer->render(output, p.masterGain.load(std::memory_order_relaxed));
  });
}

MiniAudioEngine::~MiniAudioEngine() {
  Pimpl& p = *m_pimpl;
  p.deviceReady = false;
  // Must happen before the engine lock is taken below: MiniAudioBackend holds its listener lock
  // while onStatus() waits for the engine lock, so replacing the listener under the engine lock
  // could deadlock.
  p.backend->setStatusListener({});
  p.backend->setProcessor({});
  // The instances drop their handles first; then every entity goes, which marks the control
  // blocks that handles may still hold as gone and frees the data.
  p.mixer.reset();
  {
    std::scoped_lock guard(p.lock);
    // Destroying the entities uninitialises their data sources, which needs a live resource
    // manager and, for streams, a job thread that still processes the release job. Both are
    // therefore shut down only afterwards.
    p.registry.view<detail::RefCountState>().each([&](AudioEntity entity) {
      p.detach(entity);
      p.registry.destroy(entity);
    });
  }
  if (p.bridge != nullptr) {
    if (p.jobThread.joinable()) {
      ma_resource_manager_post_job_quit(&p.resourceManager);
      p.jobThread.join();
    }
    // The manager reads files through the bridge, so the bridge is freed after it.
    ma_resource_manager_uninit(&p.resourceManager);
    p.bridge.reset();
  }
}

void MiniAudioEngine::Pimpl::runJobs() {
  for (;;) {
    ma_job job;
    // A failed fetch ends the thread just as the quit job does, so the join in the destructor
    // returns either way.
    if (ma_resource_manager_next_job(&resourceManager, &job) != MA_SUCCESS || job.toc.breakup.code == MA_JOB_TYPE_QUIT) {
      return;
    }
    {
      // Held for exactly one job, so that load() can wait for the current job to finish by taking
      // this lock. Progress is announced after it is released.
      const std::scoped_lock running(jobRunning);
      ma_job_process(&job);
    }
    jobProgress.advance();
  }
}

void MiniAudioEngine::Pimpl::onStatus(AudioBackend::StatusNotification notification) {
  switch (notification) {
    case AudioBackend::StatusNotification::kInitialized: {
      // Sounds are created (and their instances prepared for the format) under the engine lock
      // on the threads that load them, also while the device starts.
      const std::scoped_lock guard(lock);
      // MiniAudioBackend sets these numbers before it sends kInitialized, so they are valid here.
      // deviceReady follows last, once the mixer knows the format.
      mixer->setOutputFormat(backend->getSampleRate(), backend->getChannelCount(AudioDeviceType::kAudioOutput), backend->getBufferSize());
      deviceReady = true;
      break;
    }
    case AudioBackend::StatusNotification::kReleased:
      deviceReady = false;
      break;
    default:
      break;
  }
}

// Every strategy includes the wait flag. Without the decode flag the data stays encoded in memory
// and is decoded during playback.
std::uint32_t MiniAudioEngine::Pimpl::loadFlags(const Path& path, SoundLoadStrategy strategy) const {
  switch (strategy) {
    case SoundLoadStrategy::kAuto: {
      const vfs::File file = bridge->fileSystem()->getFile(path);
      if ((file.attributes() & vfs::FileAttribute::kRemote) != 0) {
        return kStreamFlag | kWaitFlag;
      }
      // A local file of exactly 10485760 bytes still loads in the background; one byte more and it
      // streams. Remote files have already been sent to streaming whatever their size.
      return file.size() <= kAutoLoadLimit ? kAsyncFlag | kWaitFlag : kStreamFlag | kWaitFlag;
    }
    case SoundLoadStrategy::kLoad:
      return kWaitFlag;
    case SoundLoadStrategy::kLoadAsync:
      return kAsyncFlag | kWaitFlag;
    case SoundLoadStrategy::kLoadDecoded:
      return kDecodeFlag | kWaitFlag;
    case SoundLoadStrategy::kLoadDecodedAsync:
      return kDecodeFlag | kAsyncFlag | kWaitFlag;
    case SoundLoadStrategy::kStream:
      return kStreamFlag | kWaitFlag;
    case SoundLoadStrategy::kStreamUnknownSize:
      return kStreamFlag | kWaitFlag | kUnknownLengthFlag;
  }
  return kWaitFlag;
}

// Compares the length a file declares with its size in bytes before a decoded load allocates
// memory for it. The file is opened twice: once for its size and first four bytes, once by a
// decoder that reports the frames.
Result<Nothing> MiniAudioEngine::Pimpl::checkDecodedLength(const Path& path) {
  const std::string text(path.text());
  ma_vfs* vfs = bridge->vfs();
  ma_vfs_file file = nullptr;
  if (const ma_result opened = ma_vfs_open(vfs, text.c_str(), MA_OPEN_MODE_READ, &file); opened != MA_SUCCESS) {
    return soundError(opened);
  }
  ma_file_info info{};
  char magic[4] = {};
  std::size_t got = 0;
  const ma_result infoResult = ma_vfs_info(vfs, file, &info);
  if (infoResult == MA_SUCCESS) {
    ma_vfs_read(vfs, file, magic, sizeof magic, &got);
  }
  ma_vfs_close(vfs, file);
  if (infoResult != MA_SUCCESS) {
    return soundError(infoResult);
  }
  // A file shorter than four bytes, or one whose read fails, leaves got below 4 and is measured
  // against the compressed limit.
  const bool pcm = got == 4 && (std::memcmp(magic, "RIFF", 4) == 0 || std::memcmp(magic, "RF64", 4) == 0 || std::memcmp(magic, "RIFX", 4) == 0);

  // Zero channels and zero rate keep the file's own values, so the frame count is not changed by
  // resampling.
  ma_decoder_config config = ma_decoder_config_init(ma_format_f32, 0, 0);
  config.ppCustomBackendVTables = decodingBackends;
  config.customBackendCount = 1;
  ma_decoder decoder;
  if (const ma_result result = ma_decoder_init_vfs(vfs, text.c_str(), &config, &decoder); result != MA_SUCCESS) {
    return soundError(result);
  }
  ma_uint64 frames = 0;
  const ma_result lengthResult = ma_decoder_get_length_in_pcm_frames(&decoder, &frames);
  const unsigned long long channels = decoder.outputChannels;
  ma_decoder_uninit(&decoder);
  if (lengthResult != MA_SUCCESS) {
    return Nothing{};  // no declared length: miniaudio grows the buffer as it decodes
  }
  const unsigned long long perByte = pcm ? kPcmSamplesPerByte : kCompressedSamplesPerByte;
  const unsigned long long samples = frames * channels;
  // The first test catches a product that wrapped around 64 bits, as dividing it back then gives
  // less than frames. The second divides rather than multiplying the size, which could overflow
  // too. For a 1000000-byte WAV, 1000000 stereo frames give 2000000 samples, and 2000000 / 2
  // passes; 1000001 frames give 1000001 after the division and are refused.
  if (channels != 0 && (frames > samples / channels || samples / perByte > info.sizeInBytes)) {
    return Error("Invalid file");
  }
  return Nothing{};
}

// Tests only that the file can be opened; the contents are left to the resource manager.
Result<Nothing> MiniAudioEngine::Pimpl::checkOpens(const Path& path) {
  const std::string text(path.text());
  ma_vfs* vfs = bridge->vfs();
  ma_vfs_file file = nullptr;
  if (const ma_result opened = ma_vfs_open(vfs, text.c_str(), MA_OPEN_MODE_READ, &file); opened != MA_SUCCESS) {
    return withRemoteCause(*bridge->fileSystem(), path, soundError(opened));
  }
  ma_vfs_close(vfs, file);
  return Nothing{};
}

// Both callers hold the engine lock. On success the caller owns an initialised source and must
// uninitialise it; on any error the source is left uninitialised and only its memory remains to be
// freed.
Result<detail::SoundFormatDetails> MiniAudioEngine::Pimpl::load(const Path& path, SoundLoadStrategy strategy,
                                                                ma_resource_manager_data_source& source) {
  const std::uint32_t flags = loadFlags(path, strategy);
  if ((flags & kDecodeFlag) != 0) {
    if (auto checked = checkDecodedLength(path); !checked) {
      return checked.error();
    }
  } else if ((flags & (kStreamFlag | kAsyncFlag)) == 0) {
    if (auto checked = checkOpens(path); !checked) {
      return checked.error();
    }
  }
  const std::string text(path.text());
  ma_resource_manager_data_source_config config = ma_resource_manager_data_source_config_init();
  // Borrows the characters of text, which therefore has to outlive the init call.
  config.pFilePath = text.c_str();
  config.flags = flags;
  const ma_result initResult = ma_resource_manager_data_source_init_ex(&resourceManager, &config, &source);
  // MA_BUSY is accepted as a source still loading. On a real failure, briefly taking jobRunning
  // waits for a job in progress to end, because the callers free the source's memory as soon as
  // this returns.
  if (initResult != MA_SUCCESS && initResult != MA_BUSY) {
    { const std::scoped_lock jobDone(jobRunning); }
    return withRemoteCause(*bridge->fileSystem(), path, soundError(initResult));
  }
  detail::SoundFormatDetails details;
  ma_format format = ma_format_unknown;
  if (const ma_result result = ma_resource_manager_data_source_get_data_format(&source, &format, &details.channelCount,
                                                                               &details.sampleRate, nullptr, 0);
      result != MA_SUCCESS) {
    ma_resource_manager_data_source_uninit(&source);
    return withRemoteCause(*bridge->fileSystem(), path, soundError(result));
  }
  ma_uint64 length = 0;
  // An unknown length is no error: frameCount then keeps its default.
  if (ma_resource_manager_data_source_get_length_in_pcm_frames(&source, &length) == MA_SUCCESS) {
    details.frameCount = length;
  }
  if (details.channelCount == 0) {
    ma_resource_manager_data_source_uninit(&source);
    return withRemoteCause(*bridge->fileSystem(), path, Error("Invalid file"));
  }
  return details;
}

Result<SoundSource> MiniAudioEngine::createSoundSource(Path path, SoundLoadStrategy strategy) {
  Pimpl& p = *m_pimpl;
  if (!p.resourceManagerReady) {
    return Error("Audio engine not available");
  }
  auto* source = new ma_resource_manager_data_source{};
  std::scoped_lock guard(p.lock);
  auto details = p.load(path, strategy, *source);
  if (!details) {
    // Plain delete, because a failed load leaves nothing to uninitialise.
    delete source;
    return details.error();
  }
  const AudioEntity entity = p.registry.create();
  auto* block = new ControlBlock;
  block->entity = entity;
  block->source = source;
  block->progress = &p.jobProgress;
  p.registry.emplace<detail::Tags::RefCounted>(entity);
  p.registry.emplace<detail::RefCountState>(entity, block);
  p.registry.emplace<detail::SourceOwner>(entity, detail::SourceOwner{std::unique_ptr<ma_resource_manager_data_source, detail::DataSourceDeleter>(source)});
  block->format = &p.registry.emplace<detail::SoundFormatDetails>(entity, *details);
  // The handle is made while the lock is still held, so update() cannot meet the new entity with a
  // count of zero and destroy it.
  return SoundSource(block);
}

Result<SoundSource> MiniAudioEngine::createSoundSource(const Path& path) { return createSoundSource(path, SoundLoadStrategy::kAuto); }

Result<Sound> MiniAudioEngine::createSound(const Path& path) { return createSound(path, SoundLoadStrategy::kAuto); }

Result<Sound> MiniAudioEngine::createSound(Path path, SoundLoadStrategy strategy) {
  Pimpl& p = *m_pimpl;
  if (!p.resourceManagerReady) {
    return Error("Audio engine not available");
  }
  auto* sound = new SoundData;
  std::scoped_lock guard(p.lock);
  auto details = p.load(path, strategy, sound->dataSource);
  if (!details) {
    delete sound;
    return details.error();
  }
  sound->format = *details;
  const AudioEntity entity = p.registry.create();
  auto* block = new ControlBlock;
  block->entity = entity;
  block->sound = sound;
  block->source = &sound->dataSource;
  // The block borrows the source and format from inside the sound, which the entity owns from the
  // SoundOwner below onwards.
  block->format = &sound->format;
  p.registry.emplace<detail::Tags::RefCounted>(entity);
  p.registry.emplace<detail::RefCountState>(entity, block);
  p.registry.emplace<detail::SoundOwner>(entity, detail::SoundOwner{std::unique_ptr<SoundData, detail::DataSourceDeleter>(sound)});
  // The caller's handle exists before the instance does: the device thread frees an instance
  // whose sound only the mixer holds, and could otherwise free this one before we return.
  Sound caller(block);
  if (auto played = p.mixer->play(detail::RefCountedHandle(block), *sound); !played) {
    // The handle is dropped before its entity is destroyed. The sound needs no delete here, since
    // destroying the entity frees it through SoundOwner.
    caller.reset();
    p.registry.destroy(entity);
    return played.error();
  }
  return caller;
}

void MiniAudioEngine::update() {
  Pimpl& p = *m_pimpl;
  {
    // Loading holds this lock while it reads files, so update() skips a pass rather than stall its
    // caller; the next call catches up.
    std::unique_lock guard(p.lock, std::try_to_lock);
    if (guard.owns_lock()) {
      // mirror() may remove the attachment of the entity being visited, which EnTT permits during
      // iteration.
      p.registry.view<detail::SoundStateAttachment>().each(
          [&](AudioEntity entity) { p.mirror(entity, p.registry.get<detail::SoundStateAttachment>(entity).entity); });
    }
  }
  std::unique_lock guard(p.lock, std::try_to_lock);
  if (!guard.owns_lock()) {
    return;
  }
  p.registry.view<detail::RefCountState>().each([&](AudioEntity entity) {
    if (p.registry.get<detail::RefCountState>(entity).count() == 0) {
      // Has to precede destroy, because the attachment naming the record's entity disappears with
      // this one.
      p.detach(entity);
      p.registry.destroy(entity);
    }
  });
}

float MiniAudioEngine::masterGain() const { return m_pimpl->masterGain.load(std::memory_order_relaxed); }

// The gain is a lone value that orders no other data, so relaxed access is enough. It is not
// clamped and applies from the next rendered period.
void MiniAudioEngine::setMasterGain(float gain) { m_pimpl->masterGain.store(gain, std::memory_order_relaxed); }

bool MiniAudioEngine::isActive() const { return m_pimpl->resourceManagerReady && m_pimpl->deviceReady; }

}  // namespace fyrne::audio

namespace fyrne::audio {

void MiniAudioEngine::Pimpl::detach(detail::AudioEntity entity) {
  const auto* attachment = registry.try_get<detail::SoundStateAttachment>(entity);
  if (attachment == nullptr) {
    return;
  }
  // Copied because removing the attachment invalidates the pointer to it.
  const EntityId target = attachment->entity;
  registry.remove<detail::SoundStateAttachment>(entity);
  if (context.storage != nullptr) {
    (void)context.storage->remove(target, typeInfo<SoundState>().id);
  }
}

void MiniAudioEngine::Pimpl::mirror(detail::AudioEntity entity, EntityId target) {
  Storage* storage = context.storage;
  const TypeInfo& stateType = typeInfo<SoundState>();
  Result<ComponentData<>> component = storage != nullptr ? storage->get(target, stateType.id) : Result<ComponentData<>>(Error("No storage"));
  // Null when there is no storage, no such component, or data of another type; each case ends the
  // attachment.
  const SoundState* state = component ? Any::tryGet<SoundState>(component->data()) : nullptr;
  if (state == nullptr) {
    detach(entity);
    return;
  }
  const auto* owner = registry.try_get<detail::SoundOwner>(entity);
  // An attached entity that owns no sound has nothing to mirror, so its record is removed. Once
  // that is gone, the next pass finds no component and drops the attachment.
  if (owner == nullptr) {
    (void)storage->remove(target, stateType.id);
    return;
  }
  SoundData& sound = *owner->sound;
  // All values are copied before the first setField, so nothing is read through state after the
  // record has been written.
  const bool recordPlaying = state->isPlaying;
  const unsigned long long recordPosition = state->framePosition;
  const float gain = state->gain;
  const float pitch = state->pitch;
  const float pan = state->pan;
  // A NaN on either side counts as a change.
  const auto copyIfChanged = [](std::atomic<float>& to, float from) {
    if (!(to.load(std::memory_order_relaxed) == from)) {
      to.store(from, std::memory_order_relaxed);
    }
  };
  copyIfChanged(sound.gain, gain);
  copyIfChanged(sound.pitch, pitch);
  copyIfChanged(sound.pan, pan);
  // Here the sound wins: if it has stopped while the record still says playing, the record becomes
  // false. Comparing first avoids writing a field that has not changed.
  if (const bool playing = sound.playing.load(std::memory_order_relaxed); playing != recordPlaying) {
    (void)storage->setField(target, stateType.getField("isPlaying"), Any(playing));
  }
  // With the record at frame 4800 and the sound at 9600, the record is moved to 9600; editing the
  // record does not seek the sound.
  if (const unsigned long long position = sound.framePosition.load(std::memory_order_relaxed); position != recordPosition) {
    (void)storage->setField(target, stateType.getField("framePosition"), Any(position));
  }
}

}  // namespace fyrne::audio
