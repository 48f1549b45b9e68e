// The program's cost while a download runs with its progress shown, against the same window at
// rest: signed in to the loopback stand-ins as the end-to-end tests sign in (their catalog), one
// product's 10 MB archive served by nginx's throttled location (2 MiB a second), its row and bar
// in the task side bar. Measured while the row says "Downloading": the process's CPU time (every
// thread: the program's, lavapipe's) as a share of one core ("cpu_percent_download"), the frames
// drawn a second ("frames_per_s") and what each frame cost ("cpu_ms_per_frame": the CPU time above
// the window's resting cost, per frame). At rest before the download: "cpu_percent_rest".
// The bound is the display's pace: never more frames than the display shows ("display_hz", the
// rate the window paces its frames to; 60 where the display does not say, as under Xvfb), and
// nothing between them that costs more than the frames; the benchmark fails above the first.
// The benchmark's time is the CPU time a second of the download costs.
// Run under Xvfb with lavapipe, while no other first instance of the program runs:
//   export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/doravin_task_progress_benchmarks
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "ProcessCpuTime.h"
#include "app/gui/DoravinEvents.h"
#include "support/TasksEndToEndTest.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using qeth::program::testing::ProgramDriver;
using qeth::program::testing::TasksEndToEndTest;

// Frames a second where the display does not say (the window's own default).
constexpr double kDisplayHz = 60.0;
// The longest stretch measured while the row says "Downloading" (the transfer takes about five).
constexpr auto kMeasured = 3s;

struct Stretch {
  double seconds = 0;
  double cpu = 0;
  std::uint64_t frames = 0;
};

// Runs the program's loop for `duration` (or until `stop` holds); its wall time, CPU time and frames.
template <typename Stop>
Stretch measure(ProgramDriver& driver, std::chrono::milliseconds duration, const Stop& stop) {
  const std::uint64_t frames = driver.framesDrawn();
  const double cpu = fyrne::bench::processCpuSeconds();
  const auto start = Clock::now();
  while (Clock::now() - start < duration && !stop() && driver.frame()) {
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(), fyrne::bench::processCpuSeconds() - cpu,
          driver.framesDrawn() - frames};
}

// The end-to-end fixture as a benchmark's session: made, used and torn down by hand.
class DownloadSession : public TasksEndToEndTest {
public:
  void TestBody() override {}
  using TasksEndToEndTest::TearDown;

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
  void startDownload(long long variantId) { request(variantId, qeth::app::gui::DoravinEvents::DownloadProductEvent{}); }
  bool downloading(long long variantId) { return rowText(variantId, "taskLabel") == "Downloading"; }
};

void DownloadProgressCpu(benchmark::State& state) {
  constexpr long long id = 503;
  for (auto _ : state) {
    DownloadSession session;
    std::string failure;
    if (!session.signIn(id, failure)) {
      session.TearDown();
      state.SkipWithError(failure.c_str());
      return;
    }
    ProgramDriver& driver = session.driver();
    if (!session.settle()) {
      session.TearDown();
      state.SkipWithError("the window kept drawing before the download");
      return;
    }
    const Stretch rest = measure(driver, 3s, [] { return false; });
    session.startDownload(id);
    if (!driver.waitUntil("the download running", [&] { return session.downloading(id); }, 30s)) {
      session.TearDown();
      state.SkipWithError("the download did not start");
      return;
    }
    const Stretch download = measure(driver, kMeasured, [&] { return !session.downloading(id); });
    session.TearDown();
    if (download.seconds < 1.0 || download.frames == 0) {
      state.SkipWithError("the download ended before a second of it was measured");
      return;
    }
    const double restShare = rest.cpu / rest.seconds;
    const double share = download.cpu / download.seconds;
    const double framesPerSecond = static_cast<double>(download.frames) / download.seconds;
    state.SetIterationTime(share);
    state.counters["cpu_percent_rest"] = restShare * 100;
    state.counters["cpu_percent_download"] = share * 100;
    state.counters["frames_per_s"] = framesPerSecond;
    state.counters["display_hz"] = kDisplayHz;
    state.counters["cpu_ms_per_frame"] =
        (download.cpu - restShare * download.seconds) * 1e3 / static_cast<double>(download.frames);
    if (framesPerSecond > kDisplayHz * 1.05) {
      state.SkipWithError("more frames than the display shows");
      return;
    }
  }
}

}  // namespace

BENCHMARK(DownloadProgressCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
