#pragma once

#include <cstdint>

namespace fyrne::audio {

// A view of interleaved samples owned by someone else: frame f, channel c is
// data[f * stride + c]. T is float for a buffer to fill and const float for one to read.
// A view of 0 channels (no such direction on the device) may have no data.
template <typename T>
struct AudioBufferView {
  T* data = nullptr;
  // Samples between the starts of consecutive frames.
  std::uint32_t stride = 0;
  std::uint32_t channelCount = 0;
  std::uint32_t frameCount = 0;
};

}  // namespace fyrne::audio
