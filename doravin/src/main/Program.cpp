#include "main/Program.h"

// The entry is ours; SDL only provides SDL_RunApp and the callbacks loop.
#define SDL_MAIN_HANDLED 1
#include <SDL3/SDL_main.h>
#include <fmt/format.h>
#include <malloc.h>
#include <spdlog/logger.h>
#include <xmmintrin.h>

#include <cstdio>
#include <string>
#include <utility>

#include "app/AppModule.h"
#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Assert.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/backend/SDLGuiBackend.h"
#include "fyrne/gui/backend/SDLStandaloneSingletonInstance.h"
#include "fyrne/gui/events/AppStartEvent.h"

namespace qeth::program {
namespace {

using fyrne::gui::events::AppStartEvent;

// Bit 15 of MXCSR: denormal results become zero, so that fading sounds and easing curves never
// fall onto the slow path of the processor.
constexpr unsigned int kFlushToZero = 0x8000;

spdlog::logger& logger() {
  static const std::shared_ptr<spdlog::logger> app = fyrne::getLogger("app");
  return *app;
}

fyrne::Result<fyrne::Nothing> createRenderBackend(Program& program) {
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    return fyrne::Error("Failed to initialize SDL");
  }
  fyrne::gfx::registerFilterParamsTypes();
  auto render = std::make_shared<fyrne::gfx::SDLRenderBackend>();
  program.render = render;
  if (fyrne::Result<fyrne::Nothing> initialized = render->init(false); !initialized) {
    return initialized;
  }
  program.host->backend().setRenderBackend(render);
  return fyrne::Nothing{};
}

// The first instance: the application's types and metadata, SDL's video with the GPU render
// back end, "gui", "app", and the System's start.
fyrne::Result<fyrne::Nothing> startFirst(Program& program) {
  fyrne::detail::bindModuleTypes<app::AppModule>();
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  FYRNE_ASSERT(!db.isFrozen());
  const fyrne::ModuleInfo* module = db.getModule(app::AppModule::kId);
  FYRNE_ASSERT(module != nullptr && module->meta != nullptr);
  if (fyrne::Result<fyrne::Nothing> set = program.host->backend().setAppMetadata(*module->meta); !set) {
    return fyrne::Error(fmt::format("Failed to set app metadata: {}", set.error().message()));
  }
  if (fyrne::Result<fyrne::Nothing> render = createRenderBackend(program); !render) {
    return fyrne::Error(fmt::format("Failed to initialize render backend: {}", render.error().message()));
  }
  if (fyrne::Result<fyrne::gui::GuiModule*> gui = program.host->loadGuiModule(); !gui) {
    return gui.error();
  }
  if (fyrne::Result<app::AppModule*> appModule = program.host->system().loadModule<app::AppModule>(); !appModule) {
    return fyrne::Error(fmt::format("Failed to load application module: {}", appModule.error().message()));
  }
  if (fyrne::Result<fyrne::Nothing> started = program.host->system().start(); !started) {
    return fyrne::Error(fmt::format("Failed to start system: {}", started.error().message()));
  }
  return fyrne::Nothing{};
}

// A later instance: events only, then the command line to the running instance.
fyrne::Result<fyrne::Nothing> handOver(Program& program, const fyrne::Array<std::string>& args) {
  if (fyrne::Result<fyrne::Nothing> started = program.host->startEventsOnly(); !started) {
    return started;
  }
  return program.host->channel().send(AppStartEvent{true, args});
}

}  // namespace

SDL_AppResult appInit(void** appstate, int argc, char** argv) {
  // glibc gives threads malloc arenas of their own, and what a burst of work on a worker frees (a
  // catalog's pages parsed and staged, the user data copied and encoded for its save, pictures
  // decoded) stays held in that worker's arena, where the main thread's elements never reuse it:
  // with 5,000 products about 75 MB of the peak. One arena, set before any thread of the program
  // starts, lets freed memory serve whichever thread asks next.
  (void)mallopt(M_ARENA_MAX, 1);
  (void)logger();
  auto* program = new Program;
  *appstate = program;
  program->host = std::make_unique<fyrne::gui::backend::SDLStandaloneSingletonInstance>(kAppId, kAppId);
  fyrne::Array<std::string> args;
  for (int i = 0; i < argc; ++i) {
    args.push_back(argv[i]);
  }
  fyrne::gui::backend::SingleInstanceChannel& channel = program->host->channel();
  if (channel.isFirstInstance()) {
    if (fyrne::Result<fyrne::Nothing> started = startFirst(*program); !started) {
      logger().critical("{}", started.error().message());
      return SDL_APP_FAILURE;
    }
    program->host->system().eventManager().queueEvent(AppStartEvent{false, std::move(args)});
    return SDL_APP_CONTINUE;
  }
  if (fyrne::Result<fyrne::Nothing> handed = handOver(*program, args); !handed) {
    // A lost hand-over must not look delivered: a sign-in redirect would vanish silently.
    logger().critical("Failed to hand the command line over to the running instance: {}", handed.error().message());
    std::fprintf(stderr, "Doravin is already running, but this request did not reach it: %s\n",
                 std::string(handed.error().message()).c_str());
    return SDL_APP_FAILURE;
  }
  return SDL_APP_SUCCESS;
}

SDL_AppResult appIterate(void* appstate) {
  auto* program = static_cast<Program*>(appstate);
  if (program == nullptr || program->host == nullptr) {
    return SDL_APP_FAILURE;
  }
  fyrne::System& system = program->host->system();
  program->host->channel().poll(system.eventManager());
  if (program->host->quitRequested()) {
    return SDL_APP_SUCCESS;
  }
  _mm_setcsr(_mm_getcsr() | kFlushToZero);
  system.tick();
  // Nothing to do until an event, a timer or a frame that the display can show: the loop sleeps.
  program->host->waitForNextPass();
  return SDL_APP_CONTINUE;
}

SDL_AppResult appEvent(void* appstate, SDL_Event* event) {
  auto* program = static_cast<Program*>(appstate);
  if (program != nullptr && program->host != nullptr && event != nullptr) {
    program->host->handleEvent(*event);
  }
  return SDL_APP_CONTINUE;
}

void appQuit(void* appstate, SDL_AppResult) {
  auto* program = static_cast<Program*>(appstate);
  if (program == nullptr) {
    return;
  }
  if (program->host != nullptr) {
    program->host->system().stop();
  }
  // The windows and their GPU resources go with the host, before the device they came from.
  std::shared_ptr<fyrne::gfx::RenderBackend> render = std::move(program->render);
  delete program;
  if (render != nullptr) {
    render->shutdown();
  }
}

namespace {

int enterCallbacks(int argc, char** argv) {
  return SDL_EnterAppMainCallbacks(argc, argv, appInit, appIterate, appEvent, appQuit);
}

}  // namespace

int runProgram(int argc, char** argv) { return SDL_RunApp(argc, argv, enterCallbacks, nullptr); }

}  // namespace qeth::program
