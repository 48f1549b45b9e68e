#pragma once

#include <fyrne/AppMetadata.h>
#include <fyrne/Attributes.h>
#include <fyrne/EventManager.h>
#include <fyrne/StringId.h>
#include <fyrne/System.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/Window.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/backend/SDLNativeWindow.h>
#include <fyrne/gui/backend/SDLStandaloneInstance.h>
#include <fyrne/vfs/NativeFileSystem.h>
#include <fyrne/vfs/VfsModule.h>
#include <fyrne/vfs/VirtualFileSystem.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "backend/X11ClipboardRequests.h"
#include "dom/DomWindow.h"
#include "registry/FrameRequest.h"
#include "registry/RootNodeState.h"
#include <fyrne/gui/TransformState.h>
#include "support/EnvironmentGuard.h"
#include "support/GpuFixture.h"
#include "support/SdlMouseButton.h"
#include "support/TempFolder.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui::testing {

template <std::size_t N>
constexpr PropId prop(const char (&name)[N]) {
  return static_cast<PropId>(StringId{name}.value);
}

inline Attributes fullMetadata() {
  Attributes metadata;
  metadata.set(kAppNameString, Any(std::string("Doravin")));
  metadata.set(kAppVersionString, Any(std::string("0.1")));
  metadata.set(kAppBundleString, Any(std::string("com.example.hosttest")));
  metadata.set(kAppCreatorString, Any(std::string("Brenthaval")));
  metadata.set(kAppCopyrightString, Any(std::string("none")));
  metadata.set(kAppUrlString, Any(std::string("https://example.com")));
  return metadata;
}


// The application's start in the order of SDL's init callback: the host, the metadata, SDL's
// video, an SDL render back end (device in debug mode), "gui", the types of `bindTypes`, the
// System started, then the main window of `windowSize` points (320 x 240 unless given). Runs
// under the test set-up's Xvfb; the user's data folder is a temporary one.
class WindowHostTest : public fyrne::testing::TypeDbTest {
protected:
  // Longer than one frame of any display (the GUI paces frames to the display's rate).
  static constexpr Uint32 kHeldFrameWaitMs = 20;

  explicit WindowHostTest(gfx::Vector2<int> windowSize = {320, 240}) : m_windowSize(windowSize) {}

  // Binds further types between the load of "gui" and the start.
  virtual void bindTypes() {}

