#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/KeyRepeat.h"
#include "fyrne/gui/WindowState.h"

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// A window of the platform, made by a GuiBackend; used on the main thread. The window host
// closes it with destroy(), after which its id is 0, it is not drawn again, and every operation
// does nothing and answers its zero value, but for zoom() and windowState().
//
// GUI units are window pixels divided by the zoom and the display scale; pixelScale() turns
// the platform's window coordinates into GUI units.
class NativeWindow {
public:
  struct SizeLimits {
    gfx::Vector2<int> min;
    gfx::Vector2<int> max;
  };

  virtual ~NativeWindow() = default;

  // The platform's handle of the window (a Wayland surface or an X11 window number), or null.
  virtual void* nativeHandle() const = 0;
  // Whether the window still exists (its id is not 0).
  virtual bool isValid() const = 0;
  // The platform's id of the window; 0 once it is closed.
  virtual std::uint32_t windowId() const = 0;
  // The drawing context of the window; null once it is closed.
  virtual gfx::RenderContext* renderContext() = 0;
  virtual std::uint32_t displayId() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Valid until the title changes or the window goes.
  virtual std::string_view title() const = 0;
  virtual void setPosition(int x, int y) = 0;
  virtual gfx::Vector2<int> position() const = 0;
  // The client size in window coordinates.
  virtual void setSize(int width, int height) = 0;
  virtual gfx::Vector2<int> size() const = 0;
  virtual void setSizeLimits(gfx::Vector2<int> minSize, gfx::Vector2<int> maxSize) = 0;
  virtual SizeLimits sizeLimits() const = 0;
  // Window coordinates to GUI units: pixel density / (zoom x display scale).
  virtual float pixelScale() const = 0;
  virtual float displayScale() const = 0;
  // Clamped to 0.1 to 4.0.
  virtual void setZoom(float zoom) = 0;
  virtual float zoom() const = 0;
  // The render context's scale: display scale x zoom.
  virtual float contentScale() const = 0;
  // The size in pixels in GUI units (each division truncated).
  virtual gfx::Vector2<int> guiSize() const = 0;
  virtual gfx::Vector2<int> pixelSize() const = 0;
  // Keeps the title, position and size for windowState(), releases the drawing context and
  // closes the window.
  virtual void destroy() = 0;
  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool raise() = 0;
  virtual void flash() = 0;
  virtual void flashUntilFocused() = 0;
  virtual bool maximize() = 0;
  virtual bool minimize() = 0;
  virtual bool restore() = 0;
  virtual bool setFullscreen(bool fullscreen) = 0;
  virtual void setAlwaysOnTop(bool onTop) = 0;
  virtual bool isAlwaysOnTop() const = 0;
  virtual void setOpacity(float opacity) = 0;
  virtual float opacity() const = 0;
  virtual void startTextInput() = 0;
  // Drops a composition in progress where the platform keeps one.
  virtual void cancelTextComposition() = 0;
  // The text field (GUI units) and the cursor's offset in it, for the input method's window.
  virtual void setTextInputArea(gfx::Rect<float> area, float cursor) = 0;
  virtual void stopTextInput() = 0;
  virtual bool isRelativeMouseMode() const = 0;
  // On: remembers where the pointer is; off: puts it back there.
  virtual void setRelativeMouseMode(bool on) = 0;
  // In GUI units; in relative mode where the pointer was when the mode began.
  virtual gfx::Vector2<float> mousePosition() const = 0;
  virtual KeyModifierState keyModifiers() const = 0;
  // Window coordinates.
  virtual bool warpMouse(float x, float y) = 0;
  // Whether the mouse pointer is over the window.
  virtual bool hasMouseFocus() const = 0;
  // Reads the display scale again and passes display scale x zoom to the render context.
  virtual void updateDisplayScale() = 0;
  // The window's title, position and client size now; once closed, what they were last.
  virtual WindowState windowState() const = 0;
  // The platform's held-key timing for this window; nothing when the platform does not say.
  virtual std::optional<KeyRepeat> keyRepeat() const { return std::nullopt; }
};

}  // namespace fyrne::gui
