#pragma once

#include <cstdint>

namespace fyrne::audio {

// The speaker position of one channel of an audio file. kFrontLeft to kTopBackRight follow the
// order of the WAV channel mask bits.
enum class AudioChannelType : std::uint32_t {
  kNone = 0,
  kMono = 1,
  kFrontLeft = 2,
  kFrontRight = 3,
  kFrontCenter = 4,
  kLFE = 5,
  kBackLeft = 6,
  kBackRight = 7,
  kFrontLeftCenter = 8,
  kFrontRightCenter = 9,
  kBackCenter = 10,
  kSideLeft = 11,
  kSideRight = 12,
  kTopCenter = 13,
  kTopFrontLeft = 14,
  kTopFrontCenter = 15,
  kTopFrontRight = 16,
  kTopBackLeft = 17,
  kTopBackCenter = 18,
  kTopBackRight = 19,
  kUnknown = 20,
};

}  // namespace fyrne::audio
