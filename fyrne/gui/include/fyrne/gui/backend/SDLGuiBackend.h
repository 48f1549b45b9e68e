#pragma once

#include <array>
#include <memory>
#include <string>

#include "fyrne/gui/GuiBackend.h"

struct SDL_Cursor;

namespace fyrne::gui::backend {

// The GUI back end over SDL: windows are SDL windows drawn by the given render back end, the
// cursor is one of the system's. SDL video must be up while it lives; main thread only.
class SDLGuiBackend final : public GuiBackend {
public:
  // `renderBackend` must not be null.
  explicit SDLGuiBackend(std::shared_ptr<gfx::RenderBackend> renderBackend);
  SDLGuiBackend(const SDLGuiBackend&) = delete;
  SDLGuiBackend& operator=(const SDLGuiBackend&) = delete;
  ~SDLGuiBackend() override;

  // A back end over a new SDL render back end (gfx::createRenderBackend).
  static Result<std::unique_ptr<SDLGuiBackend>> create();

  gfx::RenderBackend* renderBackend() override { return m_renderBackend.get(); }
  bool canCreateWindows() const override { return true; }
  // "SDL_CreateWindow failed ...", "Failed to create render context for SDL window: ...".
  Result<std::shared_ptr<NativeWindow>> createWindow(const std::string& name, const WindowOptions& options) override;
  // kNone hides the pointer; the others show the system cursor of that shape.
  void setMouseCursor(MouseCursor cursor) override;

private:
  std::shared_ptr<gfx::RenderBackend> m_renderBackend;
  // Made on first use, by MouseCursor value.
  std::array<SDL_Cursor*, static_cast<std::size_t>(MouseCursor::kNone)> m_cursors{};
};

}  // namespace fyrne::gui::backend
