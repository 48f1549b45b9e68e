// The product list of the running program over a generated catalog that the fake cloud serves
// page by page, signed in and driven in this process as the program's end-to-end tests drive it
// (support/LargeCatalogSession.h of the program's tests):
// - GridScrollFrameTime: the wheel scrolls the grid by one row per frame over 300 frames, with
//   5,000 products and with 50 in the same run; each frame (from the wheel's turn: SDL's events
//   into the program, the iterate callbacks up to the one that draws, rendering and presenting
//   included) is timed. The window draws at most at its display's rate, so each turn comes when a
//   frame is due: a pass that the rate holds back draws nothing and is no frame. The benchmark's
//   time is the mean frame with 5,000 products; the counters give the mean and the 95th
//   percentile of both runs and their ratios (5,000 / 50), the mean's ratio at most 1.5 wanted.
//   A grid at its end draws nothing for the turn and turns the wheel the other way, so every
//   frame of either run scrolls by a row.
// - FilterTypingLatency: with 5,000 products, the echo of a character typed in the search field
//   (the time from the key to the first frame drawn that shows it in the field), against the echo
//   of a key that filters nothing in the same window (Left, the caret moving back over the
//   character: the first frame drawn once the field's selection says so), in each iteration: a
//   filter that holds up the loop delays the one and cannot delay the other. (The same key's
//   echo with no products can be: a filter's fixed cost on the loop delays it as well.) Each
//   frame's time is the GUI clock when the window recorded it, so the loop's sleep after it does
//   not count. The benchmark's time is the typed character's echo; "baseline_s" the caret's,
//   "ratio" the one over the other (at most 3 wanted). Beside it: the first frame that shows the
//   filtered cards (the grid publishes their count in its layout, before the frame),
//   "filtered_s" and "filtered_ratio" against the same baseline (a display interval after the
//   echo at the earliest); "echo_frames" and "filtered_frames" the passes of the loop each took,
//   "frames_after_echo" the frames drawn after the echo's up to the filtered cards' (1: the next
//   frame), all on average. The same by the passes (to the end of the first pass after which the
//   DOM holds each, the loop's sleep at the pass's end included): "pass_echo_s",
//   "pass_filtered_s" and "pass_ratio".
// - IdleCpu/rest: signed in with 5,000 products and with 50, the window at rest once the cards'
//   pictures were fetched (the loop sleeping, no frame drawn for a second), the process's CPU time
//   (every thread: the program's, lavapipe's) over 20 s of the loop as SDL runs it, as a share
//   of one core ("cpu_percent_*", each at most 2 %), with the frames drawn and the passes a second
//   meanwhile. The benchmark's time is the CPU time of the 5,000-product run.
//   IdleCpu/caret/width:<w>/height:<h> and IdleCpu/hover/...: the same with 50 products in a
//   window of that size, with the caret blinking in the focused search field, or with the pointer
//   resting on the first card (its hover drawn): "cpu_percent" at most 5 %.
// - GridPeakMemory: the peak resident memory of a process that signs in over 5,000 products and
//   scrolls the grid as GridScrollFrameTime does, against the same over 50 products. Each runs in
//   a process of its own (this program started again with --grid-memory-child=<count>), which
//   prints its peak; the counters give both peaks in MiB, "ratio" the one over the other (at most
//   1.5 wanted). A peak that cannot be read fails the benchmark.
// Run under Xvfb with lavapipe, while no other first instance of the program runs (see
// FirstFrameBenchmarks.cpp for a /dev/shm of its own):
//   export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/benchmarks/doravin_product_grid_benchmarks
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "DisplayRate.h"
#include "ProcessCpuTime.h"
#include "Ratio.h"
#include "RunBenchmarks.h"
#include "SmokeRun.h"
#include "Target.h"
#include "WindowSizes.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/GuiClock.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "support/LargeCatalogSession.h"

namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;
using fyrne::gui::detail::propOrDefault;
using qeth::program::testing::LargeCatalogSession;
using Clock = std::chrono::steady_clock;

