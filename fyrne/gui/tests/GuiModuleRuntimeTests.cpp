/*
 * Runs the GUI module in a System with a recording back end and a clock that the tests move by
 * hand, and checks what its updates do over time: drawing, cursor, window closing, saving of
 * window states, quitting, and releasing of resources. A test usually starts the System, opens
 * windows through the main-window operation, changes a prop, a native window or the time, and then
 * ticks. The outcome is read from the back end's counters, from the Storage, or from the captured
 * "gui" log. As time stands still unless "now" is raised, the tests decide when pacing and the
 * periodic save are due.
 */
#include <fyrne/ActionRunner.h>
#include <fyrne/AsyncHandle.h>
#include <fyrne/EventListener.h>
#include <fyrne/EventManager.h>
#include <fyrne/Logger.h>
#include <fyrne/LoopSchedule.h>
#include <fyrne/Storage.h>
#include <fyrne/System.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/FontRef.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gfx/Vector2Format.h>
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/WindowState.h>
#include <fyrne/gui/actions/GetMainWindow.h>
#include <fyrne/gui/actions/SaveGuiConfig.h>
#include <fyrne/gui/events/AppQuitEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/script/ScriptModule.h>
#include <fyrne/script/ScriptState.h>
#include <fyrne/script/actions/ScriptActions.h>
#include <fyrne/vfs/VfsModule.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "dom/DomWindow.h"
#include "fyrne/gui/PropNames.h"
#include "support/EventLog.h"
#include "support/GuiActionFixture.h"
#include "support/RecordingGuiBackend.h"
#include "support/ScriptFixture.h"

namespace fyrne::gui {
namespace {

using detail::kProp;
using events::AppQuitEvent;
using testing::GuiActionTest;
using testing::TestNativeWindow;

// Prop and tag ids are the values of their names' StringIds, worked out at compile time. The name
// has to be spelled exactly as the module spells it, or the prop is set under an id that nothing
// reads.
constexpr PropId kCursorProp = static_cast<PropId>(StringId{"cursor"}.value);
constexpr PropId kFillColorProp = static_cast<PropId>(StringId{"fillColor"}.value);
constexpr TagId kScriptTag = static_cast<TagId>(StringId{"script"}.value);

// Options of a window sized (300, 200).
WindowOptions options(std::optional<gfx::Vector2<int>> position, bool restoreState) {
  WindowOptions made;
  made.position = position;
  made.size = {300, 200};
  made.restoreState = restoreState;
  return made;
}

// States are compared as one text, so a mismatch shows name, position and size together.
std::string text(const WindowState& state) { return fmt::format("{} {} {}", state.name, state.position, state.size); }

// The GUI module on the recording back end, its clock in the test's hands and the logger "gui"
// captured at trace level.
class GuiRunTest : public testing::GuiModuleTest {
protected:
  // The capture is emptied and the level lowered before the module loads, so lines from loading
  // are kept too. Starting is left to the tests, since some have to register something first.
  void SetUp() override {
    GuiModuleTest::SetUp();
    script::test::capture().clear();
    getLogger("gui")->set_level(spdlog::level::trace);
    gui = loadGui(backend);
    ASSERT_NE(gui, nullptr);
    host().events().connect<AppQuitEvent>(&m_quitLog);
  }
  void TearDown() override {
    // The base goes first, so shutdown still runs with the log at trace level. The level and the
    // capture are reset afterwards, so nothing leaks into the next test.
    GuiModuleTest::TearDown();
    getLogger("gui")->set_level(spdlog::level::info);
    script::test::capture().clear();
  }

  void start() { ASSERT_TRUE(host().system().start()); }

