#include "fyrne/gui/backend/SDLNativeWindow.h"

#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>

#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/RenderContext.h"

namespace fyrne::gui::backend {

SDLNativeWindow::SDLNativeWindow(SDL_Window* window, std::unique_ptr<gfx::RenderContext> context)
    : m_window(window), m_context(std::move(context)), m_id(0) {
  FYRNE_ASSERT(m_window != nullptr);
  m_id = SDL_GetWindowID(m_window);
}

SDLNativeWindow::~SDLNativeWindow() { destroy(); }

bool SDLNativeWindow::hasMouseFocus() const { return m_window != nullptr && SDL_GetMouseFocus() == m_window; }

WindowState SDLNativeWindow::windowState() const {
  if (m_window == nullptr) {
    return m_lastState;
  }
  WindowState state;
  const char* title = SDL_GetWindowTitle(m_window);
  state.name = title != nullptr ? title : "";
  SDL_GetWindowPosition(m_window, &state.position.x, &state.position.y);
  SDL_GetWindowSize(m_window, &state.size.x, &state.size.y);
  return state;
}

void SDLNativeWindow::destroy() {
  if (m_window == nullptr) {
    return;
  }
  m_lastState = windowState();
  if (m_context != nullptr) {
    m_context->release();
    m_context.reset();
  }
  SDL_DestroyWindow(std::exchange(m_window, nullptr));
  m_id = 0;
}

}  // namespace fyrne::gui::backend
