#pragma once

#include <miniaudio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "fyrne/audio/MiniAudioBackend.h"
#include "fyrne/platform/CriticalSection.h"

namespace fyrne::audio {

// The state and the work of MiniAudioBackend, which forwards every operation here. Tests
// make one of their own to hand the data callback buffers directly.
//
// Locking: three re-entrant locks, taken in this order and never the other way round:
// - the API lock guards the stored configuration, the selections and their identifiers, the
//   device's life (open, start, stop, close) and every read of the device's state;
// - the data lock orders the data callback against replacing the processor and against
//   closing the device: the callback runs under it, and takes no other lock;
// - the listener lock guards the listener and is held while it runs, so a replaced listener
//   is not running once setStatusListener returns; library notifications take only this lock.
// Stopping waits for the device thread to leave the data callback and to deliver kStopped, so
// release stops the device before it takes the data lock, and no code holds the listener lock
// while a library function waits for the device thread.
//
// The device's channel counts, sample rate and buffer size are kept aside as atomics, set under the
// API lock when the device opens (before kInitialized) and cleared when it closes, so that
// getChannelCount, getSampleRate and getBufferSize answer without a lock from any thread.
struct MiniAudioBackend::Pimpl {
public:
  // Initialises the listing context over `backends` tried in order, or over the library's
  // default list when absent; an empty list names none. A failed context leaves the status
  // kUnavailable.
  explicit Pimpl(std::optional<std::vector<ma_backend>> backends);
  // Releases once more (kReleased) and closes the context.
  ~Pimpl();
  Pimpl(const Pimpl&) = delete;
  Pimpl& operator=(const Pimpl&) = delete;

  AudioBackendStatus getStatus() const;
  AudioBackendConfig getConfig() const;
  Result<Nothing> applyConfig(const AudioBackendConfig& config);
  AudioBackendConfig getActiveConfig() const;
  Array<AudioDeviceDetails> getDevices(AudioDeviceType type) const;
  std::optional<AudioDeviceDetails> getDevice(AudioDeviceType type) const;
  Result<Nothing> setDevice(AudioDeviceType type, std::optional<AudioDeviceDetails> wanted);
  std::uint32_t getChannelCount(AudioDeviceType type) const;
  std::uint32_t getSampleRate() const;
  std::uint32_t getBufferSize() const;
  Result<Nothing> start();
  void release();
  void setProcessor(Processor processor);
  void setStatusListener(StatusListener listener);

  // The data callback's work for one period of `frameCount` frames: the processor's call, or
  // silence over the whole output without one. `output` may be null when `outputChannels` is 0
  // and `input` when `inputChannels` is 0. Allocates nothing.
  void processPeriod(float* output, std::uint32_t outputChannels, const float* input, std::uint32_t inputChannels,
                     std::uint32_t frameCount);
  // Calls the listener, if any, under the listener lock.
  void notify(StatusNotification notification);

  // A device entry from the library's device information: the name, its 32-bit name hash,
  // the default flag, physical, and `type`.
  static AudioDeviceDetails makeDeviceDetails(const ma_device_info& info, AudioDeviceType type);

private:
  // The library's playback and capture lists, valid until the next listing; under the API
  // lock. False when listing fails.
  bool listDevices(std::span<ma_device_info>& playback, std::span<ma_device_info>& capture) const;
  const ma_backend* backendList() const;
  ma_uint32 backendCount() const;
  void keepDeviceNumbers(ma_device_type type);
  void clearDeviceNumbers();

  mutable CriticalSection m_dataLock{LockRank::kAudioDeviceData, "MiniAudioBackend::Pimpl::m_dataLock"};
  mutable CriticalSection m_apiLock{LockRank::kAudioDeviceApi, "MiniAudioBackend::Pimpl::m_apiLock"};
  mutable CriticalSection m_listenerLock{LockRank::kAudioDeviceListener, "MiniAudioBackend::Pimpl::m_listenerLock"};
  bool m_initialised = false;
  Processor m_processor;
  // Shared so that a listener replacing itself keeps running to its end.
  std::shared_ptr<const StatusListener> m_listener;
  AudioBackendConfig m_config;
  // Empty: the library's default list. The device is opened over the same list.
  std::optional<std::vector<ma_backend>> m_backends;
  mutable ma_context m_context{};
  // The settings of the last start; zeros replaced by the device's values once it started.
  ma_device_config m_deviceConfig{};
  ma_device m_device{};
  std::optional<AudioDeviceDetails> m_input;
  std::optional<AudioDeviceDetails> m_output;
  std::optional<ma_device_id> m_outputId;
  std::optional<ma_device_id> m_inputId;
  std::atomic<std::uint32_t> m_playbackChannels{0};
  std::atomic<std::uint32_t> m_captureChannels{0};
  std::atomic<std::uint32_t> m_sampleRate{0};
  std::atomic<std::uint32_t> m_bufferSize{0};
};

}  // namespace fyrne::audio