  // A new window named `name` at (10, 20) sized (300, 200), through the main-window operation:
  // the main window must be closed (or missing) for it to make one.
  TestNativeWindow& openWindow(const std::string& name) {
    Result<Window> made = gui->getOrCreateMainWindow(name, options(gfx::Vector2<int>{10, 20}, false));
    EXPECT_TRUE(made) << made.error().message();
    // Filled in step with backend.windows, so the same index means the same window in both lists.
    windowsMade.push_back(made ? *made : Window());
    return *backend.windows.back();
  }
  // Opens the first window, then the others while the first is closed, and opens it again.
  void openWindows(const std::vector<std::string>& names) {
    // Needs at least one name. The first window stays the main window while it is closed, so each
    // further call finds the main window closed and makes a new one. No tick may come in between,
    // because an update removes closed windows.
    openWindow(names.front()).setOpen(false);
    for (std::size_t i = 1; i < names.size(); ++i) {
      openWindow(names[i]);
    }
    backend.windows.front()->setOpen(true);
  }
  std::shared_ptr<detail::DomWindow> mainDomWindow() const { return gui->mainWindow().lock(); }
  WindowState savedState(const std::string& name) {
    // The state is looked up by the window's name. A missing one fails the test and gives an empty
    // state, so that the comparisons after it still run.
    Storage& storage = host().system().storage();
    Result<EntityId> entity = storage.find(EntityId{0}, typeInfo<WindowState>().id, Any(name));
    EXPECT_TRUE(entity) << name;
    if (!entity) {
      return {};
    }
    return *storage.get<WindowState>(*entity)->value();
  }

  static std::vector<std::string> guiLines() { return testing::guiLogLines(); }
  static bool logged(const std::string& line) {
    const std::vector<std::string> lines = guiLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // The AppQuitEvents the system's event manager delivered: isFinal, and whether the element
  // fields were invalid with phase 0.
  std::vector<std::pair<bool, bool>> quits;
  testing::RecordingGuiBackend backend;
  GuiModule* gui = nullptr;
  double now = 1000.0;
  // The clock reads "now" at each call, so raising the member is enough to move the module's time.
  // The member stands before it and is therefore already set when the clock is made.
  const ScopedGuiClock clock{[this] { return now; }};
  std::vector<Window> windowsMade;  // the windows the test made, in order

private:
  EventHandler<AppQuitEvent> m_quitLog{[this](const AppQuitEvent& event) {
    quits.emplace_back(event.isFinal,
                       !event.current.isValid() && !event.target.isValid() && event.phase == EventPhase::kNone);
  }};
};

TEST_F(GuiRunTest, LoadingStartAndTheTimeBeforeTheFirstWindow) {
  EXPECT_TRUE(host().system().getModule<vfs::VfsModule>());
  EXPECT_TRUE(host().system().getModule<script::ScriptModule>());
  start();
  // A missing settings file is normal at a first start: it is logged at debug level and the start
  // succeeds.
  EXPECT_TRUE(logged("debug|Failed to load GUI config: Failed to read content: File does not exist"));

  // Before the first window nothing happens in an update, not even the periodic save.
  script::test::capture().clear();
  // 31 seconds is past the save interval of 30, so a save would be due if a window had been
  // opened.
  now += 31;
  host().tick(2);
  EXPECT_TRUE(guiLines().empty()) << guiLines().front();
  EXPECT_TRUE(backend.cursors.empty());
  EXPECT_TRUE(gui->mainWindow().empty());

  // The quit handler is connected: without a window the quit becomes final at once, and a
  // final one is left alone.
  host().events().queueEvent(AppQuitEvent{});
  host().tick(2);
  // Two entries, the request and the final event made from it. A third would mean that the final
  // one had been answered again.
  EXPECT_EQ(quits, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}));
}

TEST_F(GuiRunTest, TheCursorFollowsTheWindowWithTheMouseAndIsSetOnlyOnChange) {
  start();
  openWindows({"one", "two"});
  // The main window's root asks for the text cursor, the other's for the pointer.
  ASSERT_EQ(gui->mainWindow().lock(), windowsMade[0].lock());
  // The second root gets no fill colour, so its window is expected to be cleared with transparent
  // black at the end.
  Element mainRoot = windowsMade[0].lock()->dom().root();
  mainRoot.setProp(kCursorProp, Any(MouseCursor::kText));
  mainRoot.setProp(kFillColorProp, Any(gfx::Color4<float>{0, 0, 1, 1}));
  Element otherRoot = windowsMade[1].lock()->dom().root();
  otherRoot.setProp(kCursorProp, Any(MouseCursor::kPointer));
  TestNativeWindow& one = *backend.windows[0];
  TestNativeWindow& two = *backend.windows[1];
  // The pointer over each window hovers its root (and its body).
  for (const Window& window : windowsMade) {
    events::MouseMoveEvent move;
    move.pos = {10, 10};
    // Each window has an event manager of its own, so the move is queued once per window.
    window.lock()->eventManager().queueEvent(move);
  }

  // The list holds all cursor calls since the start, not just those of the step. An unchanged list
  // therefore means that the step made no call.
  struct Step {
    bool oneFocused;
    bool twoFocused;
    std::vector<MouseCursor> calls;  // after the step
  };
  using enum MouseCursor;
  const Step steps[] = {
      {false, false, {kDefault}},  // the first update always sets one
      {false, false, {kDefault}},
      {false, true, {kDefault, kPointer}},
      {true, false, {kDefault, kPointer, kText}},
      {true, true, {kDefault, kPointer, kText, kPointer}},  // the last focused window decides
      {true, true, {kDefault, kPointer, kText, kPointer}},
      {false, false, {kDefault, kPointer, kText, kPointer, kDefault}},
  };
  int step = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(step++));
    // Mouse focus is read from the native windows in each update, so setting the flags before the
    // tick is enough.
    one.mouseFocus = s.oneFocused;
    two.mouseFocus = s.twoFocused;
    host().tick();
    EXPECT_EQ(backend.cursors, s.calls);
  }
  // The first update drew and presented every open window, cleared with its root's fill colour;
  // the focus changes showed nothing new, so no later update drew.
  EXPECT_EQ(one.context.begun, 1);
  EXPECT_EQ(one.context.ended, 1);
  EXPECT_EQ(one.context.presented, 1);
  EXPECT_EQ(two.context.presented, 1);
  EXPECT_EQ(one.context.clearColor, (gfx::Color4<float>{0, 0, 1, 1}));
  EXPECT_EQ(two.context.clearColor, (gfx::Color4<float>{0, 0, 0, 0}));
}

