#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fyrne/audio/detail/KernelTables.h"

namespace fyrne::audio::detail {

// The resampler's steps over whole arrays: every frame ever pushed and every filtered frame is
// kept, and the history and filtered frames are read back from those arrays by index.
struct Reference {
  std::size_t lowPassRow = 0;
  std::size_t used = 0;
  std::size_t processed = 0;  // output frames produced while input remained
  std::size_t zerosPushed = 0;
  double phase = 24.0;
  double tail = 0.0;
  std::vector<float> output;
};

inline Reference resampleReference(const std::vector<float>& input, std::uint32_t channels, double ratio,
                            std::size_t maxOutputFrames, bool drain) {
  fillKernelTables();
  Reference ref;
  const float cutoff = std::min(1.0f / static_cast<float>(ratio), 1.0f);
  ref.lowPassRow = std::min<std::size_t>(static_cast<std::size_t>(cutoff * 1024.0f), 1023);
  const float* lowPass = lowPassKernelTable[ref.lowPassRow];
  const std::size_t inputFrames = input.size() / channels;

  std::vector<float> pushed;    // frame p is the p-th frame pushed
  std::vector<float> filtered;  // frame p is the low-pass output of push p
  auto push = [&](const float* frame) {
    pushed.insert(pushed.end(), frame, frame + channels);
    const std::size_t p = pushed.size() / channels - 1;
    for (std::uint32_t m = 0; m < channels; ++m) {
      float sum = 0.0f;
      for (std::size_t t = 0; t < 32; ++t) {
        sum += lowPass[t] * (p >= t ? pushed[(p - t) * channels + m] : 0.0f);
      }
      filtered.push_back(sum);
    }
    ref.phase -= 1.0;
  };
  auto produce = [&] {
    const std::size_t p = filtered.size() / channels - 1;
    const double position = (ref.phase + 1.0) * 65536.0;
    const float* kernel = interpolationKernelTable[std::min<std::size_t>(static_cast<std::size_t>(position), 65535)];
    for (std::uint32_t m = 0; m < channels; ++m) {
      float sum = 0.0f;
      for (std::size_t t = 0; t < 16; ++t) {
        sum += kernel[t] * (p >= t ? filtered[(p - t) * channels + m] : 0.0f);
      }
      ref.output.push_back(sum);
    }
    ref.phase += ratio;
  };

  while (ref.output.size() / channels < maxOutputFrames) {
    while (ref.phase >= 0.0 && ref.used < inputFrames) {
      push(&input[ref.used * channels]);
      ++ref.used;
    }
    if (ref.phase >= 0.0) {
      break;
    }
    produce();
  }
  ref.processed = ref.output.size() / channels;
  ref.tail = 48.0 - ref.phase;
  if (drain) {
    const std::vector<float> zeros(channels, 0.0f);
    while (ref.tail > 0.0) {
      while (ref.phase >= 0.0 && ref.tail >= 0.0) {
        push(zeros.data());
        ref.tail -= 1.0;
        ++ref.zerosPushed;
      }
      produce();
    }
  }
  return ref;
}

}  // namespace fyrne::audio::detail
