#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "fyrne/audio/AudioBackend.h"

namespace fyrne::audio::test {

// A back end without a device for deterministic renders: initialize() reports a device of the
// given format (48 kHz stereo, 512 frames by default) and render() calls the installed
// processor for one block when the test asks.
class TestAudioBackend final : public AudioBackend {
public:
  std::uint32_t sampleRate = 48000;
  std::uint32_t channels = 2;
  std::uint32_t bufferSize = 512;

  void initialize() {
    m_open = true;
    if (m_listener) {
      m_listener(StatusNotification::kInitialized);
    }
  }
  // One block of `frames` frames (the reported buffer size by default); the output starts as
  // NaN so that a sample the processor leaves alone shows.
  std::vector<float> render(std::uint32_t frames = 0) {
    frames = frames == 0 ? bufferSize : frames;
    std::vector<float> output(static_cast<std::size_t>(frames) * channels, std::numeric_limits<float>::quiet_NaN());
    if (m_processor) {
      m_processor({output.data(), channels, channels, frames}, {});
    }
    return output;
  }
  bool hasProcessor() const { return static_cast<bool>(m_processor); }

  std::string_view getName() const override { return "Test"; }
  AudioBackendStatus getStatus() const override { return {}; }
  AudioBackendConfig getConfig() const override { return {}; }
  Result<Nothing> applyConfig(const AudioBackendConfig&) override { return Nothing{}; }
  AudioBackendConfig getActiveConfig() const override { return {}; }
  Array<AudioDeviceDetails> getDevices(AudioDeviceType) const override { return {}; }
  std::optional<AudioDeviceDetails> getDevice(AudioDeviceType) const override { return std::nullopt; }
  Result<Nothing> setDevice(AudioDeviceType, std::optional<AudioDeviceDetails>) override { return Nothing{}; }
  std::uint32_t getChannelCount(AudioDeviceType) const override { return m_open ? channels : 0; }
  std::uint32_t getSampleRate() const override { return m_open ? sampleRate : 0; }
  std::uint32_t getBufferSize() const override { return m_open ? bufferSize : 0; }
  Result<Nothing> start() override {
    initialize();
    return Nothing{};
  }
  void release() override {
    m_open = false;
    if (m_listener) {
      m_listener(StatusNotification::kReleased);
    }
  }
  void setProcessor(Processor processor) override { m_processor = std::move(processor); }
  void setStatusListener(StatusListener listener) override { m_listener = std::move(listener); }

private:
  bool m_open = false;
  Processor m_processor;
  StatusListener m_listener;
};

}  // namespace fyrne::audio::test