// Follows the number of presented frames through a series of changes: 1 for the new window, 2
// after the first colour, 3 after the paced one, 4 after the removal and 5 after the last colour.
TEST_F(GuiRunTest, AWindowDrawsOnlyWhatChangedAndAtMostAtTheDisplaysRate) {
  start();
  TestNativeWindow& native = openWindow("one");
  auto window = mainDomWindow();
  ASSERT_NE(window, nullptr);
  LoopSchedule& loop = LoopSchedule::main();
  Element root = window->dom().root();
  const auto presented = [&] { return native.context.presented; };

  host().tick();
  EXPECT_EQ(presented(), 1) << "a new window draws its first frame";
  for (int i = 0; i < 2; ++i) {
    now += 1.0;
    host().tick();
  }
  EXPECT_EQ(presented(), 1) << "nothing changed: no frame";
  // Throws away the pass asked for so far, so that the next reading tells only what the following
  // tick asked for.
  static_cast<void>(loop.takeNextPass());
  host().tick();
  // The test has used up 2 of the 30 seconds, which leaves about 28 until the save. The bound of
  // 20 gives room for a slow run, as the loop schedule works with real time.
  EXPECT_GT(loop.takeNextPass(), LoopSchedule::Clock::now() + std::chrono::seconds(20))
      << "an idle window asks for no pass before the settings save";

  // A change shows in the next frame.
  root.setProp(kProp<"fillColor">, Any(gfx::Color4<float>{1, 0, 0, 1}));
  now += 1.0;
  host().tick();
  EXPECT_EQ(presented(), 2);
  EXPECT_EQ(native.context.clearColor, (gfx::Color4<float>{1, 0, 0, 1}));
  // The next change waits until a display frame passed since that frame, and asks for its pass.
  root.setProp(kProp<"fillColor">, Any(gfx::Color4<float>{0, 1, 0, 1}));
  static_cast<void>(loop.takeNextPass());
  // One millisecond after the last frame is less than the 16.7 of a display frame, so the change
  // has to wait. About 15.7 milliseconds remain, hence the bound of 20 for the pass asked for.
  now += 0.001;
  host().tick();
  EXPECT_EQ(presented(), 2) << "paced to 60 frames a second";
  EXPECT_LT(loop.takeNextPass(), LoopSchedule::Clock::now() + std::chrono::milliseconds(20))
      << "the pass of the paced frame is asked for";
  // Now about 17.7 milliseconds have passed since the last frame, just enough for the next one.
  now += 1.0 / 60;
  host().tick();
  EXPECT_EQ(presented(), 3);
  EXPECT_EQ(native.context.clearColor, (gfx::Color4<float>{0, 1, 0, 1}));

  // A prop that goes shows as well; writing the value a prop holds shows nothing new.
  root.removeProp(kProp<"fillColor">);
  now += 1.0;
  host().tick();
  EXPECT_EQ(presented(), 4);
  EXPECT_EQ(native.context.clearColor, (gfx::Color4<float>{0, 0, 0, 0}));
  root.setProp(kProp<"fillColor">, Any(gfx::Color4<float>{0, 0, 1, 1}));
  now += 1.0;
  host().tick();
  // The same value again: the count goes up once for the colour set before, and not a second time
  // for this write.
  root.setProp(kProp<"fillColor">, Any(gfx::Color4<float>{0, 0, 1, 1}));
  now += 1.0;
  host().tick();
  EXPECT_EQ(presented(), 5);
}

