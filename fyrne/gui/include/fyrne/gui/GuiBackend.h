#pragma once

#include <memory>
#include <string>

#include "fyrne/Result.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/WindowOptions.h"

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gui {

class NativeWindow;

// The windowing back end the GUI module drives: it makes native windows and owns the render
// back end they draw with. The module is given one at construction; it must outlive the module.
class GuiBackend {
public:
  virtual ~GuiBackend() = default;

  // The render back end of every window this back end makes; never null.
  virtual gfx::RenderBackend* renderBackend() = 0;
  // False for hosts without a display; createWindow is then not called.
  virtual bool canCreateWindows() const = 0;
  // A new native window titled `name`.
  virtual Result<std::shared_ptr<NativeWindow>> createWindow(const std::string& name, const WindowOptions& options) = 0;
  virtual void setMouseCursor(MouseCursor cursor) = 0;
};

}  // namespace fyrne::gui
