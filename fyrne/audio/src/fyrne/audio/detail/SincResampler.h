#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fyrne::audio::detail {

// Converts interleaved float frames from one rate to another in two stages: a 32-tap low-pass
// whose cutoff follows the ratio (input rate / output rate), then a 16-tap interpolator at the
// fractional position between filtered frames, both from the kernel tables. Input and output
// have the same channel count. The state carries over from call to call, so a sound is
// resampled block by block; at its end, drain() feeds zeros until the kernels have emptied.
//
// Only prepare() allocates; process() and drain() run on the device thread. Not thread-safe:
// one instance belongs to one sound instance.
class SincResampler {
public:
  struct Frames {
    std::uint32_t used = 0;      // input frames consumed
    std::uint32_t produced = 0;  // output frames written
  };

  // The phase after a reset: the first output frame follows the 25th input frame.
  static constexpr double kInitialPhase = 24.0;

  // An empty resampler, without channels, until prepare().
  SincResampler() = default;

  // Sizes the buffers for `channelCount` channels (none when 0) and resets; the first call in the
  // process fills the kernel tables.
  void prepare(std::uint32_t channelCount);
  // Zeroes the buffers and restores the phase and the tail.
  void reset() noexcept;

  // Consumes input frames and writes output frames for as long as both views allow; `input`
  // and `output` hold whole frames of channelCount() floats. Sets the tail to the zero frames
  // that will flush what was consumed. Does nothing for a ratio within 1e-10 of zero or not
  // finite; the ratio is otherwise positive.
  Frames process(std::span<const float> input, std::span<float> output, double ratio) noexcept;
  // After the input has ended: writes output frames, feeding zeros, until the output view is
  // full or the tail is used up. Returns the frames written. Same ratios as process().
  std::uint32_t drain(std::span<float> output, double ratio) noexcept;

  std::uint32_t channelCount() const noexcept { return m_channels; }
  // Input frames that remain to be pushed before the next output frame, minus one.
  double phase() const noexcept { return m_phase; }
  // Zero frames still to push at the end of the input; 0 after a reset.
  double tail() const noexcept { return m_tail; }

private:
  void push(const float* frame, const float* lowPassRow) noexcept;
  void produce(float* frame) noexcept;

  // Both buffers are rings stored twice over (frame k also at k + the ring's length), so the
  // newest frames are always one contiguous run, newest first, starting at the ring's start.
  std::vector<float> m_history;   // 2 x 32 frames
  std::vector<float> m_filtered;  // 2 x 16 frames
  std::uint32_t m_historyStart = 0;
  std::uint32_t m_filteredStart = 0;
  std::uint32_t m_channels = 0;
  double m_phase = kInitialPhase;
  double m_tail = 0.0;
};

}  // namespace fyrne::audio::detail
