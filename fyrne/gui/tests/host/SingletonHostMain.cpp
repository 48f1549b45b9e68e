// A small application on SDL's main callbacks that runs once per user, in the order the real
// program uses the single-instance host: the first process starts fully and polls the hand-over
// queue before every tick; a later process starts events only, hands its command line over and
// ends, with failure when it was lost. The identifier (also the URL scheme) comes from
// $FYRNE_TEST_SINGLETON_ID. While the file named by $FYRNE_TEST_SINGLETON_HOLD exists, the first
// process does not poll. $FYRNE_TEST_SINGLETON_TIMEOUT_MS, when set, is a later process's
// hand-over timeout. A handed-over command line whose second argument is "quit" ends the first
// process. Every report line starts with "singleton: " and is flushed at once.
#define SDL_MAIN_USE_CALLBACKS 1

#include <fyrne/EventListener.h>
#include <fyrne/EventManager.h>
#include <fyrne/System.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/backend/SDLStandaloneSingletonInstance.h>
#include <fyrne/gui/events/AppStartEvent.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_main.h>
#include <SDL3/SDL_timer.h>

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "host/HostProgramSteps.h"

namespace {

using fyrne::gui::events::AppStartEvent;

class SingletonHostModule : public fyrne::Module<fyrne::StringId{"singletonHost"}> {
public:
  static void bindTypes(fyrne::TypeDb&) {}
};

struct App {
  std::unique_ptr<fyrne::gui::backend::SDLStandaloneSingletonInstance> host;
  std::shared_ptr<fyrne::gfx::SDLRenderBackend> render;
  std::optional<fyrne::EventHandler<AppStartEvent>> startListener;
  fyrne::Array<std::string> args;
  long frame = 0;
  long polledFrame = 0;  // the last frame whose poll queued an event
};

void report(const std::string& line) {
  std::printf("singleton: %s\n", line.c_str());
  std::fflush(stdout);
}

SDL_AppResult fail(const std::string& message) {
  report("failed " + message);
  return SDL_APP_FAILURE;
}

bool holding() {
  const char* hold = std::getenv("FYRNE_TEST_SINGLETON_HOLD");
  return hold != nullptr && access(hold, F_OK) == 0;
}

// The first instance's start: the host with video and "gui", the program's module and the
// System.
SDL_AppResult startFirst(App& app) {
  fyrne::Result<std::shared_ptr<fyrne::gfx::SDLRenderBackend>> render =
      fyrne::gui::testing::startHostWithVideo(*app.host, "singletonhost");
  if (!render) {
    return fail(std::string(render.error().message()));
  }
  app.render = *render;
  if (fyrne::Result<SingletonHostModule*> module = app.host->system().loadModule<SingletonHostModule>(); !module) {
    return fail(std::string(module.error().message()));
  }
  if (fyrne::Result<fyrne::Nothing> started = app.host->system().start(); !started) {
    return fail(std::string(started.error().message()));
  }
  App* self = &app;
  app.startListener.emplace([self](const AppStartEvent& event) {
    std::string line = "start " + std::string(event.isAdditionalInstance ? "1" : "0") + " frame " +
                       std::to_string(self->frame) + " polled " + std::to_string(self->polledFrame) + " args";
    for (const std::string& arg : event.args) {
      line += " " + arg;
    }
    report(line);
    if (event.isAdditionalInstance && event.args.size() > 1 && event.args[1] == "quit") {
      SDL_Event quit{};
      quit.type = SDL_EVENT_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  app.host->system().eventManager().connect<AppStartEvent>(&*app.startListener);
  app.host->system().eventManager().queueEvent(AppStartEvent{false, app.args});
  report("first");
  return SDL_APP_CONTINUE;
}

}  // namespace

SDL_AppResult SDL_AppInit(void** appstate, int argc, char** argv) {
  // Held loaded so that the leak checker sees the Vulkan driver's blocks reachable at exit.
  [[maybe_unused]] static void* const driver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  const char* id = std::getenv("FYRNE_TEST_SINGLETON_ID");
  if (id == nullptr) {
    return fail("no FYRNE_TEST_SINGLETON_ID");
  }
  auto* app = new App;
  *appstate = app;
  for (int i = 0; i < argc; ++i) {
    app->args.push_back(argv[i]);
  }
  app->host = std::make_unique<fyrne::gui::backend::SDLStandaloneSingletonInstance>(id, id);
  fyrne::gui::backend::SingleInstanceChannel& channel = app->host->channel();
  if (channel.isFirstInstance()) {
    return startFirst(*app);
  }
  if (const char* timeout = std::getenv("FYRNE_TEST_SINGLETON_TIMEOUT_MS"); timeout != nullptr) {
    channel.setHandOverTimeout(std::chrono::milliseconds(std::atol(timeout)));
  }
  if (fyrne::Result<fyrne::Nothing> started = app->host->startEventsOnly(); !started) {
    return fail(std::string(started.error().message()));
  }
  if (fyrne::Result<fyrne::Nothing> sent = channel.send(AppStartEvent{true, app->args}); !sent) {
    std::fprintf(stderr, "not handed over: %s\n", std::string(sent.error().message()).c_str());
    return fail("lost");
  }
  return SDL_APP_SUCCESS;
}

SDL_AppResult SDL_AppIterate(void* appstate) {
  auto* app = static_cast<App*>(appstate);
  if (app->host->quitRequested()) {
    report("quit");
    return SDL_APP_SUCCESS;
  }
  ++app->frame;
  if (!holding()) {
    fyrne::EventManager& events = app->host->system().eventManager();
    const std::size_t before = events.queuedCount();
    app->host->channel().poll(events);
    if (events.queuedCount() > before) {
      app->polledFrame = app->frame;
    }
  }
  app->host->system().tick();
  SDL_Delay(2);  // no window paces the frames; spare the test machine's processors
  return SDL_APP_CONTINUE;
}

SDL_AppResult SDL_AppEvent(void* appstate, SDL_Event* event) {
  return fyrne::gui::testing::forwardHostEvent<App>(appstate, event);
}

void SDL_AppQuit(void* appstate, SDL_AppResult) { fyrne::gui::testing::endHost<App>(appstate); }