TEST_F(GuiRunTest, WhatATicksQueueAdvanceChangesShowsInThatTicksFrame) {
  start();
  TestNativeWindow& native = openWindow("one");
  host().tick();
  ASSERT_EQ(native.context.presented, 1);
  // The result callback runs in the queue advance of a tick, after every module's update.
  Result<AsyncHandle<Any>> saving = host().runner().runAsync("_default", Any(actions::SaveGuiConfig{}), EntityId{0});
  ASSERT_TRUE(saving);
  Element root = mainDomWindow()->dom().root();
  const gfx::Color4<float> red{1, 0, 0, 1};
  // -1 means that the callback has not run. Afterwards it holds the number of frames presented
  // when the change was made.
  int presentedAtCommit = -1;
  // The callback refers to locals of the test, so the test must not end before it has run;
  // tickUntil below waits for that.
  saving->setResultCallback([&](const Result<Any>&) {
    root.setProp(kFillColorProp, Any(red));
    presentedAtCommit = native.context.presented;
  });
  now += 1.0;  // the pacing lets the next frame come at once
  ASSERT_TRUE(host().tickUntil([&] { return presentedAtCommit >= 0; }));
  // Had the tick drawn only before its queue advance, the count would still equal
  // presentedAtCommit here, and the change would show one tick late.
  EXPECT_EQ(native.context.presented, presentedAtCommit + 1) << "the tick of the change drew it";
  EXPECT_EQ(native.context.clearColor, red);
}

// The native windows get a new size and position that the stored states do not know yet. A state
// with size (640, 480) has therefore been saved, and one with (300, 200) still dates from the
// window's creation.
TEST_F(GuiRunTest, ClosedWindowsGoOneAUpdateAndTheirGeometryIsSaved) {
  start();
  openWindows({"one", "two", "three", "four"});
  for (const auto& window : backend.windows) {
    window->state.size = {640, 480};
    window->state.position = {5, 6};
  }
  const WindowState created{"one", {10, 20}, {300, 200}};
  // Asks for the main window through the action, the way other code would. It gives null if the
  // action fails or its result holds no Window.
  const auto mainWindowOfAction = [&] {
    Result<Any> main = host().runner().run(Any(actions::GetMainWindow{}));
    EXPECT_TRUE(main);
    const Window* window = main ? main->tryGet<Window>() : nullptr;
    return window != nullptr ? window->lock() : nullptr;
  };
  EXPECT_EQ(mainWindowOfAction(), windowsMade[0].lock());
  // Two windows close at once, but an update removes one of them, so the state of "one" is still
  // the old one after the first tick.
  backend.windows[0]->setOpen(false);
  backend.windows[1]->setOpen(false);
  host().tick();
  EXPECT_EQ(savedState("two").size, (gfx::Vector2<int>{640, 480})) << "the later one in dense order first";
  EXPECT_EQ(savedState("one").size, created.size);
  EXPECT_EQ(backend.windows[1]->context.begun, 0) << "a closed window is not drawn";
  host().tick();
  EXPECT_EQ(savedState("one").size, (gfx::Vector2<int>{640, 480}));
  EXPECT_EQ(savedState("one").position, (gfx::Vector2<int>{5, 6}));
  EXPECT_EQ(savedState("three").size, created.size) << "open windows are saved at shutdown";

  // The main window stays the main window after it closed.
  EXPECT_EQ(mainWindowOfAction(), windowsMade[0].lock());
  ASSERT_NE(windowsMade[0].lock(), nullptr);

  // Shutdown saves a closed window that no update removed yet, and the open ones.
  backend.windows[2]->setOpen(false);
  // The settings file is checked right after stop(), so saving at shutdown has to be finished when
  // it returns.
  host().system().stop();
  EXPECT_EQ(savedState("three").size, (gfx::Vector2<int>{640, 480}));
  EXPECT_EQ(savedState("four").size, (gfx::Vector2<int>{640, 480}));
  EXPECT_TRUE(std::filesystem::exists(settingsFolder() / "gui.fconf"));
}

