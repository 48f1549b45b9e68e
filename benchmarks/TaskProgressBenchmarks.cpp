// What the program's frames cost, signed in to the loopback stand-ins as the end-to-end tests
// sign in (their catalog), under Xvfb with lavapipe; CPU times are the process's (every thread:
// the program's, lavapipe's rasterisers'). Each benchmark states its targets and fails when it
// misses one, with both figures ("<figure> <value> misses its target: at most <bound>"), and
// when a figure is impossible or a wait behind it timed out, with the reason (Target.h).
// - DownloadProgressCpu/<width>/<height>: one product's 10 MB archive served by nginx's throttled
//   location (2 MiB a second), its row and bar in the task side bar, in a window of that size.
//   Measured while the row says "Downloading", the side bar open: the process's CPU as a share of
//   one core ("cpu_percent_download", at most 15 %), the frames drawn a second ("frames_per_s", at
//   most the display's rate "display_hz": the display's own where it says, else 60, as under
//   Xvfb), the CPU per frame drawn, the download's own work and the resting window's included
//   ("cpu_ms_per_frame"), and the mean share of the window's pixels a frame drew again
//   ("drawn_share"). Then, with the finished row at rest, what a progress frame costs without the
//   download beside it (the row's sizes, rate and bar set as a progress update sets them, one
//   frame each: "cpu_ms_progress_frame") against a whole frame of the same window
//   ("cpu_ms_whole_frame"): at most a tenth ("frame_cost_ratio"). A frame's CPU is the process's
//   from the change that asks for it to the end of the pass that drew it, a sum of CPU times with
//   nothing taken off. At rest before the download: "cpu_percent_rest". The benchmark's time is
//   the CPU time a second of the download costs.
// - FullFrameCpu: the CPU of a whole frame of the signed-in window at 1080 x 480 and at
//   1920 x 1080 in one run ("cpu_ms_1080x480", "cpu_ms_1920x1080"; each frame forced whole at
//   rest, its CPU taken as above); their "ratio" at most 4.5 (the pixels' ratio is 4.0).
// Run under Xvfb with lavapipe, while no other first instance of the program runs:
//   export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/doravin_task_progress_benchmarks
#include <benchmark/benchmark.h>

#include <SDL3/SDL_video.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "DisplayRate.h"
#include "ProcessCpuTime.h"
#include "RunBenchmarks.h"
#include "Target.h"
#include "WindowSizes.h"
#include "app/gui/DoravinEvents.h"
#include "fyrne/Any.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropNames.h"
#include "support/TasksEndToEndTest.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using qeth::program::testing::ProgramDriver;
using qeth::program::testing::TasksEndToEndTest;

// The longest stretch measured while the row says "Downloading" (the transfer takes about five).
constexpr auto kMeasured = 3s;
// Frames measured at rest, whole or of a progress update.
constexpr int kWholeFrames = 12;
// The longest wait for the frame a change asks for.
constexpr auto kFrameLimit = 10s;

constexpr double kMaxDownloadShare = 0.15;
constexpr double kMaxFrameCostRatio = 0.1;
constexpr double kMaxFullFrameRatio = 4.5;

struct Stretch {
  double seconds = 0;
  double cpu = 0;
  std::uint64_t frames = 0;
  double drawnShare = 0;  // summed over the frames
};

// Runs the program's loop for `duration` (or until `stop` holds); its wall time, CPU time, frames
// and the share of the window each frame drew.
template <typename Stop>
Stretch measure(ProgramDriver& driver, std::chrono::milliseconds duration, const Stop& stop) {
  Stretch stretch;
  const std::uint64_t frames = driver.framesDrawn();
  const double cpu = fyrne::bench::processCpuSeconds();
  const auto start = Clock::now();
  std::uint64_t seen = frames;
  while (Clock::now() - start < duration && !stop() && driver.frame()) {
    if (driver.framesDrawn() != seen) {
      seen = driver.framesDrawn();
      int width = 0;
      int height = 0;
      SDL_GetWindowSizeInPixels(driver.sdlWindow(), &width, &height);
      if (const auto counters = driver.lastFrameCounters(); counters && width > 0 && height > 0) {
        stretch.drawnShare += static_cast<double>(counters->drawnPixels) / (static_cast<double>(width) * height);
      }
    }
  }
  stretch.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stretch.cpu = fyrne::bench::processCpuSeconds() - cpu;
  stretch.frames = driver.framesDrawn() - frames;
  return stretch;
}

