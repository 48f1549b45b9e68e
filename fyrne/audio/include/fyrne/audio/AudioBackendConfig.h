#pragma once

#include <cstdint>
#include <optional>

#include "fyrne/audio/AudioDeviceDetails.h"

namespace fyrne::audio {

// The device configuration of the audio back end. A value-initialised configuration is the
// empty one (no devices, all numbers 0); defaultConfig() is the one playback starts from.
struct AudioBackendConfig {
  // The wanted capture device; empty: no input.
  std::optional<AudioDeviceDetails> inputDevice;
  // The wanted playback device; empty: no output.
  std::optional<AudioDeviceDetails> outputDevice;
  // Frames per second; 0: the device's own rate.
  std::uint32_t sampleRate = 0;
  // The device period in frames; 0: the audio library's default period.
  std::uint32_t bufferSize = 0;
  // 0: the device's own channel count.
  std::uint32_t inputChannelCount = 0;
  std::uint32_t outputChannelCount = 0;

  // No input; the system's default playback device with two channels; the device's own rate
  // and period.
  static AudioBackendConfig defaultConfig();

  // Device entries equal (both absent, or both present and equal), then the four numbers.
  friend bool operator==(const AudioBackendConfig&, const AudioBackendConfig&) = default;
};

}  // namespace fyrne::audio