TEST_F(GuiRunTest, AFailedPresentationIsLoggedAndTheOtherWindowsPresent) {
  start();
  openWindows({"one", "two"});
  // Presenting the first window fails until this text is cleared. The failure must neither end the
  // update nor keep the second window from its frame.
  backend.windows[0]->context.presentFailure = "swapchain lost";
  host().tick();
  EXPECT_TRUE(logged("error|Error presenting frame: swapchain lost"));
  EXPECT_EQ(backend.windows[0]->context.presentAttempts, 1);
  EXPECT_EQ(backend.windows[1]->context.presented, 1);
  backend.windows[0]->context.presentFailure.clear();
  // Goes past the frame pacing. No prop has changed since, so a new frame in the first window can
  // only be the one that failed.
  now += 1.0;
  host().tick();
  EXPECT_EQ(backend.windows[0]->context.presented, 1) << "the next frame draws again what did not arrive";
  EXPECT_EQ(backend.windows[1]->context.presented, 1) << "the other window showed all";
}

TEST_F(GuiRunTest, WindowsBeyondSixteenWaitForALaterUpdate) {
  start();
  std::vector<std::string> names;
  // One window more than the 16 that an update takes. The last one is skipped with a log line, not
  // dropped.
  for (int i = 1; i <= 17; ++i) {
    names.push_back("w" + std::to_string(i));
  }
  openWindows(names);
  host().tick();
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(backend.windows[i]->context.presented, 1) << names[i];
  }
  EXPECT_EQ(backend.windows[16]->context.presented, 0);
  EXPECT_TRUE(logged("debug|Skipping window 17 in this update: more than 16 open windows"));

  // Removing the closed window and drawing the seventeenth happen in the same update. The time is
  // not moved on: the window has not shown a frame yet, so no pacing holds it back.
  backend.windows[3]->setOpen(false);
  host().tick();
  EXPECT_EQ(backend.windows[16]->context.presented, 1) << "room again once a window closed";
}

TEST_F(GuiRunTest, EveryThirtySecondsOneAsynchronousSave) {
  // Shared with the finalizer, which also runs for the save at shutdown, after this body.
  auto saves = std::make_shared<std::atomic<int>>(0);
  // Registered before the start, so that no save can run uncounted.
  ASSERT_TRUE(host().runner().registerActionFinalizer<actions::SaveGuiConfig>(
      [saves](const ActionContext*, const actions::SaveGuiConfig&, const Result<Any>&) { ++*saves; }));
  start();
  openWindow("one");
  now += 29.5;
  // The module is updated directly, not through a tick, because a tick would also advance the
  // queue and could take the save out before the checks see it.
  gui->update();
  EXPECT_EQ(host().runner().queueSize("_default"), 0U);
  // Exactly 30 seconds after the starting time. The interval does not count from the first update
  // at 29.5, or this save would come too early. The second update at the same time must not queue
  // another.
  now += 0.5;
  gui->update();
  gui->update();
  EXPECT_TRUE(host().runner().findInQueue<actions::SaveGuiConfig>("_default"));
  EXPECT_EQ(host().runner().queueSize("_default"), 1U) << "the next save is 30 seconds away";
  EXPECT_TRUE(logged("trace|Saving GUI config (async)"));
  ASSERT_TRUE(host().tickUntil([&] { return saves->load() == 1; }));
  EXPECT_TRUE(std::filesystem::exists(settingsFolder() / "gui.fconf"));
}

