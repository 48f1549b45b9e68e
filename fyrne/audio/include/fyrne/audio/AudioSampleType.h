#pragma once

#include <cstdint>

namespace fyrne::audio {

// Whether an audio file stores integer or floating-point samples.
enum class AudioSampleType : std::uint32_t {
  kUnknown = 0,
  kInt = 1,
  kFloat = 2,
};

}  // namespace fyrne::audio
