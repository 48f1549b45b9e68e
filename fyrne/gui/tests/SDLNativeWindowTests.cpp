/*
 * Checks how a window built on SDL3 handles zoom, display scale, relative mouse mode and its own
 * destruction, using live X11 windows rather than mocks. Each test starts SDL's video, opens a
 * window and then reads results from the window, from a counting render context, or straight from
 * the X server through Xlib and XTest. Input travels from SDL's queue through pump() and the event
 * translation to a DOM window, when one exists. The order matters: video first, then the native
 * window, then the DOM window, with teardown in reverse.
 */
#include <fyrne/EventListener.h>
#include <fyrne/System.h>
#include <fyrne/gfx/DummyRenderContext.h>
#include <fyrne/gui/backend/SDLNativeWindow.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/WindowResizeEvent.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "backend/SDLEventTranslation.h"
#include "dom/DomWindow.h"
#include "support/GuiActionFixture.h"
#include "support/HeadlessGuiBackend.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace fyrne::gui {
namespace {

using backend::SDLNativeWindow;

// A drawing context that records what the window asks of it.
class ScaleRecordingContext final : public gfx::DummyRenderContext {
public:
  void release() override { ++releases; }
  void setContentScale(float scale) override {
    // Counts calls even when the value is unchanged, so a redundant call by the window shows up as
    // a wrong total.
    ++scaleCalls;
    scale_ = scale;
  }
  float contentScale() const override { return scale_; }