// A request goes first to the root of the open main window, where a listener could prevent it. If
// none does, the window closes and a final quit follows. With the main window closed, the second
// request becomes final without reaching the root.
TEST_F(GuiRunTest, AQuitRequestGoesToTheOpenMainWindowElseItBecomesFinal) {
  start();
  openWindow("one");
  testing::EventLog rootLog;
  rootLog.listen<AppQuitEvent>(mainDomWindow()->dom().root());

  host().events().queueEvent(AppQuitEvent{});
  host().tick(2);
  EXPECT_EQ(rootLog.take(), std::vector<std::string>{"AppQuitEvent #root"});
  EXPECT_EQ(quits, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}}))
      << "no listener prevented it: the window closed and confirmed the quit";
  EXPECT_FALSE(backend.windows[0]->isValid());

  host().events().queueEvent(AppQuitEvent{});
  host().tick(2);
  EXPECT_TRUE(rootLog.take().empty());
  // The list was not cleared in between, so it holds both pairs of request and final event.
  EXPECT_EQ(quits, (std::vector<std::pair<bool, bool>>{{false, true}, {true, true}, {false, true}, {true, true}}));
}

TEST_F(GuiRunTest, GarbageCollectionRunsOverTheWindowsScriptElements) {
  start();
  openWindow("one");
  auto window = mainDomWindow();
  // Two elements, so that the single log line expected below has to cover more than one Lua state.
  for (int i = 0; i < 2; ++i) {
    Element scripted = Element::create(&window->dom().registry(), kScriptTag);
    window->dom().root().children().append(scripted);
    auto* wrapper = window->dom().registry().try_get<ElementContextWrapper<ScriptElementContext>>(scripted.entity());
    ASSERT_NE(wrapper, nullptr);
    lua_State* L = wrapper->value.state->L();
    // With the collector stopped, the 20000 short-lived tables stay in memory until the action
    // collects them. Otherwise Lua might free them during the loop, leaving no drop to measure.
    lua_gc(L, LUA_GCSTOP);
    ASSERT_EQ(luaL_dostring(L, "for i = 1, 20000 do local t = {i, tostring(i)} end"), LUA_OK);
  }
  script::test::capture().clear();
  Result<int> collected = host().runner().run(script::actions::CollectGarbage{});
  ASSERT_TRUE(collected);
  // The action's own result stays 0 although the elements' states shrink; their figures appear
  // only in the log line.
  EXPECT_EQ(*collected, 0);
  std::smatch match;
  const std::vector<std::string> lines = guiLines();
  ASSERT_EQ(lines.size(), 1U);
  ASSERT_TRUE(std::regex_match(lines[0], match, std::regex(R"(debug\|GuiModule::collectGarbage: (\d+) -> (\d+))")))
      << lines[0];
  // The second number is taken after the collection and has to be smaller than the first.
  EXPECT_LT(std::stoi(match[2]), std::stoi(match[1]));
}

