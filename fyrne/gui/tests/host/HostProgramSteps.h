#pragma once

// The steps that the test programs on SDL's main callbacks share: the full start of the window
// host up to a loaded "gui", and the end in the quit callback.
#include <fyrne/AppMetadata.h>
#include <fyrne/Attributes.h>
#include <fyrne/System.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/backend/SDLStandaloneInstance.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>

#include <memory>
#include <string>

namespace fyrne::gui::testing {

// The metadata named `name`, SDL's video, the render back end and "gui"; the render back end,
// or the message of the step that failed.
inline Result<std::shared_ptr<gfx::SDLRenderBackend>> startHostWithVideo(backend::SDLStandaloneInstance& host,
                                                                           const char* name) {
  Attributes metadata;
  metadata.setString(kAppNameString, name);
  metadata.setString(kAppVersionString, "1.0");
  const std::string bundle = std::string("com.example.") + name;
  metadata.setString(kAppBundleString, bundle.c_str());
  metadata.setString(kAppCreatorString, "Brenthaval");
  metadata.setString(kAppCopyrightString, "none");
  metadata.setString(kAppUrlString, "https://example.com");
  if (Result<Nothing> set = host.backend().setAppMetadata(metadata); !set) {
    return Error("Failed to set app metadata: " + std::string(set.error().message()));
  }
  if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS)) {
    return Error(std::string(SDL_GetError()));
  }
  gfx::registerFilterParamsTypes();
  auto render = std::make_shared<gfx::SDLRenderBackend>();
  if (Result<Nothing> initialized = render->init(false); !initialized) {
    return initialized.error();
  }
  host.backend().setRenderBackend(render);
  if (Result<GuiModule*> gui = host.loadGuiModule(); !gui) {
    return gui.error();
  }
  return render;
}

// SDL's event callback: the event goes to the host. `App` holds `host` and `render`.
template <typename App>
SDL_AppResult forwardHostEvent(void* appstate, SDL_Event* event) {
  static_cast<App*>(appstate)->host->handleEvent(*event);
  return SDL_APP_CONTINUE;
}

// SDL's quit callback: the System stops, the application with its host goes, then the render
// back end shuts down.
template <typename App>
void endHost(void* appstate) {
  auto* app = static_cast<App*>(appstate);
  if (app == nullptr) {
    return;
  }
  if (app->host != nullptr) {
    app->host->system().stop();
  }
  std::shared_ptr<gfx::SDLRenderBackend> render = app->render;
  delete app;
  if (render != nullptr) {
    render->shutdown();
  }
}

}  // namespace fyrne::gui::testing
