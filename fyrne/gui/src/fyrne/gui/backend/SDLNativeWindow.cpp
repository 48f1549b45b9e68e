/*
 * Wraps one SDL window and its render context, and answers for its geometry, scale, focus and
 * input state. destroy() ends both and clears m_window; calls made after that do nothing or return
 * neutral values. The zoom and the display scale are kept as inverses for converting to GUI units,
 * while the context receives their product as its content scale. Title, position and size are
 * cached at destruction, so windowState() can still report them later.
 */
#include "fyrne/gui/backend/SDLNativeWindow.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/RenderContext.h"
#include "backend/SDLEventTranslation.h"
#include "backend/SDLKeyRepeat.h"

namespace fyrne::gui::backend {
namespace {

// Limits for setZoom(). As the lower one is above zero, the inverse zoom stays finite, between
// 0.25 and 10.
constexpr float kMinZoom = 0.1F;
constexpr float kMaxZoom = 4.0F;

}  // namespace

SDLNativeWindow::SDLNativeWindow(SDL_Window* window, std::unique_ptr<gfx::RenderContext> context)
    : m_window(window), m_sdlWindowId(0), m_context(std::move(context)) {
  FYRNE_ASSERT(m_window != nullptr);
  // SDL gives no live window the id 0, so 0 can stand for a destroyed one. The id is read only
  // after the null check.
  m_sdlWindowId = SDL_GetWindowID(m_window);
  FYRNE_ASSERT(m_sdlWindowId != 0U);
}

SDLNativeWindow::~SDLNativeWindow() { destroy(); }

void* SDLNativeWindow::nativeHandle() const {
  if (m_window == nullptr) {
    return nullptr;
  }
  const SDL_PropertiesID properties = SDL_GetWindowProperties(m_window);
  // Under X11 this property is not set and the lookup returns its null default, so the X11 number
  // is read instead. With neither, that number is 0 and the result is null.
  if (void* surface = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_WAYLAND_SURFACE_POINTER, nullptr)) {
    return surface;
  }
  // An X11 window is a number; it travels in the pointer's bits.
  const Sint64 x11 = SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(x11));
}

std::uint32_t SDLNativeWindow::displayId() const { return m_window != nullptr ? SDL_GetDisplayForWindow(m_window) : 0; }

void SDLNativeWindow::setTitle(const std::string& title) {
  if (m_window != nullptr) {
    SDL_SetWindowTitle(m_window, title.c_str());
  }
}

// The view points into SDL's own string: copy it, as cacheState() does, before the title changes
// or the window is destroyed.
std::string_view SDLNativeWindow::title() const {
  const char* title = m_window != nullptr ? SDL_GetWindowTitle(m_window) : nullptr;
  return title != nullptr ? std::string_view(title) : std::string_view();
}

void SDLNativeWindow::setPosition(int x, int y) {
  if (m_window != nullptr) {
    SDL_SetWindowPosition(m_window, x, y);
  }
}

gfx::Vector2<int> SDLNativeWindow::position() const {
  gfx::Vector2<int> position;
  if (m_window == nullptr || !SDL_GetWindowPosition(m_window, &position.x, &position.y)) {
    return {};
  }
  return position;
}

void SDLNativeWindow::setSize(int width, int height) {
  if (m_window != nullptr) {
    SDL_SetWindowSize(m_window, width, height);
  }
}

gfx::Vector2<int> SDLNativeWindow::size() const {
  gfx::Vector2<int> size;
  if (m_window == nullptr || !SDL_GetWindowSize(m_window, &size.x, &size.y)) {
    return {};
  }
  return size;
}

// Zeros are passed on as well, unlike in createWindow(), so (0, 0) lifts a limit set earlier.
void SDLNativeWindow::setSizeLimits(gfx::Vector2<int> minSize, gfx::Vector2<int> maxSize) {
  if (m_window != nullptr) {
    SDL_SetWindowMinimumSize(m_window, minSize.x, minSize.y);
    SDL_SetWindowMaximumSize(m_window, maxSize.x, maxSize.y);
  }
}

NativeWindow::SizeLimits SDLNativeWindow::sizeLimits() const {
  SizeLimits limits;
  if (m_window != nullptr) {
    SDL_GetWindowMinimumSize(m_window, &limits.min.x, &limits.min.y);
    SDL_GetWindowMaximumSize(m_window, &limits.max.x, &limits.max.y);
  }
  return limits;
}

