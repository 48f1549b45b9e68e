#pragma once

#include <cstdint>
#include <optional>

namespace fyrne::audio::detail {

// The format of a loaded sound's data as decoded (32-bit float).
struct SoundFormatDetails {
  std::uint32_t sampleRate = 0;
  std::uint32_t channelCount = 0;
  // Empty while the length is unknown (a stream of unknown size).
  std::optional<unsigned long long> frameCount;
};

}  // namespace fyrne::audio::detail
