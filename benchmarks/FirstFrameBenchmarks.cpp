// Start to first frame: from starting the doravin executable until its window shows the views'
// background colour at a point the views keep free of children (8, 8), read back from the X
// server, against doravin_first_frame_baseline (a bare SDL GPU program that opens a window of
// the program's size and presents one frame cleared to that colour), timed the same way in the
// same iteration. Each program gets fresh private folders in each iteration (home, XDG data,
// configuration, cache and runtime folders; the null audio driver; both service endpoints at a
// closed loopback port). StartToFirstFrame times a user's later start: an untimed first start in
// the same folders comes before the timed one and leaves behind what a start leaves (the URL-scheme
// entry, the settings, the driver's shader cache in the cache folder). FirstStartToFirstFrame times
// the very first start in empty folders. Stopping a program (SIGTERM, then waiting for its end) is
// not timed. Run under Xvfb with lavapipe, as the tests:
//   export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/doravin_first_frame_benchmarks --benchmark_repetitions=5
// The program's single-instance lock and socket lie in the runtime folder, so the fresh folders
// keep each start apart from any other running program.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Ratio.h"
#include "support/ProgramRun.h"
#include "support/XWindows.h"

namespace {

using qeth::program::testing::ProgramFolders;
using qeth::program::testing::ProgramRun;
using qeth::program::testing::XWindows;

constexpr std::uint32_t kBackground = DORAVIN_BENCH_BACKGROUND;
constexpr int kProbe = 8;
constexpr auto kLimit = std::chrono::seconds(60);
// Between two reads of the window; small against a start of several hundred milliseconds.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

struct Start {
  const char* program;
  const char* title;
};

// Starts `start.program` in `folders` and waits until its window shows the background at the
// probe point; the seconds from the start until then. The program is stopped afterwards,
// untimed. None, with the reason in `failure`, when it ended or the limit passed first.
std::optional<double> startToFirstFrame(const Start& start, const ProgramFolders& folders, const XWindows& x,
                                        std::string& failure) {
  std::optional<double> seconds;
  const auto begin = std::chrono::steady_clock::now();
  ProgramRun run({start.program}, folders.environment());
  Window window = 0;
  while (!seconds) {
    if (window == 0) {
      const std::vector<Window> windows = x.named(start.title);
      window = windows.empty() ? 0 : windows.front();
    }
    if (window != 0 && x.pixel(window, kProbe, kProbe) == kBackground) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      break;
    }
    // Reading the output keeps the pipe from filling up while the program logs.
    const std::string& output = run.output();
    const bool ended = run.waitForExit(std::chrono::milliseconds(0)).has_value() || run.pid() <= 0;
    if (ended || std::chrono::steady_clock::now() - begin > kLimit) {
      failure = std::string(start.program) + (ended ? " ended" : " showed no frame in time") +
                "; its output:\n" + output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return seconds;
}

// The seconds of a start in fresh folders, after an untimed first start in them when `later`.
std::optional<double> startInFreshFolders(const Start& start, bool later, const XWindows& x, std::string& failure) {
  const ProgramFolders folders;
  if (later && !startToFirstFrame(start, folders, x, failure)) {
    return std::nullopt;
  }
  return startToFirstFrame(start, folders, x, failure);
}

void startsToFirstFrame(benchmark::State& state, bool later) {
  // One connection for the whole run: an X server resets when its last client leaves, and a
  // connection opened during the reset fails.
  static const XWindows x;
  if (x.display() == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  const Start ours{DORAVIN_BENCH_PROGRAM, "Doravin"};
  const Start baseline{DORAVIN_BENCH_BASELINE, DORAVIN_BENCH_BASELINE_TITLE};
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    std::string failure;
    const std::optional<double> oursTime = startInFreshFolders(ours, later, x, failure);
    const std::optional<double> baselineTime =
        oursTime ? startInFreshFolders(baseline, later, x, failure) : std::nullopt;
    if (!oursTime || !baselineTime) {
      state.SkipWithError(failure.c_str());
      break;
    }
    timer.record(*oursTime, *baselineTime);
  }
}

void StartToFirstFrame(benchmark::State& state) { startsToFirstFrame(state, true); }
void FirstStartToFirstFrame(benchmark::State& state) { startsToFirstFrame(state, false); }

}  // namespace

BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FirstStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