float SDLNativeWindow::pixelScale() const {
  if (m_window == nullptr) {
    return 1.0F;
  }
  // Converts SDL's window coordinates to GUI units: the density leads to pixels, then zoom and
  // display scale are divided out. With density 2, zoom 2 and display scale 2 the factor is 0.5,
  // so x = 300 becomes 150.
  return SDL_GetWindowPixelDensity(m_window) * m_inverseZoom * m_inverseDisplayScale;
}

float SDLNativeWindow::displayScale() const {
  if (m_window == nullptr) {
    return 1.0F;
  }
  const float scale = SDL_GetWindowDisplayScale(m_window);
  // SDL reports a failure as 0. The fallback of 1 keeps the division in updateDisplayScale()
  // valid.
  return scale > 0.0F ? scale : 1.0F;
}

void SDLNativeWindow::setZoom(float zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // Compared after clamping, so a request for 8 at zoom 4 changes nothing.
  if (zoom == m_zoom) {
    return;
  }
  // The context takes display scale times zoom: 1.5 and 2 give 3. Without a context the zoom is
  // still stored for the conversions.
  if (m_window != nullptr && m_context != nullptr) {
    m_context->setContentScale(displayScale() * zoom);
  }
  m_zoom = zoom;
  m_inverseZoom = 1.0F / zoom;
}

float SDLNativeWindow::contentScale() const {
  return m_window != nullptr && m_context != nullptr ? m_context->contentScale() : 0.0F;
}

gfx::Vector2<int> SDLNativeWindow::guiSize() const {
  const gfx::Vector2<int> pixels = pixelSize();
  // Cuts to a whole number after each factor, not once at the end. At zoom 2 and display scale
  // 1.5, 999 pixels become 499 and then 332, where a single product would give 333.
  const auto toGui = [&](int length) {
    const auto zoomed = static_cast<int>(static_cast<float>(length) * m_inverseZoom);
    return static_cast<int>(static_cast<float>(zoomed) * m_inverseDisplayScale);
  };
  return {toGui(pixels.x), toGui(pixels.y)};
}

gfx::Vector2<int> SDLNativeWindow::pixelSize() const {
  gfx::Vector2<int> size;
  if (m_window == nullptr || !SDL_GetWindowSizeInPixels(m_window, &size.x, &size.y)) {
    return {};
  }
  return size;
}

void SDLNativeWindow::destroy() {
  if (m_window == nullptr) {
    return;
  }
  // Has to run while the window exists, because windowState() has nothing but this copy
  // afterwards.
  cacheState();
  // The context claimed the window for the back end's device; it lets go before the window goes.
  if (m_context != nullptr) {
    m_context->release();
  }
  // The member is cleared before SDL starts destroying, so a call arriving meanwhile already finds
  // no window.
  SDL_DestroyWindow(std::exchange(m_window, nullptr));
  m_sdlWindowId = 0;
}

bool SDLNativeWindow::show() { return m_window != nullptr && SDL_ShowWindow(m_window); }
bool SDLNativeWindow::hide() { return m_window != nullptr && SDL_HideWindow(m_window); }
bool SDLNativeWindow::raise() { return m_window != nullptr && SDL_RaiseWindow(m_window); }

void SDLNativeWindow::flash() {
  if (m_window != nullptr) {
    SDL_FlashWindow(m_window, SDL_FLASH_BRIEFLY);
  }
}

void SDLNativeWindow::flashUntilFocused() {
  if (m_window != nullptr) {
    SDL_FlashWindow(m_window, SDL_FLASH_UNTIL_FOCUSED);
  }
}

bool SDLNativeWindow::maximize() { return m_window != nullptr && SDL_MaximizeWindow(m_window); }
bool SDLNativeWindow::minimize() { return m_window != nullptr && SDL_MinimizeWindow(m_window); }
bool SDLNativeWindow::restore() { return m_window != nullptr && SDL_RestoreWindow(m_window); }
bool SDLNativeWindow::setFullscreen(bool fullscreen) { return m_window != nullptr && SDL_SetWindowFullscreen(m_window, fullscreen); }

void SDLNativeWindow::setAlwaysOnTop(bool onTop) {
  if (m_window != nullptr) {
    SDL_SetWindowAlwaysOnTop(m_window, onTop);
  }
}

bool SDLNativeWindow::isAlwaysOnTop() const {
  return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
}

