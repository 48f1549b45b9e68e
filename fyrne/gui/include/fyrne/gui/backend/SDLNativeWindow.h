#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fyrne/gui/NativeWindow.h"

struct SDL_Window;

namespace fyrne::gui::backend {

// A native window over an SDL window and the drawing context the render back end made for it.
// Used on the main thread. SDL's failures are not reported: getters answer their zero values
// (1.0 for scales and opacity), setters pass SDL's answer on where they return one.
class SDLNativeWindow final : public NativeWindow {
public:
  // Takes ownership of both; `window` must not be null and must have an id.
  SDLNativeWindow(SDL_Window* window, std::unique_ptr<gfx::RenderContext> context);
  SDLNativeWindow(const SDLNativeWindow&) = delete;
  SDLNativeWindow& operator=(const SDLNativeWindow&) = delete;
  ~SDLNativeWindow() override;

  void* nativeHandle() const override;
  bool isValid() const override { return m_sdlWindowId != 0; }
  std::uint32_t windowId() const override { return m_sdlWindowId; }
  gfx::RenderContext* renderContext() override { return m_window != nullptr ? m_context.get() : nullptr; }
  std::uint32_t displayId() const override;
  void setTitle(const std::string& title) override;
  std::string_view title() const override;
  void setPosition(int x, int y) override;
  gfx::Vector2<int> position() const override;
  void setSize(int width, int height) override;
  gfx::Vector2<int> size() const override;
  void setSizeLimits(gfx::Vector2<int> minSize, gfx::Vector2<int> maxSize) override;
  SizeLimits sizeLimits() const override;
  float pixelScale() const override;
  float displayScale() const override;
  void setZoom(float zoom) override;
  float zoom() const override { return m_zoom; }
  float contentScale() const override;
  gfx::Vector2<int> guiSize() const override;
  gfx::Vector2<int> pixelSize() const override;
  void destroy() override;
  bool show() override;
  bool hide() override;
  bool raise() override;
  void flash() override;
  void flashUntilFocused() override;
  bool maximize() override;
  bool minimize() override;
  bool restore() override;
  bool setFullscreen(bool fullscreen) override;
  void setAlwaysOnTop(bool onTop) override;
  bool isAlwaysOnTop() const override;
  void setOpacity(float opacity) override;
  float opacity() const override;
  void startTextInput() override;
  // SDL keeps no composition of its own to drop.
  void cancelTextComposition() override {}
  void setTextInputArea(gfx::Rect<float> area, float cursor) override;
  void stopTextInput() override;
  bool isRelativeMouseMode() const override;
  void setRelativeMouseMode(bool on) override;
  gfx::Vector2<float> mousePosition() const override;
  KeyModifierState keyModifiers() const override;
  bool warpMouse(float x, float y) override;
  bool hasMouseFocus() const override;
  void updateDisplayScale() override;
  WindowState windowState() const override;
  // The X server's auto-repeat timing when the window is on X11.
  std::optional<KeyRepeat> keyRepeat() const override;

  // Null once destroyed.
  SDL_Window* sdlWindow() const noexcept { return m_window; }

private:
  // Refreshes the title, position and size kept for windowState().
  void cacheState() const;

  SDL_Window* m_window;
  std::uint32_t m_sdlWindowId;
  std::unique_ptr<gfx::RenderContext> m_context;  // released by destroy(), deleted with the object
  float m_zoom = 1.0F;
  float m_inverseZoom = 1.0F;
  float m_inverseDisplayScale = 1.0F;
  gfx::Vector2<float> m_savedMousePosition;  // window coordinates, where relative mode began
  // What windowState() answers once the window is gone.
  mutable std::string m_title;
  mutable gfx::Vector2<int> m_position;
  mutable gfx::Vector2<int> m_size;
};

}  // namespace fyrne::gui::backend
