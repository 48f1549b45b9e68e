#pragma once

#include <cstdint>

#include "fyrne/audio/AudioBufferView.h"

namespace fyrne::audio::detail {

// Applies a gain to consecutive blocks: a changed gain glides linearly across one block from the
// previous value, except in the first block after a reset, which takes the gain at once.
class GainRamp {
public:
  void reset() noexcept { m_started = false; }

  void apply(AudioBufferView<float> view, float gain) noexcept {
    const std::uint32_t frames = view.frameCount;
    // A NaN on either side counts as a change.
    if (m_started && !(gain == m_previous)) {
      const float from = m_previous;
      for (std::uint32_t i = 0; i < frames; ++i) {
        const float factor = from + (gain - from) * static_cast<float>(i) / static_cast<float>(frames);
        float* frame = view.data + static_cast<std::size_t>(i) * view.stride;
        for (std::uint32_t c = 0; c < view.channelCount; ++c) {
          frame[c] *= factor;
        }
      }
    } else {
      for (std::uint32_t i = 0; i < frames; ++i) {
        float* frame = view.data + static_cast<std::size_t>(i) * view.stride;
        for (std::uint32_t c = 0; c < view.channelCount; ++c) {
          frame[c] *= gain;
        }
      }
    }
    m_previous = gain;
    m_started = true;
  }

private:
  float m_previous = 1.0f;
  bool m_started = false;
};

}  // namespace fyrne::audio::detail
