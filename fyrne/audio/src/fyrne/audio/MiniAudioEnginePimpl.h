#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include <miniaudio.h>

#include "fyrne/EntityHandle.h"
#include "fyrne/SparseRegistry.h"
#include "fyrne/SystemContext.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/audio/backend/MiniAudioVfs.h"
#include "fyrne/audio/detail/AudioMixer.h"
#include "fyrne/audio/detail/ControlBlock.h"
#include "fyrne/audio/detail/JobProgress.h"
#include "fyrne/audio/detail/SoundData.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/platform/Mutex.h"

namespace fyrne::audio {
namespace detail {

namespace Tags {
// On every entity the engine creates.
struct RefCounted {};
}  // namespace Tags

// The engine's reference to the entity's control block; the entity lives while this component
// does. Destroying it marks the block gone.
class RefCountState {
public:
  explicit RefCountState(ControlBlock* block) noexcept : m_block(block) {}
  RefCountState(RefCountState&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
  RefCountState& operator=(RefCountState&& other) noexcept {
    std::swap(m_block, other.m_block);
    return *this;
  }
  ~RefCountState() {
    if (m_block != nullptr) {
      m_block->gone.store(true, std::memory_order_release);
      m_block->release();
    }
  }
  ControlBlock& block() const noexcept { return *m_block; }
  // Handles that refer to the entity.
  int count() const noexcept { return m_block->handles.load(std::memory_order_acquire); }

private:
  ControlBlock* m_block;
};

// Frees a data-source block (of a source, or a SoundData) after uninitialising its source.
struct DataSourceDeleter {
  void operator()(ma_resource_manager_data_source* source) const noexcept;
  void operator()(SoundData* sound) const noexcept;
};

// The data source of a sound source.
struct SourceOwner {
  std::unique_ptr<ma_resource_manager_data_source, DataSourceDeleter> source;
};
// The data of a sound.
struct SoundOwner {
  std::unique_ptr<SoundData, DataSourceDeleter> sound;
};
// A sound mirrored into a SoundState of an entity of the main storage.
struct SoundStateAttachment {
  EntityId entity;
};

}  // namespace detail

// The message of a miniaudio result.
Error soundError(ma_result result);

struct MiniAudioEngine::Pimpl {
  // Loads into `source` with the strategy's flags and returns the data's format.
  Result<detail::SoundFormatDetails> load(const Path& path, SoundLoadStrategy strategy, ma_resource_manager_data_source& source);
  // The data-source flags of a strategy; kAuto asks the file system about the file.
  std::uint32_t loadFlags(const Path& path, SoundLoadStrategy strategy) const;
  // Refuses a decoded load whose declared length the file's size cannot hold.
  Result<Nothing> checkDecodedLength(const Path& path);
  // Refuses a file that cannot be opened before a synchronous whole-file load is handed to the
  // resource manager, which reads the node it has just freed when that load fails. Asynchronous
  // loads fail in the job instead and need no extra open (one more request for a remote file).
  Result<Nothing> checkOpens(const Path& path);
  void onStatus(AudioBackend::StatusNotification notification);
  // The job thread: processes the resource manager's jobs until the quit job, counting each.
  void runJobs();
  // Mirrors a sound into its SoundState: playing and position out, gain, pitch and pan in.
  void mirror(detail::AudioEntity entity, EntityId target);
  // Removes the entity's attachment, and with it the SoundState of the main storage's entity.
  void detach(detail::AudioEntity entity);

  detail::AudioRegistry registry;
  CriticalSection lock{LockRank::kAudioEngine, "MiniAudioEngine::Pimpl::lock"};  // guards the registry
  AudioBackend* backend;
  SystemContext context;
  std::unique_ptr<detail::AudioMixer> mixer;
  std::unique_ptr<MiniAudioVfs> bridge;
  ma_decoding_backend_vtable* decodingBackends[1] = {};
  ma_resource_manager_config resourceManagerConfig{};
  ma_resource_manager resourceManager{};
  std::atomic<float> masterGain{1.0f};
  bool resourceManagerReady = false;
  detail::JobProgress jobProgress;
  // Held by the job thread while it runs a job. A job that failed a source's set-up still
  // touches the source after it reported the failure; taking this once makes sure it is done
  // before the source's memory goes.
  Mutex jobRunning{LockRank::kAudioJob, "MiniAudioEngine::Pimpl::jobRunning"};
  std::thread jobThread;
  std::atomic<bool> deviceReady{false};
};

}  // namespace fyrne::audio