// The end-to-end fixture as a benchmark's session: made, used and torn down by hand.
class FrameSession : public TasksEndToEndTest {
public:
  void TestBody() override {}
  using TasksEndToEndTest::TearDown;
  using TasksEndToEndTest::waitForLabel;

  // Signs in with the slow archive for `variantId`; false (with the reason) when it did not.
  bool signIn(long long variantId, std::string& failure) {
    SetUp();
    signInWithSlowDownloads({variantId});
    if (HasFatalFailure()) {
      failure = "no signed-in program; last log lines:\n" + driver().lastLogLines();
      return false;
    }
    return true;
  }
  // Lets the window rest (a second of passes without a frame); false after 30 s.
  bool settle() {
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
      if (driver().framesOver(1s) == 0) {
        return true;
      }
    }
    return false;
  }
  // A window of that size, at rest; false (with the reason) when it did not take it or rest.
  bool resize(int width, int height, std::string& failure) {
    if (!driver().resizeWindow(width, height)) {
      failure = "the window did not take the size " + std::to_string(width) + " x " + std::to_string(height);
      return false;
    }
    if (!settle()) {
      failure = "the window kept drawing after the resize";
      return false;
    }
    return true;
  }
  // The CPU seconds a frame of the resting window costs over kWholeFrames frames, each after
  // `change` (which asks for it): the process's CPU from each change to the end of the pass that
  // drew its frame, per frame drawn. None (with the reason) when a frame did not come.
  template <typename Change>
  std::optional<double> frameCpu(const char* what, const Change& change, std::string& failure) {
    double cpu = 0;
    std::uint64_t frames = 0;
    for (int i = 0; i < kWholeFrames; ++i) {
      const std::uint64_t drawn = driver().framesDrawn();
      const double start = fyrne::bench::processCpuSeconds();
      change(i);
      if (!driver().waitUntil(what, [&] { return driver().framesDrawn() > drawn; }, kFrameLimit)) {
        failure = std::string(what) + ": frame " + std::to_string(i + 1) + " of " + std::to_string(kWholeFrames) +
                  " did not come within " + std::to_string(kFrameLimit.count()) + " s";
        return std::nullopt;
      }
      cpu += fyrne::bench::processCpuSeconds() - start;
      frames += driver().framesDrawn() - drawn;
    }
    return cpu / static_cast<double>(frames);
  }
  std::optional<double> wholeFrameCpu(std::string& failure) {
    return frameCpu("the whole frame", [&](int) { driver().damageWholeWindow(); }, failure);
  }
  // A progress update of the row: its sizes, rate and bar one step further.
  std::optional<double> progressFrameCpu(long long variantId, std::string& failure) {
    const fyrne::gui::Element sizes = rowPart(variantId, "taskSizes");
    const fyrne::gui::Element rate = rowPart(variantId, "taskRate");
    const fyrne::gui::Element bar = rowPart(variantId, "taskBar");
    using fyrne::gui::detail::kProp;
    return frameCpu(
        "the frame of a progress update",
        [&](int step) {
          const std::string mb = std::to_string(5 + step / 10) + "." + std::to_string(step % 10);
          fyrne::gui::Element(sizes).setProp(kProp<"text">, fyrne::Any(mb + " of 10.0 MB"));
          fyrne::gui::Element(rate).setProp(kProp<"text">, fyrne::Any(std::to_string(1 + step % 3) + ".0 MB/s"));
          fyrne::gui::Element(bar).setProp(kProp<"width">,
                                           fyrne::Any(fyrne::gui::Length{50.0f + static_cast<float>(step),
                                                                         fyrne::gui::Length::Unit::kPercentage}));
        },
        failure);
  }
  void startDownload(long long variantId) { request(variantId, qeth::app::gui::DoravinEvents::DownloadProductEvent{}); }
  bool downloading(long long variantId) { return rowText(variantId, "taskLabel") == "Downloading"; }
  // At its full width (the style's "taskSidebarExpandedWidth").
  bool sideBarOpen() { return sideBarWidth() == 240.0f; }
};

// What DownloadProgressCpu measures in one session.
struct DownloadFigures {
  double hz = 0;
  Stretch rest;
  Stretch download;
  double wholeFrame = 0;     // CPU seconds
  double progressFrame = 0;  // CPU seconds
};

