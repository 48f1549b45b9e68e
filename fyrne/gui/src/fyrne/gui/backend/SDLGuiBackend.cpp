#include "fyrne/gui/backend/SDLGuiBackend.h"

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>

#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"

namespace fyrne::gui::backend {

SDLGuiBackend::SDLGuiBackend(std::shared_ptr<gfx::RenderBackend> renderBackend)
    : m_renderBackend(std::move(renderBackend)) {
  FYRNE_ASSERT(m_renderBackend != nullptr);
}

SDLGuiBackend::~SDLGuiBackend() {
  for (SDL_Cursor* cursor : m_cursors) {
    if (cursor != nullptr) {
      SDL_DestroyCursor(cursor);
    }
  }
}

Result<std::unique_ptr<SDLGuiBackend>> SDLGuiBackend::create() {
  Result<std::shared_ptr<gfx::RenderBackend>> render = gfx::createRenderBackend();
  if (!render) {
    return render.error();
  }
  return std::make_unique<SDLGuiBackend>(std::move(*render));
}

Result<std::shared_ptr<NativeWindow>> SDLGuiBackend::createWindow(const std::string& name, const WindowOptions& options) {
  const SDL_PropertiesID properties = SDL_CreateProperties();
  SDL_SetStringProperty(properties, SDL_PROP_WINDOW_CREATE_TITLE_STRING, name.c_str());
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_WIDTH_NUMBER, options.size.x);
  SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_HEIGHT_NUMBER, options.size.y);
  SDL_SetBooleanProperty(properties, SDL_PROP_WINDOW_CREATE_RESIZABLE_BOOLEAN, options.resizable);
  if (options.position) {
    SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_X_NUMBER, options.position->x);
    SDL_SetNumberProperty(properties, SDL_PROP_WINDOW_CREATE_Y_NUMBER, options.position->y);
  }
  SDL_Window* window = SDL_CreateWindowWithProperties(properties);
  SDL_DestroyProperties(properties);
  if (window == nullptr) {
    return Error("SDL_CreateWindow failed {}", SDL_GetError());
  }
  if (options.minSize.x != 0 || options.minSize.y != 0) {
    SDL_SetWindowMinimumSize(window, options.minSize.x, options.minSize.y);
  }
  if (options.maxSize.x != 0 || options.maxSize.y != 0) {
    SDL_SetWindowMaximumSize(window, options.maxSize.x, options.maxSize.y);
  }
  Result<std::unique_ptr<gfx::RenderContext>> context = m_renderBackend->createRenderContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    return Error("Failed to create render context for SDL window: {}", context.error().message());
  }
  return std::shared_ptr<NativeWindow>(std::make_shared<SDLNativeWindow>(window, std::move(*context)));
}

void SDLGuiBackend::setMouseCursor(MouseCursor cursor) {
  const auto index = static_cast<std::size_t>(cursor);
  if (index >= m_cursors.size()) {
    SDL_HideCursor();
    return;
  }
  // The enumeration follows SDL's system cursors one for one.
  if (m_cursors[index] == nullptr) {
    m_cursors[index] = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(index));
  }
  if (m_cursors[index] != nullptr) {
    SDL_SetCursor(m_cursors[index]);
  }
  SDL_ShowCursor();
}

}  // namespace fyrne::gui::backend
