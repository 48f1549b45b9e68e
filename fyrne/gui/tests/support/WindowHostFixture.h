#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_video.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "fyrne/AppMetadata.h"
#include "fyrne/Attributes.h"
#include "fyrne/System.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/Window.h"
#include "fyrne/gui/WindowOptions.h"
#include "fyrne/gui/backend/SDLGuiBackend.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"
#include "fyrne/gui/backend/SDLStandaloneInstance.h"
#include "fyrne/gui/detail/DomWindow.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/EnvironmentGuard.h"
#include "support/GpuFixture.h"
#include "support/TempFolder.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui::testing {

// The application metadata the host tests give the back end: every entry set.
inline Attributes fullHostMetadata() {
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
// System started, then the main window of `windowSize` points. Runs under the test set-up's
// Xvfb; the user's data folder is a temporary one.
class WindowHostFixture : public fyrne::testing::TypeDbTest {
protected:
  explicit WindowHostFixture(gfx::Vector2<int> windowSize = {320, 240}) : m_windowSize(windowSize) {}

  // Binds further types between the load of "gui" and the start.
  virtual void bindTypes() {}

  void SetUp() override {
    TypeDbTest::SetUp();
    gfx::testing::keepVulkanDriverLoaded();
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", m_folder.native("data").string());
    host = std::make_unique<backend::SDLStandaloneInstance>();
    Result<Nothing> metadata = host->backend().setAppMetadata(fullHostMetadata());
    ASSERT_TRUE(metadata) << metadata.error().message();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) << SDL_GetError();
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
      host->system().tick();
    }
  }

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
  std::shared_ptr<detail::DomWindow> window;
  SDL_Window* sdl = nullptr;

private:
  gfx::Vector2<int> m_windowSize;
  vfs::test::TempFolder m_folder;
  vfs::test::EnvironmentGuard m_environment;
};

}  // namespace fyrne::gui::testing
