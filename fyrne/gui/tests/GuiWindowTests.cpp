/*
 * Opens real SDL windows on a GPU device and checks that a main window's size and position carry
 * over from one System to the next. Each session loads the vfs and GUI modules, starts, and opens
 * the window by name; ending it leaves the window state in the settings file that the next session
 * loads. The render and GUI back ends are shared by the sessions of a test and must outlive them.
 * What was drawn is read back from the X server, one pixel at a time.
 */
#include <gtest/gtest.h>

#include <fyrne/System.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/WindowState.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/backend/SDLNativeWindow.h>
#include <fyrne/vfs/NativeFileSystem.h>
#include <fyrne/vfs/VfsModule.h>
#include <fyrne/vfs/VirtualFileSystem.h>

#include <SDL3/SDL_init.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "dom/DomWindow.h"
#include "support/GpuFixture.h"
#include "support/GuiActionFixture.h"
#include "support/ScriptFixture.h"
#include "support/WindowScreenshot.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fyrne::gui {
namespace {

constexpr PropId kFillColorProp = static_cast<PropId>(StringId{"fillColor"}.value);

// The GUI module on the SDL back end, its device in debug mode, under the test set-up's Xvfb.
// Each session is a System of its own with the vfs module; the settings folder stays.
class GuiWindowTest : public testing::GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    gfx::testing::keepVulkanDriverLoaded();
    gfx::registerFilterParamsTypes();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    auto render = std::make_shared<gfx::SDLRenderBackend>();
    Result<Nothing> initialized = render->init(true);
    ASSERT_TRUE(initialized) << initialized.error().message();
    // Stored only after init succeeded, so TearDown never shuts down a back end that failed to
    // start.
    m_render = render;
    m_backend = std::make_unique<backend::SDLGuiBackend>();
    m_backend->setRenderBackend(render);
    script::test::capture().clear();
    // The restore message the test expects is logged at trace level, which the info level set
    // again in TearDown would drop.
    getLogger("gui")->set_level(spdlog::level::trace);
  }
  void TearDown() override {
    // The session goes first because its GUI module was given a raw pointer to m_backend. The GUI
    // back end follows, then the render device, and SDL's video part last.
    m_session.reset();
    GuiModuleTest::TearDown();
    m_backend.reset();
    // Null when SetUp stopped at a failed assertion, since TearDown runs even then.
    if (m_render != nullptr) {
      m_render->shutdown();
    }
    m_render.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    getLogger("gui")->set_level(spdlog::level::info);
    script::test::capture().clear();
  }

  // A new started System with the GUI module on the SDL back end; the previous one stops first.
  GuiModule& newSession() {
    // Assigning the new host directly would construct it while the old one still lives; the reset
    // makes the old session finish, and save its settings, before the next one loads them.
    m_session.reset();
    m_session = std::make_unique<fyrne::testing::TestHost>();
    Result<vfs::VfsModule*> files = m_session->system().loadModule<vfs::VfsModule>();
    EXPECT_TRUE(files);
    (*files)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    Result<GuiModule*> gui = m_session->system().loadModule<GuiModule>(m_backend.get());
    EXPECT_TRUE(gui);
    EXPECT_TRUE(m_session->system().start());
    // Good for this session only; the test takes a new reference from each newSession() call.
    return **gui;
  }
  void endSession() { m_session.reset(); }
  fyrne::testing::TestHost& session() { return *m_session; }

  static WindowOptions mainOptions(bool restore = true) {
    WindowOptions options;
    options.size = {1080, 480};
    options.resizable = true;
    // Equal to the opening size, so the window can only grow, as it later does to 1200 by 600.
    options.minSize = {1080, 480};
    options.restoreState = restore;
    return options;
  }
  static SDL_Window* sdlWindowOf(const Window& window) {
    // The cast gives null for a native window of another back end. The window must still be open,
    // since the result of lock() is used unchecked.
    auto* native = dynamic_cast<backend::SDLNativeWindow*>(&window.lock()->nativeWindow());
    return native != nullptr ? native->sdlWindow() : nullptr;
  }
  // A file that cannot be opened gives an empty text, so a missing settings file shows up as a
  // failed search for the window's name.
  std::string settingsText() const {
    std::ifstream in(settingsFolder() / "gui.fconf");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The X pixel (0xRRGGBB) at the window's centre, after ticks until it is `expected` (the
  // swapchain presents asynchronously), a bounded number of times.
  unsigned long centrePixel(const Window& window, unsigned long expected) {
    SDL_Window* sdl = sdlWindowOf(window);
    const SDL_PropertiesID properties = SDL_GetWindowProperties(sdl);
    // The X display and window number come from SDL's window properties, so this works only when
    // SDL runs on its X11 driver.
    auto* display =
        static_cast<::Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    const auto xWindow = static_cast<::Window>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    unsigned long pixel = 0;
    // Sleeps 10 ms after each miss, so at most about one second of waiting is added to the time of
    // the 100 frames.
    for (int frame = 0; frame < 100; ++frame) {
      SDL_PumpEvents();
      session().tick();
      // First the GPU finishes the frame, then XSync lets the X server work through its pending
      // requests, so the image below is not read too early.
      SDL_WaitForGPUIdle(m_render->device());
      XSync(display, False);
      XImage* image = XGetImage(display, xWindow, width / 2, height / 2, 1, 1, AllPlanes, ZPixmap);
      if (image == nullptr) {
        // Zero differs from the red the test expects, so a failed read fails the comparison.
        return 0;
      }
      // Keeps the low 24 bits, the three colour bytes.
      pixel = XGetPixel(image, 0, 0) & 0xFFFFFFU;
      XDestroyImage(image);
      if (pixel == expected) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // After the last try this is the colour actually seen, which the failed expectation then
    // prints.
    return pixel;
  }

private:
  // Members are destroyed in reverse order, so the declarations keep the session, GUI back end,
  // render back end order of TearDown.
  std::shared_ptr<gfx::SDLRenderBackend> m_render;
  std::unique_ptr<backend::SDLGuiBackend> m_backend;
  std::unique_ptr<fyrne::testing::TestHost> m_session;
};

TEST_F(GuiWindowTest, TheMainWindowOpensWhereItWasLeft) {
  GuiModule& first = newSession();
  Result<Window> window = first.getOrCreateMainWindow("doravin", mainOptions());
  ASSERT_TRUE(window) << window.error().message();
  ASSERT_NE(sdlWindowOf(*window), nullptr);
  Element root = window->lock()->dom().root();
  root.setProp(kFillColorProp, Any(gfx::Color4<float>{1, 0, 0, 1}));
  EXPECT_EQ(centrePixel(*window, 0xFF0000U), 0xFF0000U);
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdlWindowOf(*window), "gui-main-window-fill"));

  Result<Window> again = first.getOrCreateMainWindow("doravin", mainOptions());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->lock(), window->lock()) << "the open main window is returned";
  // Taken while the window is open, as the later sessions are compared with it.
  const WindowState opened = window->lock()->nativeWindow().windowState();
  EXPECT_EQ(opened.size, (gfx::Vector2<int>{1080, 480}));
  endSession();
  const std::string saved = settingsText();
  EXPECT_NE(saved.find("\"doravin\""), std::string::npos) << saved;
  // The first and the last match are at the same place, so the name occurs exactly once, although
  // the window was requested twice.
  EXPECT_EQ(saved.find("\"doravin\""), saved.rfind("\"doravin\"")) << "one window state";

  // The next session restores the size, and the window is moved and resized before it stops.
  GuiModule& second = newSession();
  {
    // Read before this session opens any window, so the state can only have come from the
    // settings. If it is not found, a default state is returned and the name check fails.
    const WindowState loaded = [&] {
      Storage& storage = session().system().storage();
      Result<EntityId> entity = storage.find(EntityId{0}, typeInfo<WindowState>().id, Any(std::string("doravin")));
      return entity ? *storage.get<WindowState>(*entity)->value() : WindowState{};
    }();
    EXPECT_EQ(loaded.name, "doravin");
    EXPECT_EQ(loaded.position, opened.position);
    EXPECT_EQ(loaded.size, (gfx::Vector2<int>{1080, 480}));
  }
  window = second.getOrCreateMainWindow("doravin", mainOptions());
  ASSERT_TRUE(window) << window.error().message();
  SDL_Window* sdl = sdlWindowOf(*window);
  SDL_SetWindowSize(sdl, 1200, 600);
  SDL_SetWindowPosition(sdl, 40, 30);
  // Waits for the requested size and position to take effect, so that the session does not end
  // with the old ones.
  SDL_SyncWindow(sdl);
  endSession();

  GuiModule& third = newSession();
  // Drops what the start of the session logged, leaving the lines written while the window opens.
  script::test::capture().clear();
  window = third.getOrCreateMainWindow("doravin", mainOptions());
  ASSERT_TRUE(window) << window.error().message();
  const WindowState restored = window->lock()->nativeWindow().windowState();
  // The saved size wins over the 1080 by 480 in the options.
  EXPECT_EQ(restored.size, (gfx::Vector2<int>{1200, 600}));
  EXPECT_EQ(restored.position, (gfx::Vector2<int>{40, 30}));
  EXPECT_EQ(testing::guiLogLines(),
            std::vector<std::string>{"trace|Restoring window size and position of \"doravin\": pos (40, 30), size (1200, 600)"});
}

}  // namespace
}  // namespace fyrne::gui
