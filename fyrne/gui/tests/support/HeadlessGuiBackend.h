#pragma once

#include <memory>
#include <string>

#include "fyrne/gfx/DummyRenderBackend.h"
#include "fyrne/gui/GuiBackend.h"

namespace fyrne::gui::testing {

// The back end of tests that load the GUI module without a display: it makes no windows and
// draws with the no-op render back end.
class HeadlessGuiBackend final : public GuiBackend {
public:
  gfx::RenderBackend* renderBackend() override { return &m_render; }
  bool canCreateWindows() const override { return false; }
  Result<std::shared_ptr<NativeWindow>> createWindow(const std::string&, const WindowOptions&) override {
    return Error("Main window not available, window creation not possible");
  }
  void setMouseCursor(MouseCursor) override {}

private:
  gfx::DummyRenderBackend m_render;
};

}  // namespace fyrne::gui::testing