constexpr int kScrollFrames = 300;
// A smoke run (SmokeRun.h, which the memory children inherit) scrolls fewer.
constexpr int kSmokeScrollFrames = 30;
constexpr auto kLimit = std::chrono::seconds(30);
// A turn of the wheel that has drawn nothing for this long moved nothing.
constexpr auto kNothingToDraw = std::chrono::milliseconds(250);

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Saves a screenshot of the session's window where a later session does not empty it.
void keepScreenshot(LargeCatalogSession& session, const std::string& name) {
  const std::filesystem::path shot = session.driver().screenshot(name);
  const std::filesystem::path folder = std::filesystem::path(QETH_TEST_ARTIFACTS) / "ProductGridBenchmarks";
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  if (!shot.empty()) {
    std::filesystem::copy_file(shot, folder / (name + ".png"), std::filesystem::copy_options::overwrite_existing,
                               ignored);
  }
}

// A signed-in program over `productCount` products; none, with the reason in `failure`.
std::unique_ptr<LargeCatalogSession> signedIn(int productCount, std::string& failure) {
  auto session = std::make_unique<LargeCatalogSession>();
  if (!session->signIn(productCount)) {
    failure = "no grid of " + std::to_string(productCount) + " products; last log lines:\n" +
              session->driver().lastLogLines();
    session->TearDown();
    return nullptr;
  }
  return session;
}

// Runs frames until the grid's scroll offset stays the same for three frames; the offset.
float offsetAtRest(LargeCatalogSession& session) {
  float last = -1;
  int still = 0;
  (void)session.driver().waitUntil("the grid's scroll offset at rest", [&] {
    const float offset = session.grid().getScrollOffset().y;
    still = offset == last ? still + 1 : 0;
    last = offset;
    return still >= 3;
  });
  return last;
}

struct FrameTimes {
  double mean = 0;
  double p95 = 0;
};

// The frame times of kScrollFrames frames (kSmokeScrollFrames in a smoke run) that each get a
// wheel turn of one row of the grid.
std::optional<FrameTimes> scrollFrames(LargeCatalogSession& session, std::string& failure) {
  const Element grid = session.grid();
  const auto size = propOrDefault(grid, kProp<"qeth.cardGrid.itemSize">).tryConvert<fyrne::gfx::Vector2<int>>();
  const auto gap = propOrDefault(grid, kProp<"gap">).tryConvert<fyrne::gui::Length>();
  const float pitch = static_cast<float>(size ? size->y : 0) + (gap ? gap->value : 0.0f);
  // The wheel's step in points: one notch down, measured, and back.
  session.driver().scroll(grid, -1.0f);
  const float notch = offsetAtRest(session);
  session.driver().scroll(grid, 1.0f);
  if (notch <= 0 || pitch <= 0 || offsetAtRest(session) != 0.0f) {
    failure = "the wheel does not scroll the grid (one notch: " + std::to_string(notch) + " points)";
    return std::nullopt;
  }
  const float notchesPerRow = pitch / notch;
  std::vector<double> times;
  float direction = -1.0f;
  float before = 0;
  int stillTurns = 0;
  const double interval = 1.0 / fyrne::bench::displayHz(session.driver().sdlWindow());
  const auto frames = static_cast<std::size_t>(fyrne::bench::smokeRun() ? kSmokeScrollFrames : kScrollFrames);
  while (times.size() < frames) {
    // The window draws at most at its display's rate: the turn comes when a frame is due, so that
    // the pass that takes it draws it (a sooner one would wait in the loop, which is no work).
    while (fyrne::gui::guiClockNow() < session.driver().lastFrameTime() + interval) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    session.driver().scroll(session.grid(), direction * notchesPerRow);
    const std::uint64_t drawnBefore = session.driver().framesDrawn();
    const auto start = Clock::now();
    // The frame that shows the turn: the passes up to the first one that draws. A grid at its
    // end does not move, draws nothing and turns the wheel the other way.
    while (session.driver().framesDrawn() == drawnBefore && Clock::now() - start < kNothingToDraw) {
      if (!session.driver().frame()) {
        failure = "the program ended while scrolling";
        return std::nullopt;
      }
    }
    if (session.driver().framesDrawn() == drawnBefore) {
      if (++stillTurns > 1) {
        failure = "no frame drawn after a turn of the wheel either way";
        return std::nullopt;
      }
      direction = -direction;
      continue;
    }
    stillTurns = 0;
    const bool first = times.empty();
    times.push_back(secondsSince(start));
    const float offset = session.grid().getScrollOffset().y;
    if (!first && offset == before) {
      direction = -direction;
    }
    before = offset;
  }
  FrameTimes result;
  result.mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
  std::sort(times.begin(), times.end());
  result.p95 = times[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(times.size()))) - 1];
  return result;
}

