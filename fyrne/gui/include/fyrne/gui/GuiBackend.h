#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fyrne/Result.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/WindowOptions.h"

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gui {

class NativeWindow;

// The windowing back end the GUI module drives: it makes native windows, owns the render
// back end they draw with, reads and writes the clipboard and shows the mouse cursor. The
// module is given one at construction; it must outlive the module. Main thread only.
class GuiBackend {
public:
  virtual ~GuiBackend() = default;

  // The render back end of every window this back end makes; null while none is assigned.
  virtual gfx::RenderBackend* renderBackend() = 0;
  // False for hosts without a display; createWindow is then not called.
  virtual bool canCreateWindows() const = 0;
  // A new native window titled `name`.
  virtual Result<std::shared_ptr<NativeWindow>> createWindow(const std::string& name, const WindowOptions& options) = 0;
  // A popup window over `parent`, placed by `rect` relative to it.
  virtual Result<std::shared_ptr<NativeWindow>> createChildWindow(const NativeWindow& parent, gfx::Rect<int> rect) = 0;
  // False when the platform refused the text.
  virtual bool setClipboardText(const std::string& text) = 0;
  // Nothing when the clipboard holds no text.
  virtual std::optional<std::string> clipboardText() = 0;
  // Whether a cursor was set.
  virtual bool setMouseCursor(MouseCursor cursor) = 0;
};

}  // namespace fyrne::gui
