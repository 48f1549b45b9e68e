/*
 * Sets up the program's system on SDL, waits between passes of its loop and routes SDL's events.
 * The constructor creates the backend, the system and the core module; the GUI module must then be
 * loaded, directly or through startEventsOnly(), before handleEvent() is called. Events with a
 * window go to the matching DomWindow, the others to the system's event manager.
 */
#include "fyrne/gui/backend/SDLStandaloneInstance.h"

#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_video.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "fyrne/Assert.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/System.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/gfx/DummyRenderBackend.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gui/GuiModule.h"
#include "backend/SDLEventTranslation.h"
#include "fyrne/gui/backend/SDLGuiBackend.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"
#include "dom/DomWindow.h"

namespace fyrne::gui::backend {
namespace {

// By name: SDL 3.2 has no macro for the last one but keeps any hint it is given. The three
// macOS hints do nothing elsewhere.
constexpr const char* kInputHints[] = {"SDL_MOUSE_FOCUS_CLICKTHROUGH", "SDL_MAC_SCROLL_MOMENTUM",
                                       "SDL_MAC_CTRL_CLICK_EMULATE_RIGHT_CLICK", "SDL_MAC_PRESS_AND_HOLD"};

// The longest sleep: what reaches the program without an SDL event or a request (the
// single-instance channel's messages, storage changes made on other threads) waits no longer.
constexpr auto kLongestSleep = std::chrono::milliseconds(250);

}  // namespace

void SDLStandaloneInstance::waitForNextPass() {
  using Clock = LoopSchedule::Clock;
  const Clock::time_point now = Clock::now();
  // The earlier time wins: a pass due in 40 ms is waited for in full, one due in 2 s only for 250
  // ms. A pass already due returns at once.
  const Clock::time_point next = std::min(LoopSchedule::main().takeNextPass(), now + kLongestSleep);
  if (next <= now) {
    return;
  }
  // Rounded up, so 0.4 ms left waits 1 ms; cut to 0, the loop would spin until the pass is due.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
  // Waits without taking the event: SDL's loop hands it to the event callback.
  static_cast<void>(SDL_WaitEventTimeout(nullptr, static_cast<Sint32>(wait.count())));
}

SDLStandaloneInstance::SDLStandaloneInstance()
    : m_quitListener([this](const events::AppQuitEvent& event) {
        // An unconfirmed quit is not yet an order to stop; only the final one sets the flag.
        if (event.isFinal) {
          m_quitRequested = true;
        }
      }),
      m_backend(std::make_unique<SDLGuiBackend>()) {
  SDL_SetLogOutputFunction(&SDLGuiBackend::forwardSdlLog, m_backend.get());
  for (const char* hint : kInputHints) {
    static_cast<void>(SDL_SetHint(hint, "1"));
  }
  m_system = std::make_unique<System>("fyrne", true);
  debug::ProfilerUtil::setMainThread();
  // A constructor has no result to return, so the failure is recorded in the system.
  if (!m_system->loadModule<core::CoreModule>()) {
    m_system->setCriticalError();
  }
  m_logger = getLogger("gui.backend.standalone");
  m_system->eventManager().connect<events::AppQuitEvent>(&m_quitListener);
}

Result<GuiModule*> SDLStandaloneInstance::loadGuiModule() {
  // The module receives a plain pointer, while m_backend keeps the ownership.
  Result<GuiModule*> loaded = m_system->loadModule<GuiModule>(m_backend.get());
  if (loaded) {
    m_guiModule = *loaded;
  }
  return loaded;
}

Result<Nothing> SDLStandaloneInstance::startEventsOnly() {
  if (!SDL_Init(SDL_INIT_EVENTS)) {
    return Error("Failed to initialize SDL");
  }
  gfx::registerFilterParamsTypes();
  // Only SDL's event subsystem runs here, hence the dummy, which must be in place before the GUI
  // module loads.
  m_backend->setRenderBackend(std::make_shared<gfx::DummyRenderBackend>());
  if (Result<GuiModule*> loaded = loadGuiModule(); !loaded) {
    return loaded.error();
  }
  return m_system->start();
}

void SDLStandaloneInstance::handleEvent(const SDL_Event& event) {
  FYRNE_ASSERT(m_guiModule != nullptr, "m_guiModule != nullptr");
  SDL_Window* sdlWindow = SDL_GetWindowFromEvent(&event);
  if (sdlWindow == nullptr) {
    handleSdlAppEvent(event, *m_system);
    return;
  }
  // The locked pointer keeps the DomWindow alive until its event has been translated.
  if (std::shared_ptr<detail::DomWindow> window = m_guiModule->findWindow(SDL_GetWindowID(sdlWindow)).lock()) {
    const auto* native = dynamic_cast<const SDLNativeWindow*>(&window->nativeWindow());
    if (native != nullptr && native->sdlWindow() != nullptr) {
      handleSdlWindowEvent(event, window.get());
      return;
    }
  }
  m_logger->warn("target window for event not found - if this is a hidden top level window, this can be ignored");
}

}  // namespace fyrne::gui::backend
