#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "fyrne/audio/AudioBackend.h"

namespace fyrne::audio {

// The audio back end over miniaudio. Without a processor the device plays silence; with no
// device selected start opens nothing and the system stays silent.
//
// Threads: the operations may be called from any thread; the processor runs on the library's
// device thread; library notifications (kStarted, kStopped, kUnlocked) arrive on whichever
// thread the library reports from, kInitialized on the thread of start and kReleased on the
// thread of release. The processor and the listener may call getChannelCount, getSampleRate
// and getBufferSize (they take no lock) but no other operation: release may be holding its
// locks while it waits for the device thread they run on. The locks are described with the
// private part.
class MiniAudioBackend final : public AudioBackend {
public:
  // Declared here so that tests can make one and call its data callback directly.
  struct Pimpl;

  // A back end over the library's default list of back ends (on Linux PulseAudio, ALSA,
  // JACK, then its null back end), with the default configuration applied; none when no
  // back end of the list can be used.
  static std::unique_ptr<MiniAudioBackend> create();
  // The same over the back ends named as the library names them ("PulseAudio", "ALSA",
  // "JACK", "Null"), tried in this order; listing and devices use only these. None also for a
  // name the library does not know.
  static std::unique_ptr<MiniAudioBackend> create(std::span<const std::string_view> backendNames);

  // Releases the device (the listener hears kReleased), then the private part releases once
  // more and closes the library.
  ~MiniAudioBackend() override;

  std::string_view getName() const override;
  AudioBackendStatus getStatus() const override;
  AudioBackendConfig getConfig() const override;
  Result<Nothing> applyConfig(const AudioBackendConfig& config) override;
  AudioBackendConfig getActiveConfig() const override;
  Array<AudioDeviceDetails> getDevices(AudioDeviceType type) const override;
  std::optional<AudioDeviceDetails> getDevice(AudioDeviceType type) const override;
  Result<Nothing> setDevice(AudioDeviceType type, std::optional<AudioDeviceDetails> device) override;
  std::uint32_t getChannelCount(AudioDeviceType type) const override;
  std::uint32_t getSampleRate() const override;
  std::uint32_t getBufferSize() const override;
  Result<Nothing> start() override;
  void release() override;
  void setProcessor(Processor processor) override;
  void setStatusListener(StatusListener listener) override;

private:
  explicit MiniAudioBackend(std::unique_ptr<Pimpl> pimpl);
  // The back end over `pimpl` with the default configuration applied; none when its context
  // failed.
  static std::unique_ptr<MiniAudioBackend> adopt(std::unique_ptr<Pimpl> pimpl);

  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::audio
