#pragma once

#include <cstdint>
#include <memory>

#include "fyrne/gui/NativeWindow.h"

struct SDL_Window;

namespace fyrne::gui::backend {

// A native window over an SDL window and the drawing context the render back end made for it.
// Used on the main thread. destroy() closes it; its last geometry stays readable.
class SDLNativeWindow final : public NativeWindow {
public:
  // Takes ownership of both; `window` must not be null.
  SDLNativeWindow(SDL_Window* window, std::unique_ptr<gfx::RenderContext> context);
  SDLNativeWindow(const SDLNativeWindow&) = delete;
  SDLNativeWindow& operator=(const SDLNativeWindow&) = delete;
  ~SDLNativeWindow() override;

  std::uint32_t windowId() const override { return m_id; }
  gfx::RenderContext* renderContext() override { return m_context.get(); }
  bool hasMouseFocus() const override;
  WindowState windowState() const override;

  // Releases the drawing context and destroys the SDL window; the id becomes 0. Nothing when
  // it is closed already.
  void destroy();
  // Null once destroyed.
  SDL_Window* sdlWindow() const noexcept { return m_window; }

private:
  SDL_Window* m_window;
  std::unique_ptr<gfx::RenderContext> m_context;
  std::uint32_t m_id;
  WindowState m_lastState;  // answered once the window is gone
};

}  // namespace fyrne::gui::backend