TEST_F(GuiRunTest, RemovedTexturesAndFontsAreReleasedInTheRenderBackEnd) {
  start();
  Storage& storage = host().system().storage();
  const EntityId textured = storage.create();
  // No texture was made for index 7. The destroy call below therefore comes from removing the
  // component alone, whatever the index stands for.
  ASSERT_TRUE(storage.assignOrUpdate(textured, gfx::TextureRef{7}));
  // Drops the calls made so far, so that only the removal is counted.
  backend.render->takeCalls();
  ASSERT_TRUE(storage.remove(textured, typeInfo<gfx::TextureRef>().id));
  const auto calls = backend.render->takeCalls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].kind, gfx::testing::RecordingRenderBackend::CallKind::kDestroy);
  EXPECT_EQ(calls[0].texture, gfx::TextureRef{7});

  std::ifstream in(FYRNE_GUI_TEST_FONT, std::ios::binary);
  const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Result<gfx::FontRef> font = backend.render->loadFont(data);
  ASSERT_TRUE(font);
  const EntityId lettered = storage.create();
  ASSERT_TRUE(storage.assignOrUpdate(lettered, *font));
  gfx::FontRef probe = *font;
  ASSERT_NE(backend.render->resolveFont(probe), nullptr);
  ASSERT_TRUE(storage.remove(lettered, typeInfo<gfx::FontRef>().id));
  // Set again from the font, so the second lookup begins with the same reference whatever the
  // first one left in it.
  probe = *font;
  EXPECT_EQ(backend.render->resolveFont(probe), nullptr);
}

// A saved size is used whenever restoring is asked for. A saved position of (0, 0) counts as not
// placed, so the options' position is taken, and without one the log mentions the size alone.
// Without restoring, the options win and overwrite the saved state.
TEST_F(GuiRunTest, ASavedStateGivesTheSizeAndAPlacedPositionWhenAsked) {
  struct Case {
    std::string name;
    WindowState saved;
    WindowOptions options;
    WindowState opened;  // where and how large the window opens; what the state holds then
    std::string log;     // the trace line, none when empty
  };
  const WindowOptions placed = options(gfx::Vector2<int>{10, 20}, true);
  const WindowOptions unplaced = options(std::nullopt, true);
  const WindowOptions ignoring = options(gfx::Vector2<int>{10, 20}, false);
  const Case cases[] = {
      {"saved position", {"a", {70, 80}, {500, 400}}, unplaced, {"a", {70, 80}, {500, 400}},
       "trace|Restoring window size and position of \"a\": pos (70, 80), size (500, 400)"},
      {"position (0, 0) left to the options", {"b", {0, 0}, {500, 400}}, placed, {"b", {10, 20}, {500, 400}},
       "trace|Restoring window size and position of \"b\": pos (10, 20), size (500, 400)"},
      {"neither placed", {"c", {0, 0}, {500, 400}}, unplaced, {"c", {0, 0}, {500, 400}},
       "trace|Restoring window size of \"c\": size (500, 400)"},
      {"not restored: the options overwrite it", {"d", {70, 80}, {500, 400}}, ignoring, {"d", {10, 20}, {300, 200}},
       ""},
  };
  start();
  Storage& storage = host().system().storage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state is put into the Storage before its window exists, as if it came from an earlier
    // run.
    ASSERT_TRUE(storage.assignOrUpdate(storage.create(), c.saved));
    if (!backend.windows.empty()) {
      backend.windows.back()->setOpen(false);  // so that the next call makes a window
    }
    script::test::capture().clear();
    ASSERT_TRUE(gui->getOrCreateMainWindow(c.saved.name, c.options));
    EXPECT_EQ(text(backend.windows.back()->state), text(c.opened));
    EXPECT_EQ(text(savedState(c.saved.name)), text(c.opened));
    // The whole log is compared, so a second line, or one where none is expected, fails the case.
    EXPECT_EQ(guiLines(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
  }
  // Opening a window has to update the state that bears its name. A new state for each window
  // would give 8 here.
  EXPECT_EQ(storage.count(EntityId{0}, typeInfo<WindowState>().id), 4U) << "one state per name";
}

// This test passes no recording back end to the module. The System still starts and the module can
// be found; what is missing shows only as the error of the main-window operation.
TEST_F(GuiActionTest, WithoutWindowsThereIsNoMainWindow) {
  ASSERT_TRUE(host().system().start());
  Result<GuiModule*> gui = host().system().getModule<GuiModule>();
  ASSERT_TRUE(gui);
  Result<Window> window = (*gui)->getOrCreateMainWindow("doravin", options(std::nullopt, true));
  ASSERT_FALSE(window);
  EXPECT_EQ(window.error().message(), "Main window not available, window creation not possible");
}

}  // namespace
}  // namespace fyrne::gui