  int releases = 0;
  int scaleCalls = 0;
  float scale_ = 1.0F;
};

// A SDL native window over a real SDL window on the test set-up's Xvfb, with a recording
// context, inside a System with the GUI types (for the DOM window of translation cases). A
// test that needs SDL's video with a display scale starts it with startVideo().
class SDLNativeWindowTest : public testing::GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    ASSERT_NE(loadGui(m_headless), nullptr);
  }
  void TearDown() override {
    // The DOM window was built over the native window, so it goes first. Both must go before video
    // quits, because that ends SDL's windows too.
    domWindow.reset();
    window.reset();
    if (m_videoStarted) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Hints outlive the video subsystem, so a scaling factor left set would still be there when a
    // later test starts video.
    SDL_ResetHint(SDL_HINT_VIDEO_X11_SCALING_FACTOR);
    GuiModuleTest::TearDown();
  }

  // Starts SDL's video, with X11's scaling factor when given (SDL reads it as video starts).
  void startVideo(std::optional<std::string> scalingFactor = std::nullopt) {
    if (scalingFactor) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_SCALING_FACTOR, scalingFactor->c_str());
    }
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    // Set only once the start succeeded. SDL counts subsystem starts, and TearDown must match each
    // with exactly one quit.
    m_videoStarted = true;
  }

  // A shown window of the size; the window's context is `context`.
  void openWindow(int width, int height) {
    SDL_Window* sdl = SDL_CreateWindow("native window test", width, height, 0);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    auto owned = std::make_unique<ScaleRecordingContext>();
    // Taken before the move, which leaves `owned` empty. The pointer stays usable only as long as
    // the window keeps its context.
    context = owned.get();
    window = std::make_shared<SDLNativeWindow>(sdl, std::move(owned));
    // Waits for the pending window operations to finish, then drains the events they caused. No
    // DOM window exists on a first opening, so pump() drops these events and they cannot add to a
    // test's counts later.
    SDL_SyncWindow(sdl);
    pump();
  }

  // A DOM window of the System over the native window, for translation.
  void makeDomWindow() { domWindow = std::make_shared<detail::DomWindow>(host().system().context(), &m_headless, window); }

  // Pumps SDL's queue and hands each event of the window to the translation.
  void pump() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // Events that belong to no window or to another one are taken off the queue and dropped, as
      // is everything polled before makeDomWindow().
      if (domWindow != nullptr && SDL_GetWindowFromEvent(&event) == window->sdlWindow()) {
        backend::handleSdlWindowEvent(event, domWindow.get());
      }
    }
  }

  ::Display* display() const {
    return static_cast<::Display*>(SDL_GetPointerProperty(SDL_GetWindowProperties(window->sdlWindow()),
                                                          SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  }
  ::Window xWindow() const {
    return static_cast<::Window>(
        SDL_GetNumberProperty(SDL_GetWindowProperties(window->sdlWindow()), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  }
  // Moves the X pointer to a point of the window, as a user would, and lets SDL see it. The
  // motion reaches SDL's queue some time after the server moved the pointer (later on a busy
  // machine), so outside relative mode this pumps until SDL's pointer is there, for up to 5 s.
  void movePointer(int x, int y) {
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    // XTest places the pointer in root window coordinates, so the point is translated first. The
    // -1 below means the screen the pointer is already on.
    XTranslateCoordinates(display(), xWindow(), DefaultRootWindow(display()), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display(), -1, rootX, rootY, CurrentTime);
    // Waits until the server has handled the fake motion, so that the rounds below wait only for
    // SDL to notice it.
    XSync(display(), False);
    const bool relative = SDL_GetWindowRelativeMouseMode(window->sdlWindow());
    // In relative mode SDL's position does not follow the pointer, so there is nothing to compare:
    // ten rounds run and the last one returns. Otherwise 5000 rounds with a 1 ms delay give the 5
    // s limit.
    for (int round = 0; round < (relative ? 10 : 5000); ++round) {
      pump();
      float sdlX = 0;
      float sdlY = 0;
      SDL_GetMouseState(&sdlX, &sdlY);
      // At least ten rounds run even when the position matches at once, which leaves time for late
      // events. Exact float comparison works because the targets are whole numbers.
      if (round >= 9 && (relative || (sdlX == static_cast<float>(x) && sdlY == static_cast<float>(y)))) {
        return;
      }
      SDL_Delay(1);
    }
    ADD_FAILURE() << "SDL did not see the pointer at (" << x << ", " << y << ")";
  }
  // Where the X server has the pointer, in the window's coordinates.
  std::pair<int, int> pointer() const {
    // Completes requests still queued on SDL's own connection, such as a warp of the pointer,
    // before asking for the position.
    XSync(display(), False);
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    XQueryPointer(display(), xWindow(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
  }

  std::shared_ptr<SDLNativeWindow> window;
  // Still read after destroy() to count releases, so the window object has to keep the context
  // alive until it is itself gone.
  ScaleRecordingContext* context = nullptr;  // owned by the window
  std::shared_ptr<detail::DomWindow> domWindow;

private:
  testing::HeadlessGuiBackend m_headless;
  bool m_videoStarted = false;
};

TEST_F(SDLNativeWindowTest, ZoomIsClampedAndOnlyAChangeReachesTheContext) {
  startVideo();
  openWindow(320, 240);
  ASSERT_FLOAT_EQ(window->displayScale(), 1.0F);
  struct Case {
    float zoom;
    float stored;
    int scaleCalls;  // in all so far
  };
  // Zoom is kept within 0.1 to 4. For example, 10 is stored as 4 and makes the first call; asking
  // for 4 next changes nothing, so the count stays at 1. That first count also requires that
  // opening the window at display scale 1 made no call.
  const Case cases[] = {{10.0F, 4.0F, 1}, {4.0F, 4.0F, 1}, {0.05F, 0.1F, 2}, {0.1F, 0.1F, 2}, {1.5F, 1.5F, 3},
                        {1.5F, 1.5F, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    window->setZoom(c.zoom);
    EXPECT_FLOAT_EQ(window->zoom(), c.stored);
    EXPECT_EQ(context->scaleCalls, c.scaleCalls);
    EXPECT_FLOAT_EQ(window->contentScale(), window->displayScale() * c.stored);
  }
}

// With X11's scaling factor 1.25 SDL reports a display scale of 1.25. SDL reads the factor once
// per process, so the case runs in a process of its own.
class SDLNativeWindowScaleTest : public SDLNativeWindowTest {
protected:
  void resizeAndPress() {
    startVideo("1.25");
    openWindow(1920, 1080);
    ASSERT_FLOAT_EQ(window->displayScale(), 1.25F)
        << "SDL does not report the scaling factor set by SDL_VIDEO_X11_SCALING_FACTOR";
    makeDomWindow();
    window->setZoom(1.5F);
    ASSERT_EQ(window->pixelSize(), (gfx::Vector2<int>{1920, 1080}));

    std::vector<events::WindowResizeEvent> resizes;
    // The handlers are connected by address and write into local vectors, so both must stay in
    // scope until the flush below.
    EventHandler<events::WindowResizeEvent> onResize([&](const events::WindowResizeEvent& e) { resizes.push_back(e); });
    std::vector<events::MouseDownEvent> presses;
    EventHandler<events::MouseDownEvent> onPress([&](const events::MouseDownEvent& e) { presses.push_back(e); });
    domWindow->eventManager().connect<events::WindowResizeEvent>(&onResize);
    domWindow->eventManager().connect<events::MouseDownEvent>(&onPress);

    SDL_Event resized{};
    resized.type = SDL_EVENT_WINDOW_RESIZED;
    // pump() matches events to the window by this id; with the zero from the initialiser the event
    // would be dropped.
    resized.window.windowID = window->windowId();
    resized.window.data1 = 1920;
    resized.window.data2 = 1080;
    ASSERT_TRUE(SDL_PushEvent(&resized)) << SDL_GetError();
    SDL_Event press{};
    press.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    press.button.windowID = window->windowId();
    press.button.button = SDL_BUTTON_LEFT;
    press.button.down = true;
    press.button.x = 150;
    press.button.y = 75;
    ASSERT_TRUE(SDL_PushEvent(&press)) << SDL_GetError();
    pump();
    domWindow->eventManager().flush();

    // One GUI unit is display scale times zoom, 1.25 x 1.5 = 1.875 window units. So 1920 x 1080
    // becomes 1024 x 576, and the press at (150, 75) lands at (80, 40).
    EXPECT_EQ(window->guiSize(), (gfx::Vector2<int>{1024, 576}));
    EXPECT_FLOAT_EQ(window->contentScale(), 1.875F);
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].size, (gfx::Vector2<float>{1024, 576}));
    EXPECT_FLOAT_EQ(resizes[0].displayScale, 1.25F);
    EXPECT_FLOAT_EQ(resizes[0].scale, 1.5F);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0].pos.x, 80.0F, 1e-3F);
    EXPECT_NEAR(presses[0].pos.y, 40.0F, 1e-3F);
  }
};

TEST_F(SDLNativeWindowScaleTest, DisplayScaleAndZoomMakeGuiUnits) {
  // This style runs the test binary anew for the child instead of continuing from a fork, so the
  // child inherits no SDL state from tests that ran earlier in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures recorded in the child are invisible to the parent, so they are turned into exit code
  // 1. An ASSERT that leaves resizeAndPress() early is caught the same way.
  EXPECT_EXIT(
      {
        resizeAndPress();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SDLNativeWindowTest, RelativeMouseModePutsThePointerBack) {
  startVideo();
  openWindow(320, 240);
  // Raising also asks for input focus, which SDL needs before relative mode takes effect.
  SDL_RaiseWindow(window->sdlWindow());
  movePointer(100, 80);
  ASSERT_EQ(pointer(), (std::pair<int, int>{100, 80}));

  // With a display scale of 1, zoom 2 makes a GUI unit two window units, so the pointer at (100,
  // 80) reads as (50, 40).
  window->setZoom(2.0F);
  window->setRelativeMouseMode(true);
  EXPECT_TRUE(window->isRelativeMouseMode());
  movePointer(20, 30);
  EXPECT_EQ(window->mousePosition(), (gfx::Vector2<float>{50, 40})) << "relative: where the mode began, in GUI units";
  window->setRelativeMouseMode(false);
  EXPECT_FALSE(window->isRelativeMouseMode());
  pump();
  EXPECT_EQ(pointer(), (std::pair<int, int>{100, 80}));

  movePointer(30, 40);
  // The mode is already off here. If this call warped again to the remembered start, the pointer
  // would jump from (30, 40) back to (100, 80).
  window->setRelativeMouseMode(false);
  pump();
  EXPECT_EQ(pointer(), (std::pair<int, int>{30, 40})) << "off while not relative leaves the pointer";
  EXPECT_EQ(window->mousePosition(), (gfx::Vector2<float>{15, 20}));
}

TEST_F(SDLNativeWindowTest, AfterDestroyOnlyTheLastStateAnswers) {
  startVideo();
  openWindow(320, 240);
  window->setTitle("Last title");
  window->setPosition(40, 30);
  // The move is asynchronous; without this wait the position could still change between the two
  // snapshots.
  SDL_SyncWindow(window->sdlWindow());
  window->setZoom(2.0F);
  const WindowState before = window->windowState();
  ASSERT_EQ(before.name, "Last title");
  ASSERT_EQ(before.size, (gfx::Vector2<int>{320, 240}));

  window->destroy();
  EXPECT_EQ(context->releases, 1) << "the context lets go of the window before it goes";
  EXPECT_FALSE(window->isValid());
  EXPECT_EQ(window->windowId(), 0u);
  EXPECT_EQ(window->title(), "");
  const WindowState after = window->windowState();
  EXPECT_EQ(after.name, before.name);
  EXPECT_EQ(after.position, before.position);
  EXPECT_EQ(after.size, before.size);
  EXPECT_FLOAT_EQ(window->zoom(), 2.0F);

  NativeWindow& w = *window;
  struct Case {
    const char* name;
    std::function<bool()> isZero;
  };
  // The neutral answer is not zero throughout: both scales and the opacity read 1. contentScale
  // reads 0 although the zoom is still 2, so it no longer equals display scale times zoom after
  // destroy().
  const Case cases[] = {
      {"nativeHandle", [&] { return w.nativeHandle() == nullptr; }},
      {"renderContext", [&] { return w.renderContext() == nullptr; }},
      {"displayId", [&] { return w.displayId() == 0; }},
      {"setTitle", [&] { w.setTitle("x"); return w.title().empty() && w.windowState().name == "Last title"; }},
      {"position", [&] { w.setPosition(1, 2); return w.position() == gfx::Vector2<int>{}; }},
      {"size", [&] { w.setSize(10, 20); return w.size() == gfx::Vector2<int>{}; }},
      {"sizeLimits", [&] {
         w.setSizeLimits({1, 1}, {9, 9});
         const NativeWindow::SizeLimits limits = w.sizeLimits();
         return limits.min == gfx::Vector2<int>{} && limits.max == gfx::Vector2<int>{};
       }},
      {"pixelScale", [&] { return w.pixelScale() == 1.0F; }},
      {"displayScale", [&] { return w.displayScale() == 1.0F; }},
      {"contentScale", [&] { return w.contentScale() == 0.0F; }},
      {"guiSize", [&] { return w.guiSize() == gfx::Vector2<int>{}; }},
      {"pixelSize", [&] { return w.pixelSize() == gfx::Vector2<int>{}; }},
      {"show, hide, raise", [&] { return !w.show() && !w.hide() && !w.raise(); }},
      {"maximize, minimize, restore", [&] { return !w.maximize() && !w.minimize() && !w.restore(); }},
      {"setFullscreen", [&] { return !w.setFullscreen(true); }},
      {"alwaysOnTop", [&] { w.setAlwaysOnTop(true); return !w.isAlwaysOnTop(); }},
      {"opacity", [&] { w.setOpacity(0.5F); return w.opacity() == 1.0F; }},
      {"text input", [&] {
         // These calls have no result to check; the case passes when all four return.
         w.startTextInput();
         w.cancelTextComposition();
         w.setTextInputArea({{1, 2}, {3, 4}}, 1);
         w.stopTextInput();
         return true;
       }},
      {"relative mouse mode", [&] { w.setRelativeMouseMode(true); return !w.isRelativeMouseMode(); }},
      {"mousePosition", [&] { return w.mousePosition() == gfx::Vector2<float>{}; }},
      {"keyModifiers", [&] { return w.keyModifiers().bits == 0; }},
      {"warpMouse", [&] { return !w.warpMouse(1, 1); }},
      {"hasMouseFocus", [&] { return !w.hasMouseFocus(); }},
      {"flash, updateDisplayScale, destroy again", [&] {
         // Placed last so the totals cover the cases above too. The single scale call is the zoom
         // to 2 made before destroy(), and a second destroy() must not release the context again.
         w.flash();
         w.flashUntilFocused();
         w.updateDisplayScale();
         w.destroy();
         return context->scaleCalls == 1 && context->releases == 1;
       }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.isZero()) << c.name;
  }
}

}  // namespace
}  // namespace fyrne::gui
