#pragma once

#include <SDL3/SDL_log.h>

#include <array>
#include <memory>
#include <string>

#include "fyrne/gui/GuiBackend.h"

struct SDL_Cursor;
struct SDL_Window;

namespace fyrne {
class Attributes;
}

namespace fyrne::gui::backend {

// The GUI back end over SDL: windows are SDL windows drawn by the assigned render back end,
// the clipboard is SDL's, cursors are the system's, made once per shape and kept until the
// back end goes. SDL video must be up for windows, cursors and the clipboard; main thread
// only.
class SDLGuiBackend final : public GuiBackend {
public:
  // Without a render back end: assign one (setRenderBackend) before the GUI module is loaded.
  SDLGuiBackend() = default;
  SDLGuiBackend(const SDLGuiBackend&) = delete;
  SDLGuiBackend& operator=(const SDLGuiBackend&) = delete;
  ~SDLGuiBackend() override;

  void setRenderBackend(std::shared_ptr<gfx::RenderBackend> renderBackend);
  gfx::RenderBackend* renderBackend() override { return m_renderBackend.get(); }
  bool canCreateWindows() const override { return true; }
  // Shown at once; "SDL_CreateWindow failed ...", "Failed to create render context for SDL
  // window: ..." (the SDL window is destroyed then).
  Result<std::shared_ptr<NativeWindow>> createWindow(const std::string& name, const WindowOptions& options) override;
  // "Parent window is null" when SDL does not know the parent; otherwise as createWindow.
  Result<std::shared_ptr<NativeWindow>> createChildWindow(const NativeWindow& parent, gfx::Rect<int> rect) override;
  bool setClipboardText(const std::string& text) override;
  std::optional<std::string> clipboardText() override;
  // The system cursor of that shape; kDefault, kNone and values outside the enumeration show
  // the default arrow. False when SDL made no cursor (tried again next time).
  bool setMouseCursor(MouseCursor cursor) override;

  // Checks the application's metadata (name, version, identifier, creator, copyright, URL;
  // "<creator>/<name>" a portable relative path), hands it to SDL and copies it into the type
  // database's root metadata. Before SDL_Init and before the type database is frozen.
  static Result<Nothing> setAppMetadata(const Attributes& metadata);

  // SDL's log output function (SDL_SetLogOutputFunction): SDL's lines on the logger
  // "gui.backend.sdl", verbatim, at the level of their priority; any thread.
  static void forwardSdlLog(void* userdata, int category, SDL_LogPriority priority, const char* message);

private:
  // Takes the new SDL window into a native window with its render context, or destroys it.
  Result<std::shared_ptr<NativeWindow>> adoptWindow(SDL_Window* window);

  std::shared_ptr<gfx::RenderBackend> m_renderBackend;
  // SDL's system cursors by id (0 to 19), made on first use.
  std::array<SDL_Cursor*, static_cast<std::size_t>(MouseCursor::kNone)> m_cursors{};
};

}  // namespace fyrne::gui::backend