std::optional<DownloadFigures> measureDownload(int width, int height, std::string& failure) {
  constexpr long long id = 503;
  FrameSession session;
  const auto fail = [&](std::string reason) {
    session.TearDown();
    failure = std::move(reason);
    return std::nullopt;
  };
  if (!session.signIn(id, failure) || !session.resize(width, height, failure)) {
    return fail(failure);
  }
  ProgramDriver& driver = session.driver();
  DownloadFigures figures;
  figures.hz = fyrne::bench::displayHz(driver.sdlWindow());
  figures.rest = measure(driver, 3s, [] { return false; });
  session.startDownload(id);
  // Measured once the side bar has slid open (its slide moves the whole view).
  if (!driver.waitUntil("the download running with the side bar open",
                        [&] { return session.downloading(id) && session.sideBarOpen(); }, 30s)) {
    return fail("the download did not start with the side bar open within 30 s");
  }
  figures.download = measure(driver, kMeasured, [&] { return !session.downloading(id); });
  if (figures.download.seconds < 1.0 || figures.download.frames == 0) {
    return fail("the download ended before a second of it was measured");
  }
  if (!session.waitForLabel(id, "Complete", 60s) || !session.settle()) {
    return fail("the download did not complete and rest");
  }
  const std::optional<double> wholeFrame = session.wholeFrameCpu(failure);
  const std::optional<double> progressFrame = wholeFrame ? session.progressFrameCpu(id, failure) : std::nullopt;
  if (!progressFrame) {
    return fail(failure);
  }
  session.TearDown();
  figures.wholeFrame = *wholeFrame;
  figures.progressFrame = *progressFrame;
  return figures;
}

void DownloadProgressCpu(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  std::optional<DownloadFigures> measured;
  std::string failure;
  for (auto _ : state) {
    measured = measureDownload(width, height, failure);
    state.SetIterationTime(measured ? measured->download.cpu / measured->download.seconds : 0);
  }
  // A failure is the run's, reported once its loop has ended (Target.h).
  if (!measured) {
    fyrne::bench::failRun(state, failure);
    return;
  }
  const DownloadFigures& figures = *measured;
  const Stretch& download = figures.download;
  const double frames = static_cast<double>(download.frames);
  state.counters["display_hz"] = figures.hz;
  fyrne::bench::checkFigure(state, "cpu_percent_rest", figures.rest.cpu / figures.rest.seconds * 100);
  fyrne::bench::checkFigure(state, "cpu_ms_per_frame", download.cpu / frames * 1e3);
  fyrne::bench::checkFigure(state, "cpu_ms_progress_frame", figures.progressFrame * 1e3);
  fyrne::bench::checkFigure(state, "cpu_ms_whole_frame", figures.wholeFrame * 1e3);
  fyrne::bench::checkFigure(state, "drawn_share", download.drawnShare / frames);
  fyrne::bench::checkTarget(state, fyrne::bench::atMost("cpu_percent_download", kMaxDownloadShare * 100),
                            download.cpu / download.seconds * 100);
  fyrne::bench::checkTarget(state, fyrne::bench::atMost("frames_per_s", figures.hz * 1.05), frames / download.seconds);
  fyrne::bench::checkTarget(state, fyrne::bench::atMost("frame_cost_ratio", kMaxFrameCostRatio),
                            figures.progressFrame / figures.wholeFrame);
}

// A whole frame's CPU seconds at 1080 x 480 and at 1920 x 1080, in one session.
std::optional<std::pair<double, double>> measureFullFrames(std::string& failure) {
  constexpr long long id = 503;
  FrameSession session;
  std::optional<std::pair<double, double>> frames;
  if (session.signIn(id, failure) && session.resize(1080, 480, failure)) {
    if (const std::optional<double> small = session.wholeFrameCpu(failure); small && session.resize(1920, 1080, failure)) {
      if (const std::optional<double> large = session.wholeFrameCpu(failure)) {
        frames = std::pair(*small, *large);
      }
    }
  }
  session.TearDown();
  return frames;
}

void FullFrameCpu(benchmark::State& state) {
  std::optional<std::pair<double, double>> measured;
  std::string failure;
  for (auto _ : state) {
    measured = measureFullFrames(failure);
    state.SetIterationTime(measured ? measured->second : 0);
  }
  if (!measured) {
    fyrne::bench::failRun(state, failure);
    return;
  }
  const auto [small, large] = *measured;
  fyrne::bench::checkFigure(state, "cpu_ms_1080x480", small * 1e3);
  fyrne::bench::checkFigure(state, "cpu_ms_1920x1080", large * 1e3);
  fyrne::bench::checkTarget(state, fyrne::bench::atMost("ratio", kMaxFullFrameRatio), large / small);
}

}  // namespace

BENCHMARK(DownloadProgressCpu)->Apply([](auto* b) { fyrne::bench::atWindowSizes(b); });
BENCHMARK(FullFrameCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return fyrne::bench::runBenchmarks(argc, argv); }
