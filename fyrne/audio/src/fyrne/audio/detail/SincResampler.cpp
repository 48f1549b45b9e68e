#include "fyrne/audio/detail/SincResampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "fyrne/Assert.h"
#include "fyrne/audio/detail/KernelTables.h"

namespace fyrne::audio::detail {
namespace {

constexpr std::uint32_t kHistoryFrames = kLowPassTaps;
constexpr std::uint32_t kFilteredFrames = kInterpolationTaps;

// Sums kernel tap t times frame t for `Width` adjacent channels of frames `stride` floats
// apart. Each channel's sum runs from tap 0 upwards in single precision; the channels run side
// by side, so their sums overlap in time without changing any result.
template <std::size_t Taps, std::uint32_t Width>
void weighChannels(const float* kernel, const float* frames, std::uint32_t stride, float* out) noexcept {
  float sums[Width] = {};
  for (std::size_t t = 0; t < Taps; ++t) {
    const float* frame = frames + t * stride;
    for (std::uint32_t m = 0; m < Width; ++m) {
      sums[m] += kernel[t] * frame[m];
    }
  }
  for (std::uint32_t m = 0; m < Width; ++m) {
    out[m] = sums[m];
  }
}

// One frame of `channels` channels: for each, the sum over the taps of kernel[t] x frame t.
template <std::size_t Taps>
void weigh(const float* kernel, const float* frames, std::uint32_t channels, float* out) noexcept {
  std::uint32_t m = 0;
  for (; m + 4 <= channels; m += 4) {
    weighChannels<Taps, 4>(kernel, frames + m, channels, out + m);
  }
  if (m + 2 <= channels) {
    weighChannels<Taps, 2>(kernel, frames + m, channels, out + m);
    m += 2;
  }
  if (m < channels) {
    weighChannels<Taps, 1>(kernel, frames + m, channels, out + m);
  }
}

// Ratios that leave the resampler untouched: near zero or not finite.
bool isInert(double ratio) noexcept {
  return !std::isfinite(ratio) || (ratio > -1e-10 && ratio < 1e-10);
}

// The low-pass row whose cutoff, min(1 / ratio, 1) in single precision, follows the ratio:
// equal rates and upsampling use the widest row.
const float* lowPassRowFor(double ratio) noexcept {
  FYRNE_ASSERT(ratio > 0.0, "The resampling ratio must be positive");
  const float cutoff = std::min(1.0f / static_cast<float>(ratio), 1.0f);
  const auto row = std::min(static_cast<std::size_t>(cutoff * static_cast<float>(kLowPassRows)), kLowPassRows - 1);
  return lowPassKernelTable[row];
}

}  // namespace

void SincResampler::prepare(std::uint32_t channelCount) {
  fillKernelTables();
  m_channels = channelCount;
  m_history.assign(std::size_t{2} * kHistoryFrames * channelCount, 0.0f);
  m_filtered.assign(std::size_t{2} * kFilteredFrames * channelCount, 0.0f);
  reset();
}

void SincResampler::reset() noexcept {
  std::fill(m_history.begin(), m_history.end(), 0.0f);
  std::fill(m_filtered.begin(), m_filtered.end(), 0.0f);
  m_historyStart = 0;
  m_filteredStart = 0;
  m_phase = kInitialPhase;
  m_tail = 0.0;
}

void SincResampler::push(const float* frame, const float* lowPassRow) noexcept {
  const std::uint32_t c = m_channels;
  m_historyStart = (m_historyStart + kHistoryFrames - 1) % kHistoryFrames;
  float* newest = m_history.data() + std::size_t{m_historyStart} * c;
  float* copy = newest + std::size_t{kHistoryFrames} * c;
  if (frame != nullptr) {
    std::copy_n(frame, c, newest);
    std::copy_n(frame, c, copy);
  } else {
    std::fill_n(newest, c, 0.0f);
    std::fill_n(copy, c, 0.0f);
  }
  m_phase -= 1.0;

  m_filteredStart = (m_filteredStart + kFilteredFrames - 1) % kFilteredFrames;
  float* filtered = m_filtered.data() + std::size_t{m_filteredStart} * c;
  weigh<kLowPassTaps>(lowPassRow, newest, c, filtered);
  std::copy_n(filtered, c, filtered + std::size_t{kFilteredFrames} * c);
}

void SincResampler::produce(float* frame) noexcept {
  // The phase lies in [-1, 0) here, except after a drain stopped pushing early; the clamp
  // keeps that case on the last row.
  const double position = std::min((m_phase + 1.0) * static_cast<double>(kInterpolationRows),
                                   static_cast<double>(kInterpolationRows - 1));
  const float* kernel = interpolationKernelTable[static_cast<std::size_t>(position)];
  weigh<kInterpolationTaps>(kernel, m_filtered.data() + std::size_t{m_filteredStart} * m_channels, m_channels, frame);
}

SincResampler::Frames SincResampler::process(std::span<const float> input, std::span<float> output,
                                             double ratio) noexcept {
  if (isInert(ratio)) {
    return {};
  }
  FYRNE_ASSERT(m_channels > 0, "The resampler is not prepared");
  FYRNE_ASSERT(input.size() % m_channels == 0 && output.size() % m_channels == 0,
               "Views must hold whole frames");
  const float* lowPassRow = lowPassRowFor(ratio);
  const std::size_t inputFrames = input.size() / m_channels;
  const std::size_t outputFrames = output.size() / m_channels;
  std::size_t used = 0;
  std::size_t produced = 0;
  while (produced < outputFrames) {
    while (m_phase >= 0.0 && used < inputFrames) {
      push(input.data() + used * m_channels, lowPassRow);
      ++used;
    }
    if (m_phase >= 0.0) {
      break;
    }
    produce(output.data() + produced * m_channels);
    m_phase += ratio;
    ++produced;
  }
  m_tail = 48.0 - m_phase;
  return {static_cast<std::uint32_t>(used), static_cast<std::uint32_t>(produced)};
}

std::uint32_t SincResampler::drain(std::span<float> output, double ratio) noexcept {
  if (isInert(ratio)) {
    return 0;
  }
  FYRNE_ASSERT(m_channels > 0, "The resampler is not prepared");
  FYRNE_ASSERT(output.size() % m_channels == 0, "Views must hold whole frames");
  const float* lowPassRow = lowPassRowFor(ratio);
  const std::size_t outputFrames = output.size() / m_channels;
  std::size_t produced = 0;
  while (produced < outputFrames && m_tail > 0.0) {
    while (m_phase >= 0.0 && m_tail >= 0.0) {
      push(nullptr, lowPassRow);
      m_tail -= 1.0;
    }
    produce(output.data() + produced * m_channels);
    m_phase += ratio;
    ++produced;
  }
  return static_cast<std::uint32_t>(produced);
}

}  // namespace fyrne::audio::detail
