#pragma once

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>

#include <memory>

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gui::backend {
class SDLStandaloneSingletonInstance;
}

namespace qeth::program {

// The identifier of the single-instance guard, also the URL scheme the first instance
// registers for the sign-in redirect.
inline constexpr const char* kAppId = "brenthaval-doravin";

// What the callbacks share, handed to SDL as the application state. The host owns the System;
// the render back end is shut down after the host is gone.
struct Program {
  std::unique_ptr<fyrne::gui::backend::SDLStandaloneSingletonInstance> host;
  std::shared_ptr<fyrne::gfx::RenderBackend> render;
};

// SDL's four main callbacks. init builds the host and either starts the System with "gui" and
// "app" (first instance: SDL_APP_CONTINUE) or starts events only and hands its command line to
// the running instance (later instance: SDL_APP_SUCCESS, SDL_APP_FAILURE when the hand-over was
// lost); every start failure is one critical line on "app" and SDL_APP_FAILURE. iterate polls
// the hand-over channel, ends once a quit was confirmed, else sets flush-to-zero, runs one
// tick and sleeps until the next pass is due (SDLStandaloneInstance::waitForNextPass). event forwards the platform event to the host. quit stops the System and frees the
// state. Main thread only.
SDL_AppResult appInit(void** appstate, int argc, char** argv);
SDL_AppResult appIterate(void* appstate);
SDL_AppResult appEvent(void* appstate, SDL_Event* event);
void appQuit(void* appstate, SDL_AppResult result);

// Runs the program on SDL's main callbacks with the process's own arguments (on Linux SDL
// cannot read them itself); the exit code: 0 after a normal end or a delivered hand-over, 1
// after a failure.
int runProgram(int argc, char** argv);

}  // namespace qeth::program
