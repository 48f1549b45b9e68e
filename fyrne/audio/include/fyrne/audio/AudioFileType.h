#pragma once

#include <cstdint>

namespace fyrne::audio {

// The container format of an audio file.
enum class AudioFileType : std::uint32_t {
  kUnknown = 0,
  kWav = 1,
  kFlac = 2,
  kOgg = 3,
  kMp3 = 4,
  kOpus = 5,
};

}  // namespace fyrne::audio
