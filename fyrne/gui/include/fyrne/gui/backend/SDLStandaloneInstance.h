#pragma once

#include <SDL3/SDL_events.h>

#include <memory>

#include "fyrne/EventListener.h"
#include "fyrne/Result.h"
#include "fyrne/gui/events/AppQuitEvent.h"

namespace spdlog {
class logger;
}

namespace fyrne {
class System;
}

namespace fyrne::gui {
class GuiModule;
}

namespace fyrne::gui::backend {

class SDLGuiBackend;

// The host of an application that SDL drives through its main callbacks. It owns the SDL GUI
// back end and the System (with "core" loaded), records the constructing thread as the main
// thread, loads "gui", routes every SDL event to the window it belongs to and remembers a
// confirmed quit, which the per-frame callback reads to end the application.
//
// The application's callbacks use it in this order: init constructs it, sets the metadata
// (SDLGuiBackend::setAppMetadata), starts SDL's video, assigns the render back end, calls
// loadGuiModule, loads its own module and starts the System (or, for a process that only hands
// its command line over, calls startEventsOnly); every frame ends the application once
// quitRequested() holds, else ticks the System; every SDL event goes to handleEvent; quit stops
// the System and destroys the host. Main thread only.
class SDLStandaloneInstance {
public:
  // Sets SDL's four input hints (before SDL_Init), installs SDL's log forwarding, builds the
  // System and loads "core"; a failed load marks the System so that its start is refused.
  SDLStandaloneInstance();
  SDLStandaloneInstance(const SDLStandaloneInstance&) = delete;
  SDLStandaloneInstance& operator=(const SDLStandaloneInstance&) = delete;
  // The back end first, then the quit listener; the System stops (once more) and goes last.
  virtual ~SDLStandaloneInstance() = default;

  // Loads "gui" over the back end, which must hold a render back end; the loaded module again
  // on a second call.
  Result<GuiModule*> loadGuiModule();
  // SDL's events without video, the no-op render back end, "gui", and a started System.
  // "Failed to initialize SDL".
  Result<Nothing> startEventsOnly();
  // Hands an SDL event to the window it belongs to (a warning and nothing else when that
  // window is gone), or to the System when it belongs to none. After loadGuiModule.
  void handleEvent(const SDL_Event& event);

  // After a pass of the main loop: sleeps until the next pass is due (LoopSchedule: a wanted
  // frame, a timer, an action queue with work), an SDL event arrives, or at most a quarter
  // second passed. Returns at once when a pass is due now.
  void waitForNextPass();

  SDLGuiBackend& backend() noexcept { return *m_backend; }
  System& system() noexcept { return *m_system; }
  // Set once a confirmed AppQuitEvent was dispatched on the System's event manager.
  bool quitRequested() const noexcept { return m_quitRequested; }

private:
  // Destroyed in reverse order: the back end, the quit listener, the logger, then the System,
  // which stops first (after the quit callback's stop it only dispatches a ShutdownEvent).
  std::unique_ptr<System> m_system;
  GuiModule* m_guiModule = nullptr;  // owned by the System
  std::shared_ptr<spdlog::logger> m_logger;  // "gui.backend.standalone"
  bool m_quitRequested = false;
  EventHandler<events::AppQuitEvent> m_quitListener;
  std::unique_ptr<SDLGuiBackend> m_backend;
};

}  // namespace fyrne::gui::backend
