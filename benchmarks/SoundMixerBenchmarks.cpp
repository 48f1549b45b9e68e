/*
 * Mixes 64 sounds, all loaded from one generated WAV file, by calling the engine's mixer directly,
 * and compares that with a plain loop that adds the same number of frames. The engine is built on
 * a test backend, which is initialized after the engine is constructed and before sounds are
 * created. RatioTimer times both sides in each iteration, while rewinding the sounds stays outside
 * the timed work. At the end the sounds go first, then the engine, then the file.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Ratio.h"
#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/audio/MiniAudioEnginePimpl.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/AllocationCounter.h"
#include "support/TestAudioBackend.h"

namespace {

using namespace fyrne;
using namespace fyrne::audio;

// Ten seconds of a 44.1 kHz stereo sine as 32-bit float WAV in a temporary file.
std::filesystem::path writeSine() {
  // The process id in the name keeps benchmark processes running at the same time from writing to
  // the same file.
  const auto path = std::filesystem::temp_directory_path() / ("fyrne-mixer-bench-" + std::to_string(getpid()) + ".wav");
  constexpr std::uint32_t kRate = 44100;
  constexpr std::uint32_t kFrames = kRate * 10;
  std::vector<float> samples(2 * kFrames);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // The integer division gives both channels of a frame the same sample: k = 6 and k = 7 both
    // belong to frame 3.
    samples[k] = static_cast<float>(0.1 * std::sin(static_cast<double>(k / 2) * 0.0627));
  }
  // Shifting out the bytes writes the header fields in little-endian order whatever the host's
  // order; le32(16) gives 16, 0, 0, 0.
  const auto le32 = [](std::uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; };
  const auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
  std::ofstream out(path, std::ios::binary);
  // The 36 counts the bytes after the RIFF size field and before the samples: 4 for WAVE, 24 for
  // the fmt chunk and 8 for the data chunk's header. Format 3 is IEEE float, and a frame is 2
  // channels * 4 bytes = 8 bytes.
  out << "RIFF" << le32(36 + dataBytes) << "WAVEfmt " << le32(16) << le16(3) << le16(2) << le32(kRate) << le32(kRate * 8) << le16(8)
      << le16(32) << "data" << le32(dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return path;
}

// 64 playing sounds at 44.1 kHz mixed into 512-frame blocks of a 48 kHz stereo device (channel
// conversion, resampling, gain, master gain and clamping), against copying and adding the same
// number of frames (64 x 512 stereo frames per block, no resampling). "allocations" counts the
// heap allocations of the render calls on this thread; it must stay 0.
void BM_MixSixtyFourSounds(benchmark::State& state) {
  constexpr int kSounds = 64;
  constexpr std::uint32_t kBlock = 512;
  constexpr int kBlocksPerIteration = 100;
  const std::filesystem::path file = writeSine();
  test::TestAudioBackend backend;
  auto engine = std::make_unique<MiniAudioEngine>(SystemContext{}, &backend, vfs::NativeFileSystem::instance());
  backend.initialize();
  std::vector<Sound> sounds;
  for (int k = 0; k < kSounds; ++k) {
    Result<Sound> sound = engine->createSound(Path(file.string()), SoundLoadStrategy::kLoadDecoded);
    if (!sound) {
      state.SkipWithError(std::string(sound.error().message()).c_str());
      return;
    }
    sound->setGain(0.5f);
    (void)sound->start();
    sounds.push_back(std::move(*sound));
  }
  std::vector<float> output(2 * kBlock);
  const AudioBufferView<float> view{output.data(), 2, 2, kBlock};
  std::vector<float> source(2 * kBlock * kSounds);
  for (std::size_t k = 0; k < source.size(); ++k) {
    source[k] = static_cast<float>(k % 97) * 1e-3f;
  }
  std::vector<float> mix(2 * kBlock);

  std::size_t allocations = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    // One iteration renders 100 * 512 = 51,200 frames at 48 kHz, about 47,040 frames of the 44.1
    // kHz source. Rewinding once past frame 352,800 therefore keeps the sounds short of their end
    // at 441,000, so no iteration mixes finished sounds. The first sound stands for them all,
    // since they are started and rendered together.
    if (sounds.front().position() > 44100 * 8) {
      for (Sound& sound : sounds) {
        (void)sound.seek(0);
      }
    }
    timer.run(
        [&] {
          // Created anew in each iteration around our side only, so the baseline and the seeks do
          // not add to the count.
          const fyrne::testing::AllocationCounter counter;
          for (int b = 0; b < kBlocksPerIteration; ++b) {
            engine->pimpl().mixer->render(view, 0.8f);
          }
          allocations += counter.count();
          benchmark::DoNotOptimize(output.data());
        },
        [&] {
          for (int b = 0; b < kBlocksPerIteration; ++b) {
            // The block has to be cleared each time, or the sums would carry over from the block
            // before.
            std::fill(mix.begin(), mix.end(), 0.0f);
            for (int s = 0; s < kSounds; ++s) {
              // Each sound has its own slice of 1,024 floats; sound 3 starts at 3 * 2 * 512 =
              // 3072.
              const float* in = source.data() + static_cast<std::size_t>(s) * 2 * kBlock;
              for (std::size_t k = 0; k < 2 * kBlock; ++k) {
                mix[k] += in[k];
              }
            }
            benchmark::DoNotOptimize(mix.data());
          }
        });
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations));
  state.counters["blocks_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBlocksPerIteration), benchmark::Counter::kIsRate);
  sounds.clear();
  engine.reset();
  std::filesystem::remove(file);
}
BENCHMARK(BM_MixSixtyFourSounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