// Signs in with 5,000 products, then with 50, and measures each session with `measure` (which
// returns none with the reason in `failure`), keeping a screenshot "<shot>-<count>" of each; false
// with the reason in `failure` when either run failed.
template <typename T, typename Measure>
bool measureLargeAndSmall(const std::string& shot, const Measure& measure, T& large, T& small, std::string& failure) {
  std::optional<T> measured[2];
  const int counts[2] = {5000, 50};
  for (int run = 0; run < 2 && failure.empty(); ++run) {
    if (const std::unique_ptr<LargeCatalogSession> session = signedIn(counts[run], failure)) {
      measured[run] = measure(*session, failure);
      keepScreenshot(*session, shot + "-" + std::to_string(counts[run]));
      session->TearDown();
    }
  }
  if (!measured[0] || !measured[1]) {
    return false;
  }
  large = *measured[0];
  small = *measured[1];
  return true;
}

void GridScrollFrameTime(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 1.5);
  fyrne::bench::RatioTimer timer(state);
  FrameTimes large;
  FrameTimes small;
  for (auto _ : state) {
    std::string failure;
    if (!measureLargeAndSmall("scrolled", scrollFrames, large, small, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    timer.record(large.mean, small.mean);
  }
  state.counters["mean_5000_ms"] = large.mean * 1e3;
  state.counters["p95_5000_ms"] = large.p95 * 1e3;
  state.counters["mean_50_ms"] = small.mean * 1e3;
  state.counters["p95_50_ms"] = small.p95 * 1e3;
  state.counters["p95_ratio"] = large.p95 / small.p95;
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}

constexpr const char* kTyped = qeth::program::testing::LargeCatalogScenario::kRareLetter;

// The search field shows the typed letter.
bool echoed(LargeCatalogSession& session) {
  return session.driver().byText(kTyped, session.driver().byId("searchField")).isValid();
}

// What one typed key took, in GUI-clock seconds from the key: to the end of the first frame
// drawn that shows it in the field (the echo), and of the first frame drawn after that shows the
// filtered cards; with the passes of the loop each took and the frames drawn between them, and
// the same by the passes (to the end of the first pass after which the DOM holds each).
struct Keystroke {
  double echo = 0;
  double shown = 0;
  int echoPasses = 0;
  int shownPasses = 0;
  std::uint64_t framesAfterEcho = 0;
  double passEcho = 0;
  double passShown = 0;
};

// Types the rare letter into the focused search field and waits until a frame shows it and one
// shows the `filtered` cards; none, with the reason in `failure`, when either did not come in
// time.
std::optional<Keystroke> typeRareLetter(LargeCatalogSession& session, int filtered, std::string& failure) {
  qeth::program::testing::ProgramDriver& driver = session.driver();
  Keystroke keystroke;
  const auto start = Clock::now();
  const double startClock = fyrne::gui::guiClockNow();
  int passes = 0;
  driver.typeText(kTyped);
  // What the DOM holds after a pass; a frame drawn in that pass shows it (the window updates
  // its DOM before it draws), else the next frame drawn does.
  bool echoHeld = false;
  bool filteredHeld = false;
  std::optional<double> echo;
  std::optional<double> shown;
  std::uint64_t echoFrame = 0;
  while (!echo || !shown) {
    const std::uint64_t drawnBefore = driver.framesDrawn();
    if (!driver.frame() || Clock::now() - start > kLimit) {
      failure = "no filtered frame in time; echo " + std::string(echo ? "seen" : "not seen") + ", " +
                std::to_string(session.gridItemCount().value_or(-1)) + " cards";
      return std::nullopt;
    }
    ++passes;
    const std::uint64_t drawn = driver.framesDrawn();
    if (!echoHeld && echoed(session)) {
      echoHeld = true;
      keystroke.passEcho = secondsSince(start);
    }
    if (!filteredHeld && session.gridItemCount() == filtered) {
      filteredHeld = true;
      keystroke.passShown = secondsSince(start);
    }
    if (drawn == drawnBefore) {
      continue;
    }
    const double frameTime = driver.lastFrameTime() - startClock;
    if (!echo && echoHeld) {
      echo = frameTime;
      echoFrame = drawn;
      keystroke.echoPasses = passes;
    }
    if (!shown && filteredHeld && echo) {
      shown = frameTime;
      keystroke.shownPasses = passes;
      keystroke.framesAfterEcho = drawn - echoFrame;
    }
  }
  keystroke.echo = *echo;
  keystroke.shown = *shown;
  return keystroke;
}

// The caret's position in the focused field: its selection's end.
std::optional<std::int32_t> caretOffset(qeth::program::testing::ProgramDriver& driver) {
  const fyrne::gui::Element field = driver.focused();
  const auto* end = field.isValid() ? field.getProp(kProp<"selectionEnd">).tryGet<std::int32_t>() : nullptr;
  return end != nullptr ? std::optional<std::int32_t>(*end) : std::nullopt;
}

// Presses Left in the focused field, its caret after the typed letter, and waits until a frame
// shows the caret moved back; the GUI-clock seconds from the key to that frame. Then deletes the
// letter (untimed) and waits for every card to come back. None, with the reason in `failure`,
// when either did not come in time.
std::optional<double> caretEchoThenClear(LargeCatalogSession& session, std::string& failure) {
  qeth::program::testing::ProgramDriver& driver = session.driver();
  const auto start = Clock::now();
  const double startClock = fyrne::gui::guiClockNow();
  driver.pressKey(SDLK_LEFT);
  bool moved = false;
  std::optional<double> echo;
  while (!echo) {
    const std::uint64_t drawnBefore = driver.framesDrawn();
    if (!driver.frame() || Clock::now() - start > kLimit) {
      failure = "no frame showed the caret moved";
      return std::nullopt;
    }
    moved = moved || caretOffset(driver) == 0;
    if (moved && driver.framesDrawn() != drawnBefore) {
      echo = driver.lastFrameTime() - startClock;
    }
  }
  const int all = session.scenario().productCount;
  driver.pressKey(SDLK_DELETE);
  if (!driver.waitUntil("every card back", [&] { return !echoed(session) && session.gridItemCount() == all; })) {
    failure = "the cleared search did not bring every card back";
    return std::nullopt;
  }
  return echo;
}

// A signed-in program over `productCount` products with its search field focused; none, with
// the reason in `failure`.
std::unique_ptr<LargeCatalogSession> searchFocused(int productCount, std::string& failure) {
  std::unique_ptr<LargeCatalogSession> session = signedIn(productCount, failure);
  if (!session) {
    return nullptr;
  }
  qeth::program::testing::ProgramDriver& driver = session->driver();
  driver.click(driver.byId("searchField"));
  if (!driver.waitUntil("the search field focused", [&] { return driver.focused().isValid(); })) {
    failure = "the search field takes no focus";
    session->TearDown();
    return nullptr;
  }
  return session;
}

void FilterTypingLatency(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 3.0);
  std::string failure;
  const std::unique_ptr<LargeCatalogSession> session = searchFocused(5000, failure);
  if (!session) {
    state.SkipWithError(failure.c_str());
    return;
  }
  const int filtered = session->scenario().rareLetterCount();
  fyrne::bench::RatioTimer timer(state);
  Keystroke total;
  double baselineTotal = 0;
  for (auto _ : state) {
    const std::optional<Keystroke> keystroke = typeRareLetter(*session, filtered, failure);
    const std::optional<double> caret = keystroke ? caretEchoThenClear(*session, failure) : std::nullopt;
    if (!caret) {
      state.SkipWithError(failure.c_str());
      return;
    }
    timer.record(keystroke->echo, *caret);
    baselineTotal += *caret;
    total.shown += keystroke->shown;
    total.echoPasses += keystroke->echoPasses;
    total.shownPasses += keystroke->shownPasses;
    total.framesAfterEcho += keystroke->framesAfterEcho;
    total.passEcho += keystroke->passEcho;
    total.passShown += keystroke->passShown;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["filtered_s"] = total.shown / iterations;
  state.counters["filtered_ratio"] = total.shown / baselineTotal;
  state.counters["echo_frames"] = total.echoPasses / iterations;
  state.counters["filtered_frames"] = total.shownPasses / iterations;
  state.counters["frames_after_echo"] = static_cast<double>(total.framesAfterEcho) / iterations;
  state.counters["pass_echo_s"] = total.passEcho / iterations;
  state.counters["pass_filtered_s"] = total.passShown / iterations;
  state.counters["pass_ratio"] = total.passShown / total.passEcho;
  keepScreenshot(*session, "filter-restored");
  session->driver().typeText(kTyped);
  if (session->driver().waitUntil("the filtered cards", [&] { return session->gridItemCount() == filtered; })) {
    keepScreenshot(*session, "filtered");
  }
  session->TearDown();
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}

// The resting loop's cost: the process's CPU time (the program and its driver, every thread).
struct Idleness {
  double cpuShare = 0;  // CPU seconds per second
  double frames = 0;    // frames drawn
  double passes = 0;    // passes of the loop per second
};

// What rests in the window while IdleCpu measures it.
enum class Idle { kNothing, kCaret, kPointerOnCard };

// Lets the signed-in program rest: its work done (the cards' pictures fetched or failed, which
// the action queues ask a pass for every 16 ms), so that a second passes with no frame and at most
// kRestingPasses passes of the loop.
// The window of loop each idle figure is measured over; a smoke run only shows that it runs.
std::chrono::seconds idleTime() { return std::chrono::seconds(fyrne::bench::smokeRun() ? 2 : 20); }
constexpr int kRestingPasses = 8;
// At most this share of a core: resting, and with a blinking caret or the pointer resting on a card.
constexpr double kMaxRestingShare = 0.02;
constexpr double kMaxBlinkingOrHoveredShare = 0.05;

bool settle(LargeCatalogSession& session, std::string& failure) {
  qeth::program::testing::ProgramDriver& driver = session.driver();
  const auto settleEnd = Clock::now() + std::chrono::seconds(300);
  for (;;) {
    const std::uint64_t drawn = driver.framesDrawn();
    const auto second = Clock::now() + std::chrono::seconds(1);
    int passes = 0;
    while (Clock::now() < second && driver.frame()) {
      ++passes;
    }
    if (driver.framesDrawn() == drawn && passes <= kRestingPasses) {
      return true;
    }
    if (Clock::now() > settleEnd) {
      failure = "the program kept working: " + std::to_string(passes) + " passes a second";
      return false;
    }
  }
}

// Runs the program's loop for `duration` as SDL's loop does: the process's CPU time over it, with
// frames and passes.
std::optional<Idleness> loopFor(LargeCatalogSession& session, std::chrono::seconds duration, std::string& failure) {
  qeth::program::testing::ProgramDriver& driver = session.driver();
  const std::uint64_t frames = driver.framesDrawn();
  const double cpu = fyrne::bench::processCpuSeconds();
  const auto start = Clock::now();
  int passes = 0;
  while (Clock::now() - start < duration) {
    if (!driver.frame()) {
      failure = "the program ended while idle";
      return std::nullopt;
    }
    ++passes;
  }
  const double seconds = secondsSince(start);
  return Idleness{(fyrne::bench::processCpuSeconds() - cpu) / seconds, static_cast<double>(driver.framesDrawn() - frames),
                  passes / seconds};
}

std::optional<Idleness> restingLoop(LargeCatalogSession& session, std::string& failure) {
  if (!settle(session, failure)) {
    return std::nullopt;
  }
  return loopFor(session, idleTime(), failure);
}

// The caret blinking in the focused search field, or the pointer resting on the first card (its
// hover drawn and at rest), in a window of the size, then idleTime() of the loop.
std::optional<Idleness> busyRestingLoop(LargeCatalogSession& session, Idle what, int width, int height,
                                        std::string& failure) {
  qeth::program::testing::ProgramDriver& driver = session.driver();
  if (!driver.resizeWindow(width, height)) {
    failure = "the window did not take the size " + std::to_string(width) + " x " + std::to_string(height);
    return std::nullopt;
  }
  if (!settle(session, failure)) {
    return std::nullopt;
  }
  if (what == Idle::kCaret) {
    driver.click(driver.byId("searchField"));
    if (!driver.waitUntil("the search field focused", [&] { return driver.focused().isValid(); })) {
      failure = "the search field takes no focus";
      return std::nullopt;
    }
    driver.frames(30);
  } else {
    const Element card = session.grid().children().front();
    const fyrne::gfx::Rect<float> box = qeth::program::testing::ProgramDriver::rect(card);
    driver.moveMouse(box.xy.x + box.wh.x / 2, box.xy.y + box.wh.y / 2);
    if (!driver.waitUntil("the card hovered", [&] { return card.hovered(); }) || !settle(session, failure)) {
      failure = failure.empty() ? "the card takes no hover" : failure;
      return std::nullopt;
    }
  }
  return loopFor(session, idleTime(), failure);
}

void IdleCpu(benchmark::State& state, Idle what) {
  if (what != Idle::kNothing) {
    const auto width = static_cast<int>(state.range(0));
    const auto height = static_cast<int>(state.range(1));
    Idleness idle;
    for (auto _ : state) {
      std::string failure;
      const std::unique_ptr<LargeCatalogSession> session = signedIn(50, failure);
      std::optional<Idleness> measured;
      if (session) {
        measured = busyRestingLoop(*session, what, width, height, failure);
        keepScreenshot(*session, std::string(what == Idle::kCaret ? "caret-" : "hovered-") + std::to_string(width));
        session->TearDown();
      }
      if (!measured) {
        state.SkipWithError(failure.c_str());
        return;
      }
      idle = *measured;
      state.SetIterationTime(idle.cpuShare * std::chrono::duration<double>(idleTime()).count());
    }
    state.counters["cpu_percent"] = idle.cpuShare * 100;
    state.counters["frames"] = idle.frames;
    state.counters["passes_per_s"] = idle.passes;
    (void)fyrne::bench::checkTarget(state, fyrne::bench::atMost("cpu_percent", kMaxBlinkingOrHoveredShare * 100), idle.cpuShare * 100);
    return;
  }
  Idleness large;
  Idleness small;
  for (auto _ : state) {
    std::string failure;
    if (!measureLargeAndSmall("idle", restingLoop, large, small, failure)) {
      state.SkipWithError(failure.c_str());
      return;
    }
    state.SetIterationTime(large.cpuShare * std::chrono::duration<double>(idleTime()).count());
  }
  state.counters["cpu_percent_5000"] = large.cpuShare * 100;
  state.counters["frames_5000"] = large.frames;
  state.counters["passes_per_s_5000"] = large.passes;
  state.counters["cpu_percent_50"] = small.cpuShare * 100;
  state.counters["frames_50"] = small.frames;
  state.counters["passes_per_s_50"] = small.passes;
  (void)(fyrne::bench::checkTarget(state, fyrne::bench::atMost("cpu_percent_5000", kMaxRestingShare * 100), large.cpuShare * 100) &&
         fyrne::bench::checkTarget(state, fyrne::bench::atMost("cpu_percent_50", kMaxRestingShare * 100), small.cpuShare * 100));
}

constexpr std::string_view kMemoryChildFlag = "--grid-memory-child=";
constexpr std::string_view kPeakLine = "peak_rss_kib=";

// The process's peak resident memory in KiB, from /proc/self/status; 0 when it cannot be read.
long long peakResidentKib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      return std::atoll(line.c_str() + 6);
    }
  }
  return 0;
}