void SDLNativeWindow::setOpacity(float opacity) {
  if (m_window != nullptr) {
    SDL_SetWindowOpacity(m_window, opacity);
  }
}

float SDLNativeWindow::opacity() const {
  if (m_window == nullptr) {
    return 1.0F;
  }
  const float opacity = SDL_GetWindowOpacity(m_window);
  // SDL signals failure with a negative opacity, which is reported as fully opaque.
  return opacity >= 0.0F ? opacity : 1.0F;
}

void SDLNativeWindow::startTextInput() {
  if (m_window != nullptr) {
    SDL_StartTextInput(m_window);
  }
}

void SDLNativeWindow::setTextInputArea(gfx::Rect<float> area, float cursor) {
  if (m_window == nullptr) {
    return;
  }
  // No scale is applied: the area goes to SDL as window coordinates, cut to whole units, with the
  // cursor measured from the area's left edge.
  const SDL_Rect rect{static_cast<int>(area.xy.x), static_cast<int>(area.xy.y), static_cast<int>(area.wh.x),
                      static_cast<int>(area.wh.y)};
  SDL_SetTextInputArea(m_window, &rect, static_cast<int>(cursor));
}

void SDLNativeWindow::stopTextInput() {
  if (m_window != nullptr) {
    SDL_StopTextInput(m_window);
  }
}

bool SDLNativeWindow::isRelativeMouseMode() const { return m_window != nullptr && SDL_GetWindowRelativeMouseMode(m_window); }

void SDLNativeWindow::setRelativeMouseMode(bool on) {
  if (m_window == nullptr) {
    return;
  }
  if (on) {
    // Saved before the mode starts: mousePosition() reports this place while the mode is on, and
    // the pointer returns to it at the end.
    SDL_GetMouseState(&m_savedMousePosition.x, &m_savedMousePosition.y);
    SDL_SetWindowRelativeMouseMode(m_window, true);
  } else if (SDL_GetWindowRelativeMouseMode(m_window)) {
    SDL_SetWindowRelativeMouseMode(m_window, false);
    // Done only if the mode was really on; otherwise a needless switch-off would throw the pointer
    // back to an old position.
    SDL_WarpMouseInWindow(m_window, m_savedMousePosition.x, m_savedMousePosition.y);
  }
}

gfx::Vector2<float> SDLNativeWindow::mousePosition() const {
  if (m_window == nullptr) {
    return {};
  }
  gfx::Vector2<float> position = m_savedMousePosition;
  if (!SDL_GetWindowRelativeMouseMode(m_window)) {
    SDL_GetMouseState(&position.x, &position.y);
  }
  // The saved and the current position are both in window coordinates, so one factor suits either.
  const float scale = pixelScale();
  return {position.x * scale, position.y * scale};
}

KeyModifierState SDLNativeWindow::keyModifiers() const {
  return m_window != nullptr ? toKeyModifiers(SDL_GetModState()) : KeyModifierState{};
}

bool SDLNativeWindow::warpMouse(float x, float y) {
  if (m_window == nullptr) {
    return false;
  }
  // Takes window coordinates, not the GUI units mousePosition() returns. SDL reports no outcome,
  // so true means only that there was a window.
  SDL_WarpMouseInWindow(m_window, x, y);
  return true;
}

bool SDLNativeWindow::hasMouseFocus() const {
  return m_window != nullptr && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MOUSE_FOCUS) != 0;
}

void SDLNativeWindow::updateDisplayScale() {
  if (m_window == nullptr) {
    return;
  }
  const float scale = displayScale();
  // pixelScale() and guiSize() work from this cached inverse, so a new display scale reaches them
  // only through this call.
  m_inverseDisplayScale = 1.0F / scale;
  if (m_context != nullptr) {
    m_context->setContentScale(scale * m_zoom);
  }
}

std::optional<KeyRepeat> SDLNativeWindow::keyRepeat() const { return readKeyRepeat(m_window); }

WindowState SDLNativeWindow::windowState() const {
  // Without a window the cache must stay untouched: refreshing it would replace the state kept by
  // destroy() with empty values.
  if (m_window != nullptr) {
    cacheState();
  }
  return WindowState{m_title, m_position, m_size};
}

void SDLNativeWindow::cacheState() const {
  m_title = std::string(title());
  m_position = position();
  m_size = size();
}

}  // namespace fyrne::gui::backend