  void SetUp() override {
    TypeDbTest::SetUp();
    gfx::testing::keepVulkanDriverLoaded();
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", m_folder.native("data").string());
    host = std::make_unique<backend::SDLStandaloneInstance>();
    Result<Nothing> metadata = host->backend().setAppMetadata(fullMetadata());
    ASSERT_TRUE(metadata) << metadata.error().message();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) << SDL_GetError();
    // Tests take the clipboard through SDL itself (clearing it, say), not through the back end,
    // which would install this: the server's other clients' requests then reach this process,
    // and an answer to a requestor window that closed meanwhile must not end the test.
    backend::tolerateVanishedClipboardRequestors();
    gfx::registerFilterParamsTypes();
    render = std::make_shared<gfx::SDLRenderBackend>();
    Result<Nothing> initialized = render->init(true);
    ASSERT_TRUE(initialized) << initialized.error().message();
    host->backend().setRenderBackend(render);
    Result<GuiModule*> loaded = host->loadGuiModule();
    ASSERT_TRUE(loaded) << loaded.error().message();
    gui = *loaded;
    bindTypes();
    (*host->system().getModule<vfs::VfsModule>())->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
    ASSERT_TRUE(host->system().start());
    WindowOptions options;
    options.size = m_windowSize;
    Result<Window> made = gui->getOrCreateMainWindow("host test", options);
    ASSERT_TRUE(made) << made.error().message();
    window = made->lock();
    sdl = dynamic_cast<backend::SDLNativeWindow&>(window->nativeWindow()).sdlWindow();
    SDL_SyncWindow(sdl);
    frame();
  }
  void TearDown() override {
    window.reset();
    if (host != nullptr) {
      host->system().stop();
    }
    host.reset();
    if (render != nullptr) {
      render->shutdown();
    }
    render.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    TypeDbTest::TearDown();
  }

  // Hands SDL's queued events to the host, as SDL's event callback does.
  void pump() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      host->handleEvent(event);
    }
  }
  // One iteration of SDL's main loop: events, then one tick of the System.
  void frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      pump();
      tickDrawing();
    }
  }
  // One tick that spans at least a display frame of real time, as a pass of the program's loop
  // does while work is pending (a tick that draws nothing takes next to no time, and a worker's
  // load would otherwise still be running after the few ticks a test allows it). When the window
  // wanted a frame that the display's pace held back (the last frame was less than a display
  // frame ago), it ticks again after that wait, so that what the test changed shows.
  void tickDrawing() {
    gui::detail::GuiRegistry* registry = window != nullptr ? &window->dom().registry() : nullptr;
    const std::uint64_t drawn = registry != nullptr ? registry->ctx().get<gui::detail::FrameTiming>().drawn : 0;
    host->system().tick();
    if (registry == nullptr || registry->ctx().get<gui::detail::FrameTiming>().drawn != drawn) {
      return;
    }
    SDL_Delay(kHeldFrameWaitMs);
    if (gui::detail::frameDue(*registry, guiClockNow())) {
      host->system().tick();
    }
  }
  // frame() for the test's own pushed events only: the queue is not refilled from the X server,
  // whose real pointer (entering or leaving as other tests' windows come and go) would otherwise
  // end a drag the test is driving.
  void framePushed(int count = 1) {
    for (int i = 0; i < count; ++i) {
      SDL_Event event;
      while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) == 1) {
        host->handleEvent(event);
      }
      tickDrawing();
    }
  }
  void push(SDL_Event event) { ASSERT_TRUE(SDL_PushEvent(&event)) << SDL_GetError(); }
  void pushButton(bool down, float x, float y, std::uint8_t button = SDL_BUTTON_LEFT) {
    ASSERT_TRUE(testing::pushMouseButton(sdl, down, x, y, button)) << SDL_GetError();
  }
  void pushKey(SDL_Keycode key, SDL_Keymod mods = SDL_KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.windowID = SDL_GetWindowID(sdl);
    event.key.key = key;
    event.key.mod = mods;
    event.key.down = true;
    push(event);
  }
  void pushMotion(float x, float y, float dx, float dy) {
    ASSERT_TRUE(testing::pushMouseMotion(sdl, x, y, dx, dy)) << SDL_GetError();
  }
  void pushWheel(float x, float y, float delta) {
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_WHEEL;
    event.wheel.windowID = SDL_GetWindowID(sdl);
    event.wheel.y = delta;
    event.wheel.mouse_x = x;
    event.wheel.mouse_y = y;
    push(event);
  }
  // Queues a GUI event on the window, as the translation does, and ticks once without taking
  // SDL's events: the real pointer of the X server (over the window or not, as other tests'
  // windows come and go) must not follow the test's own events.
  template <typename E>
  void deliver(E event) {
    window->eventManager().queueEvent(std::move(event));
    host->system().tick();
  }

  Element root() { return window->dom().root(); }
  Element body() { return root().children().target(); }
  // A box of the tag at (x, y) of the size, in "#body".
  Element addBox(TagId tag, float x, float y, float width, float height, const Element& parent = {}) {
    Element box = Element::create(&window->dom().registry(), tag);
    box.setProp(prop("left"), Any(Length{x, Length::Unit::kPoints}));
    box.setProp(prop("top"), Any(Length{y, Length::Unit::kPoints}));
    box.setProp(prop("width"), Any(Length{width, Length::Unit::kPoints}));
    box.setProp(prop("height"), Any(Length{height, Length::Unit::kPoints}));
    (parent.isValid() ? parent : body()).children().append(box);
    return box;
  }
  gui::detail::TransformState* placement(const Element& element) {
    return window->dom().registry().try_get<gui::detail::TransformState>(element.entity());
  }
  const gui::detail::RootNodeState& rootState() { return window->dom().registry().get_or_emplace<gui::detail::RootNodeState>(root().entity()); }

  // Layer 1 of the window's context, read back after the last frame.
  gfx::Image readLayer1() {
    gfx::Image image;
    gfx::RenderContext* context = window->nativeWindow().renderContext();
    if (context == nullptr) {
      ADD_FAILURE() << "no render context";
      return image;
    }
    auto texture = context->layerTexture({1});
    EXPECT_TRUE(texture);
    if (texture) {
      Result<Nothing> read = render->readTexture(*texture, image);
      EXPECT_TRUE(read) << read.error().message();
    }
    return image;
  }
  static gfx::Color4<int> pixel(const gfx::Image& image, int x, int y) {
    const auto at = static_cast<std::size_t>((y * image.size.x + x) * 4);
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
  }

  std::unique_ptr<backend::SDLStandaloneInstance> host;
  std::shared_ptr<gfx::SDLRenderBackend> render;
  GuiModule* gui = nullptr;
  std::shared_ptr<gui::detail::DomWindow> window;
  SDL_Window* sdl = nullptr;

private:
  gfx::Vector2<int> m_windowSize;
  vfs::test::TempFolder m_folder;
  vfs::test::EnvironmentGuard m_environment;
};

}  // namespace fyrne::gui::testing
