#pragma once

#include <cstdint>

#include "fyrne/gui/WindowState.h"

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// A window of the platform, made by a GuiBackend. The window host closes it by making its
// native id 0; from then on it is not drawn again.
class NativeWindow {
public:
  virtual ~NativeWindow() = default;

  bool isOpen() const { return windowId() != 0; }
  // The platform's id of the window; 0 once it is closed.
  virtual std::uint32_t windowId() const = 0;
  // The drawing context of the window; null once it is closed.
  virtual gfx::RenderContext* renderContext() = 0;
  // Whether the mouse pointer is over the window.
  virtual bool hasMouseFocus() const = 0;
  // The window's title, position and client size now.
  virtual WindowState windowState() const = 0;
};

}  // namespace fyrne::gui
