#pragma once

#include <cstdint>

namespace fyrne::audio {

// The state of the audio device back end. There is no unknown state: without audio support
// the status is kUnavailable.
enum class AudioBackendStatus : std::uint32_t {
  kActive = 0,
  kSuspended = 1,
  kInactive = 2,
  kUninitialized = 3,
  kUnavailable = 4,
};

}  // namespace fyrne::audio