// The child's work: the session and the scrolling of GridScrollFrameTime over `productCount`
// products, then its peak on a line of its own. The exit status tells whether it got that far
// and read its peak.
int runMemoryChild(int productCount) {
  std::string failure;
  const std::unique_ptr<LargeCatalogSession> session = signedIn(productCount, failure);
  if (session && !scrollFrames(*session, failure)) {
    session->TearDown();
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  if (!session) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  const long long peak = peakResidentKib();
  if (peak <= 0) {
    session->TearDown();
    std::fprintf(stderr, "the peak resident memory could not be read from /proc/self/status\n");
    return 1;
  }
  // Where the memory went, for a look by hand: the heap in use and the GUI's elements.
  const struct mallinfo2 heap = mallinfo2();
  const fyrne::gui::Element grid = session->grid();
  std::fprintf(stderr, "products %d: heap in use %zu KiB, heap held %zu KiB, %zu GUI entities\n", productCount,
               heap.uordblks / 1024, heap.arena / 1024, grid.isValid() ? grid.registry()->alive() : 0);
  session->TearDown();
  std::printf("\n%.*s%lld\n", static_cast<int>(kPeakLine.size()), kPeakLine.data(), peak);
  std::fflush(stdout);
  return 0;
}

// Runs this program as a memory child over `productCount` products; its peak in KiB, or none.
std::optional<long long> childPeakKib(int productCount) {
  const std::string command = std::filesystem::read_symlink("/proc/self/exe").string() + " " +
                              std::string(kMemoryChildFlag) + std::to_string(productCount) + " 2>&1";
  FILE* output = popen(command.c_str(), "r");
  if (output == nullptr) {
    return std::nullopt;
  }
  std::optional<long long> peak;
  std::array<char, 4096> line{};
  while (std::fgets(line.data(), static_cast<int>(line.size()), output) != nullptr) {
    const std::string_view text(line.data());
    if (text.starts_with("products ")) {
      std::fputs(line.data(), stderr);
    }
    if (text.starts_with(kPeakLine)) {
      long long value = 0;
      const char* first = text.data() + kPeakLine.size();
      if (std::from_chars(first, text.data() + text.size(), value).ec == std::errc{}) {
        peak = value;
      }
    }
  }
  return pclose(output) == 0 ? peak : std::nullopt;
}

void GridPeakMemory(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 1.5);
  std::optional<long long> large;
  std::optional<long long> small;
  for (auto _ : state) {
    large = childPeakKib(5000);
    small = childPeakKib(50);
    // Either peak missing or unreadable: no ratio to judge.
    for (const auto& [peak, count] : {std::pair{large, "5000"}, std::pair{small, "50"}}) {
      if (!peak || *peak <= 0) {
        state.SkipWithError(("the memory child of " + std::string(count) +
                             " products gave no peak; run it alone: " + std::string(kMemoryChildFlag) + count)
                                .c_str());
        return;
      }
    }
    state.SetIterationTime(1.0);
  }
  state.counters["peak_5000_mib"] = static_cast<double>(*large) / 1024.0;
  state.counters["peak_50_mib"] = static_cast<double>(*small) / 1024.0;
  fyrne::bench::checkTarget(state, kTarget, static_cast<double>(*large) / static_cast<double>(*small));
}

}  // namespace

BENCHMARK(GridScrollFrameTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FilterTypingLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(fyrne::bench::iterations(10));
BENCHMARK_CAPTURE(IdleCpu, rest, Idle::kNothing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(IdleCpu, caret, Idle::kCaret)->Apply([](auto* b) { fyrne::bench::atWindowSizes(b); });
BENCHMARK_CAPTURE(IdleCpu, hover, Idle::kPointerOnCard)->Apply([](auto* b) { fyrne::bench::atWindowSizes(b); });
BENCHMARK(GridPeakMemory)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The benchmarks' main, which also serves as a memory child of GridPeakMemory.
int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).starts_with(kMemoryChildFlag)) {
    return runMemoryChild(std::atoi(argv[1] + kMemoryChildFlag.size()));
  }
  return fyrne::bench::runBenchmarks(argc, argv);
}
