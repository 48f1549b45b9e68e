#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "Ratio.h"
#include "fyrne/audio/detail/KernelTables.h"
#include "fyrne/audio/detail/SincResampler.h"

namespace {

namespace detail = fyrne::audio::detail;

// The kernel tables' start-up cost: both tables computed again, against storing one std::sin
// per kernel value (1,081,344 of them).
void BM_KernelTableFill(benchmark::State& state) {
  struct Tables {
    float lowPass[detail::kLowPassRows][detail::kLowPassTaps];
    float interpolation[detail::kInterpolationRows][detail::kInterpolationTaps];
  };
  const auto tables = std::make_unique<Tables>();
  constexpr std::size_t kValues =
      detail::kLowPassRows * detail::kLowPassTaps + detail::kInterpolationRows * detail::kInterpolationTaps;
  std::vector<float> sines(kValues);
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          detail::computeLowPassKernels(tables->lowPass);
          detail::computeInterpolationKernels(tables->interpolation);
          benchmark::DoNotOptimize(tables.get());
        },
        [&] {
          for (std::size_t i = 0; i < kValues; ++i) {
            sines[i] = static_cast<float>(std::sin(static_cast<double>(i) * 1e-3));
          }
          benchmark::DoNotOptimize(sines.data());
        });
  }
}
BENCHMARK(BM_KernelTableFill)->UseManualTime()->Unit(benchmark::kMillisecond);

// One minute of stereo at 44.1 kHz resampled to 48 kHz in blocks of 512 output frames, fed in
// pieces of at most 512 input frames (as a sound instance feeds it), against a loop without
// state that does the same 32 + 16 multiply-adds per output frame and channel over contiguous
// arrays with fixed rows. The counter "previews" is how many such streams one thread keeps up
// with in real time.
void BM_ResampleMinute(benchmark::State& state) {
  constexpr std::size_t kChannels = 2;
  constexpr std::size_t kInputFrames = 44100 * 60;
  constexpr std::size_t kOutputFrames = 48000 * 60;
  constexpr std::size_t kBlock = 512;
  constexpr double kRatio = 44100.0 / 48000.0;
  std::vector<float> input((kInputFrames + 64) * kChannels);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<float>(0.5 * std::sin(static_cast<double>(i) * 0.031));
  }
  std::vector<float> output(kOutputFrames * kChannels);
  detail::SincResampler resampler;
  resampler.prepare(kChannels);

  double oursSeconds = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    const auto ours = [&] {
      resampler.reset();
      std::size_t used = 0;
      for (std::size_t written = 0; written < kOutputFrames;) {
        const std::size_t block = std::min(kBlock, kOutputFrames - written);
        std::size_t blockWritten = 0;
        while (blockWritten < block && used < kInputFrames) {
          const std::size_t piece = std::min(kBlock, kInputFrames - used);
          const auto frames = resampler.process(
              std::span(input).subspan(used * kChannels, piece * kChannels),
              std::span(output).subspan((written + blockWritten) * kChannels, (block - blockWritten) * kChannels),
              kRatio);
          used += frames.used;
          blockWritten += frames.produced;
        }
        if (blockWritten == 0) {
          break;
        }
        written += blockWritten;
      }
      benchmark::DoNotOptimize(output.data());
    };
    const auto baseline = [&] {
      const float* lowPass = detail::lowPassKernelTable[1023];
      const float* interpolation = detail::interpolationKernelTable[32768];
      for (std::size_t n = 0; n < kOutputFrames; ++n) {
        const float* frames = input.data() + static_cast<std::size_t>(static_cast<double>(n) * kRatio) * kChannels;
        for (std::size_t m = 0; m < kChannels; ++m) {
          float filtered = 0.0f;
          for (std::size_t t = 0; t < 32; ++t) {
            filtered += lowPass[t] * frames[t * kChannels + m];
          }
          float interpolated = 0.0f;
          for (std::size_t t = 0; t < 16; ++t) {
            interpolated += interpolation[t] * frames[t * kChannels + m];
          }
          output[n * kChannels + m] = filtered + interpolated;
        }
      }
      benchmark::DoNotOptimize(output.data());
    };
    timer.run([&] { oursSeconds += fyrne::bench::RatioTimer::time(ours); }, baseline);
  }
  const double perMinute = oursSeconds / static_cast<double>(state.iterations());
  state.counters["previews"] = benchmark::Counter(60.0 / perMinute);
}
BENCHMARK(BM_ResampleMinute)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
