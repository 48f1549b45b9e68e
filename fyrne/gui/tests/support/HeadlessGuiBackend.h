#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fyrne/gfx/DummyRenderBackend.h"
#include "fyrne/gui/GuiBackend.h"

namespace fyrne::gui::testing {

// The back end of tests that load the GUI module without a display: it makes no windows and
// draws with the no-op render back end; its clipboard is a member.
class HeadlessGuiBackend final : public GuiBackend {
public:
  gfx::RenderBackend* renderBackend() override { return &m_render; }
  bool canCreateWindows() const override { return false; }
  Result<std::shared_ptr<NativeWindow>> createWindow(const std::string&, const WindowOptions&) override {
    return Error("Main window not available, window creation not possible");
  }
  Result<std::shared_ptr<NativeWindow>> createChildWindow(const NativeWindow&, gfx::Rect<int>) override {
    return Error("Main window not available, window creation not possible");
  }
  // The clipboard is a text of its own.
  bool setClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  std::optional<std::string> clipboardText() override { return clipboard; }
  bool setMouseCursor(MouseCursor) override { return true; }

  std::optional<std::string> clipboard;

private:
  gfx::DummyRenderBackend m_render;
};

}  // namespace fyrne::gui::testing
