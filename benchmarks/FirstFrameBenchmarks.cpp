// Start to first frame: from starting the doravin executable until its window shows the views'
// first content (the views' background colour at a point they keep free of children, (8, 8), and
// at least kContentShare of the window in other colours: the start view's texts), read back
// from the X server, against doravin_first_frame_baseline (a bare SDL GPU program that opens a
// window of the program's size and presents one frame cleared to that colour: its whole content),
// timed the same way in the same iteration; the two take turns at starting first, so neither
// always meets a machine the other just warmed. At most 2.5 wanted for StartToFirstFrame (counter
// "ratio"). Each program gets fresh private folders in each iteration (home, XDG data,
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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Ratio.h"
#include "SmokeRun.h"
#include "Target.h"
#include "support/ProgramRun.h"
#include "support/XWindows.h"

namespace {

using qeth::program::testing::ProgramFolders;
using qeth::program::testing::ProgramRun;
using qeth::program::testing::XWindows;

constexpr std::uint32_t kBackground = DORAVIN_BENCH_BACKGROUND;
constexpr int kProbe = 8;
// The least share of the window in colours other than the background that counts as the views'
// content: the start view's product name and status line, its first, cover about 0.4 %.
constexpr double kContentShare = 0.001;
constexpr auto kLimit = std::chrono::seconds(60);
// Between two reads of the window; small against a start of several hundred milliseconds.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

struct Start {
  const char* program;
  const char* title;
  bool content;  // the window shows content beside the background, not the background alone
};

// Whether at least kContentShare of the window shows colours other than the background.
bool showsContent(const XWindows& x, Window window) {
  const std::optional<fyrne::gfx::Image> image = qeth::program::testing::readWindowImage(x.display(), window);
  if (!image || image->size.x <= 0 || image->size.y <= 0) {
    return false;
  }
  std::size_t other = 0;
  for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
    const std::uint32_t rgb = (std::uint32_t{image->pixels[i]} << 16) | (std::uint32_t{image->pixels[i + 1]} << 8) |
                              image->pixels[i + 2];
    other += rgb != kBackground ? 1 : 0;
  }
  return static_cast<double>(other) >= kContentShare * image->size.x * image->size.y;
}

// Starts `start.program` in `folders` and waits until its window shows the background at the
// probe point (and content beside it, where the start has content); the seconds from the start
// until then. The program is stopped afterwards,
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
    if (window != 0 && x.pixel(window, kProbe, kProbe) == kBackground && (!start.content || showsContent(x, window))) {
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

void startsToFirstFrame(benchmark::State& state, bool later, const std::optional<fyrne::bench::Target>& target) {
  // One connection for the whole run: an X server resets when its last client leaves, and a
  // connection opened during the reset fails.
  static const XWindows x;
  if (x.display() == nullptr) {
    state.SkipWithError("no X display");
    return;
  }
  const Start ours{DORAVIN_BENCH_PROGRAM, "Doravin", true};
  const Start baseline{DORAVIN_BENCH_BASELINE, DORAVIN_BENCH_BASELINE_TITLE, false};
  fyrne::bench::RatioTimer timer(state);
  bool oursFirst = true;
  for (auto _ : state) {
    std::string failure;
    std::optional<double> times[2];  // ours, the baseline's
    for (const int side : {oursFirst ? 0 : 1, oursFirst ? 1 : 0}) {
      if (failure.empty()) {
        times[side] = startInFreshFolders(side == 0 ? ours : baseline, later, x, failure);
      }
    }
    if (!times[0] || !times[1]) {
      state.SkipWithError(failure.c_str());
      return;
    }
    timer.record(*times[0], *times[1]);
    oursFirst = !oursFirst;
  }
  if (target) {
    fyrne::bench::checkTarget(state, *target, timer.ratio());
  }
}

void StartToFirstFrame(benchmark::State& state) {
  startsToFirstFrame(state, true, fyrne::bench::atMost("ratio", 2.5));
}
// The very first start has no target of its own: the driver's shader cache, the settings and
// the URL-scheme entry are made there.
void FirstStartToFirstFrame(benchmark::State& state) { startsToFirstFrame(state, false, std::nullopt); }

}  // namespace

BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(fyrne::bench::iterations(5));
BENCHMARK(FirstStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(fyrne::bench::iterations(5));
