#pragma once

#include <cstdint>

namespace fyrne::audio {

// The speaker layout of an audio file's channels.
enum class AudioChannelLayout : std::uint32_t {
  kUnknown = 0,
  kMono = 1,
  kStereo = 2,
  k2_1 = 3,
  k3_0 = 4,
  kQuad = 5,
  k5_0 = 6,
  k5_1 = 7,
  k6_1 = 8,
  k7_1 = 9,
};

}  // namespace fyrne::audio
