#pragma once

#include <cstdint>

namespace fyrne::audio {

// The direction of an audio device.
enum class AudioDeviceType : std::uint32_t {
  kUnknown = 0,
  kAudioInput = 1,
  kAudioOutput = 2,
};

}  // namespace fyrne::audio
