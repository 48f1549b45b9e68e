// CreateAudioFilePeakData over a 10-minute 48 kHz stereo 16-bit WAV file, against a plain
// libsndfile loop over the same file (sf_readf_float in 4,096-frame pieces, minimum and maximum
// per 1,024th of the file). At most 2 wanted.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "SmokeRun.h"
#include "Target.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/TestAudioBackend.h"

namespace {

namespace fs = std::filesystem;

// 28,800,000 frames, which 1,024 divides evenly into blocks of 28,125, so the last block ends
// exactly at the end of the file.
constexpr unsigned long long kFrames = 48000ULL * 600;

// The file, made by sox in a temporary folder that is removed at exit.
class LongFile {
public:
  LongFile() {
    std::string pattern = (fs::temp_directory_path() / "fyrne-peaks-bench-XXXXXX").string();
    // mkdtemp replaces the X's of the pattern in place, so the string has to be writable. If it
    // fails, both members stay empty, and the empty file() is what tells the benchmark to skip.
    if (mkdtemp(pattern.data()) == nullptr) {
      return;
    }
    m_folder = pattern;
    const std::string file = (m_folder / "long.wav").string();
    // The "s" after the count makes sox take the length in samples, not seconds, so the file has
    // exactly kFrames frames.
    const std::string command = "sox -V1 -r 48000 -c 2 -n -b 16 '" + file + "' synth " + std::to_string(kFrames) +
                                "s sine 440 vol 0.5";
    // The path is kept only when sox succeeds; the folder is removed in either case.
    if (std::system(command.c_str()) == 0) {
      m_file = file;
    }
  }
  ~LongFile() {
    std::error_code error;
    // The overload with an error code reports failure through it, so a folder that cannot be
    // removed does not throw out of the destructor.
    fs::remove_all(m_folder, error);
  }
  const std::string& file() const { return m_file; }

private:
  fs::path m_folder;
  std::string m_file;
};

// Minimum and maximum of each channel per 1,024th of the file, read 4,096 frames at a time.
std::size_t plainPeaks(const std::string& file) {
  // libsndfile wants the format field zero when it opens a file of this kind for reading.
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (sound == nullptr) {
    return 0;
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  // Rounded up: (28,800,000 + 1,023) / 1,024 gives 28,125 frames.
  const sf_count_t perBlock = (info.frames + 1023) / 1024;
  std::vector<float> buffer(4096 * channels);
  std::vector<float> minimum(channels, 0.0f);
  std::vector<float> maximum(channels, 0.0f);
  std::vector<std::uint32_t> words;
  // Kept outside the read loop, as are the running extremes, because blocks straddle reads: the
  // first block ends 3,549 frames into the seventh read (6 x 4,096 = 24,576).
  sf_count_t inBlock = 0;
  for (sf_count_t got; (got = sf_readf_float(sound, buffer.data(), 4096)) > 0;) {
    for (sf_count_t frame = 0; frame < got; ++frame) {
      for (std::size_t c = 0; c < channels; ++c) {
        const float sample = buffer[static_cast<std::size_t>(frame) * channels + c];
        // The first frame of a block replaces the extremes of the block before, so neither those
        // nor the initial zeros leak into the result.
        minimum[c] = inBlock == 0 ? sample : std::min(minimum[c], sample);
        maximum[c] = inBlock == 0 ? sample : std::max(maximum[c], sample);
      }
      if (++inBlock == perBlock) {
        for (std::size_t c = 0; c < channels; ++c) {
          words.push_back(static_cast<std::uint32_t>(static_cast<std::uint16_t>(minimum[c] * 32767.0f)) |
                          (static_cast<std::uint32_t>(static_cast<std::uint16_t>(maximum[c] * 32767.0f)) << 16));
        }
        inBlock = 0;
      }
    }
  }
  sf_close(sound);
  // The count depends on the whole loop and gives the caller a value to hand to DoNotOptimize; 0
  // also stands for a file that did not open.
  return words.size();
}

void BM_CreateAudioFilePeakData(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 2.0);
  // Static, so sox runs once even if the library calls this function several times; the destructor
  // runs at exit.
  static const LongFile file;
  if (file.file().empty()) {
    state.SkipWithError("sox could not make the file");
    return;
  }
  fyrne::System system("bench", false);
  fyrne::debug::ProfilerUtil::setMainThread();
  static_cast<void>(system.loadModule<fyrne::core::CoreModule>());
  fyrne::Result<fyrne::vfs::VfsModule*> files = system.loadModule<fyrne::vfs::VfsModule>();
  fyrne::Result<fyrne::audio::AudioModule*> audio =
      system.loadModule<fyrne::audio::AudioModule>(std::make_unique<fyrne::audio::test::TestAudioBackend>());
  if (!files || !audio || !system.start()) {
    state.SkipWithError("the System did not start");
    return;
  }
  (*files)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
  fyrne::audio::actions::CreateAudioFilePeakData action;
  action.sourcePath = fyrne::Path(file.file());
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          fyrne::Result<fyrne::audio::AudioFilePeakData> peaks = system.actionRunner().run(action);
          // 1,024 blocks of 2 channels make 2,048 values, as many words as plainPeaks collects
          // from the same file.
          if (!peaks || peaks->values.size() != 2048) {
            state.SkipWithError("the action failed");
          }
          benchmark::DoNotOptimize(peaks);
        },
        [&] { benchmark::DoNotOptimize(plainPeaks(file.file())); });
  }
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
// The iteration count is fixed, so the library does not search for one of its own.
BENCHMARK(BM_CreateAudioFilePeakData)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fyrne::bench::iterations(5));

}  // namespace
