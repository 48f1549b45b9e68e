// A small application that SDL drives through its main callbacks, in the order the real program
// uses the window host: the host, the metadata, SDL's video, the render back end, "gui", the
// program's own module, the System started. Its module opens the main window with a document
// holding one button. The program clicks the button through SDL's queue, then asks SDL to quit;
// no listener prevents it, so the window closes, the quit is confirmed and the next frame ends
// the program with success. It prints what it saw; the test reads that line.
#define SDL_MAIN_USE_CALLBACKS 1

#include <fyrne/System.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/NativeWindow.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/backend/SDLStandaloneInstance.h>
#include <fyrne/gui/events/MouseClickEvent.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_main.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dom/DomWindow.h"
#include "host/HostProgramSteps.h"
#include "support/SdlMouseButton.h"

namespace {

using fyrne::gui::Element;

constexpr int kFrameLimit = 2000;
constexpr const char* kDocument = R"(<GuiDocument>
  <ElementTree>
    <button id="ok" left="20" top="20" width="100" height="40" tabIndex="0"/>
  </ElementTree>
</GuiDocument>)";

// The program's module: at start it opens the main window and loads the document into it.
class HostCallbacksModule : public fyrne::Module<fyrne::StringId{"hostCallbacks"}> {
public:
  static void bindTypes(fyrne::TypeDb&) {}

  fyrne::Result<fyrne::Nothing> postStart() override {
    fyrne::Result<fyrne::gui::GuiModule*> gui = getModule<fyrne::gui::GuiModule>();
    if (!gui) {
      return gui.error();
    }
    fyrne::gui::WindowOptions options;
    options.size = {320, 240};
    fyrne::Result<fyrne::gui::Window> window = (*gui)->getOrCreateMainWindow("host callbacks", options);
    if (!window) {
      return window.error();
    }
    mainWindow = window->lock();
    return fyrne::gui::loadDocument(mainWindow->document(), kDocument, fyrne::Path("res:/"), nullptr);
  }

  std::shared_ptr<fyrne::gui::detail::DomWindow> mainWindow;
};

struct App {
  std::unique_ptr<fyrne::gui::backend::SDLStandaloneInstance> host;
  std::shared_ptr<fyrne::gfx::SDLRenderBackend> render;
  HostCallbacksModule* module = nullptr;
  fyrne::gui::GuiEventHandler<fyrne::gui::events::MouseClickEvent> clickListener;
  int clicks = 0;
  int frames = 0;
  bool quitPushed = false;
};

SDL_AppResult fail(const std::string& message) {
  std::fprintf(stderr, "host callbacks: %s\n", message.c_str());
  return SDL_APP_FAILURE;
}

}  // namespace

SDL_AppResult SDL_AppInit(void** appstate, int, char**) {
  // The Vulkan loader unloads the driver with the last instance, and the leak checker would
  // report the blocks the driver keeps for the process: held loaded, they stay reachable.
  [[maybe_unused]] static void* const driver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  auto* app = new App;
  *appstate = app;
  app->host = std::make_unique<fyrne::gui::backend::SDLStandaloneInstance>();
  fyrne::Result<std::shared_ptr<fyrne::gfx::SDLRenderBackend>> render =
      fyrne::gui::testing::startHostWithVideo(*app->host, "hostcallbacks");
  if (!render) {
    return fail(std::string(render.error().message()));
  }
  app->render = *render;
  fyrne::Result<HostCallbacksModule*> module = app->host->system().loadModule<HostCallbacksModule>();
  if (!module) {
    return fail(std::string(module.error().message()));
  }
  app->module = *module;
  if (fyrne::Result<fyrne::Nothing> started = app->host->system().start(); !started) {
    return fail(std::string(started.error().message()));
  }
  const Element button = app->module->mainWindow->document().findById("ok");
  if (!button.isValid()) {
    return fail("the document's button is missing");
  }
  app->clickListener.listen(button, false, [app](const fyrne::gui::events::MouseClickEvent&) { ++app->clicks; });
  return SDL_APP_CONTINUE;
}

SDL_AppResult SDL_AppIterate(void* appstate) {
  auto* app = static_cast<App*>(appstate);
  if (app->host->quitRequested()) {
    std::printf("host callbacks: %d click(s), quit confirmed after %s\n", app->clicks,
                app->module->mainWindow->nativeWindow().isValid() ? "the window stayed open" : "the window closed");
    return SDL_APP_SUCCESS;
  }
  if (++app->frames > kFrameLimit) {
    return fail("no confirmed quit after " + std::to_string(kFrameLimit) + " frames");
  }
  SDL_Window* window = SDL_GetWindowFromID(app->module->mainWindow->nativeWindow().windowId());
  if (app->frames == 3 && window != nullptr) {
    fyrne::gui::testing::pushMouseButton(window, true, 50, 30);
    fyrne::gui::testing::pushMouseButton(window, false, 50, 30);
  }
  if (app->frames > 3 && app->clicks > 0 && !app->quitPushed) {
    SDL_Event quit{};
    quit.type = SDL_EVENT_QUIT;
    SDL_PushEvent(&quit);
    app->quitPushed = true;
  }
  app->host->system().tick();
  return SDL_APP_CONTINUE;
}

SDL_AppResult SDL_AppEvent(void* appstate, SDL_Event* event) {
  return fyrne::gui::testing::forwardHostEvent<App>(appstate, event);
}

void SDL_AppQuit(void* appstate, SDL_AppResult) { fyrne::gui::testing::endHost<App>(appstate); }
