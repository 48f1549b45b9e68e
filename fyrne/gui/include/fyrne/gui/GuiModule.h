#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"
#include "fyrne/gui/Window.h"
#include "fyrne/gui/WindowOptions.h"

namespace fyrne::gui {

class GuiBackend;

// The module "gui". Its bind step registers every GUI type, the GUI's two file formats and the
// framework's props and tags. At run time it loads "vfs" and "script", owns the windows and
// drives each open one once per tick (events and DOM update in the update; again after the
// tick's action queues and flushes, then frame, presentation and mouse cursor in the post-update),
// keeps the saved geometry of named windows (written to the GUI settings every 30 seconds and
// at shutdown), hands the quit request to the main window, releases fonts and textures of the
// render back end when their resources go and adds a GUI pass to script garbage collection.
// Everything but the unload callbacks runs on the main thread.
class GuiModule : public Module<StringId{"gui"}> {
public:
  // `backend` must not be null and must outlive the module.
  explicit GuiModule(GuiBackend* backend);
  ~GuiModule() override;

  // In this order: the value types, the enumerations, the handle types with the seven
  // anonymous types, WindowState and AppStartEvent, the 53 GUI events, the 13 actions (the
  // first seven allowed on workers), the font and image formats, then the props and tags.
  static void bindTypes(TypeDb& db);

  // Loads "vfs" and "script", registers the unload callbacks and the garbage collection hook.
  Result<Nothing> prepare() override;
  // Connects the quit handler to the system's event manager.
  Result<Nothing> start() override;
  // Loads the GUI settings; the first periodic save is due 30 seconds later.
  Result<Nothing> postStart() override;
  // Each open window's events and DOM update; closed windows go, the periodic settings save.
  void update() override;
  // Each open window's events and DOM update again (what the tick's commits changed), its frame
  // when one is due and the pacing allows, the mouse cursor.
  void postUpdate() override;
  // Saves every window's geometry and the GUI settings, then drops the windows.
  void shutdown() override;

  GuiBackend* backend() const noexcept { return m_backend; }
  // The main window while it is open; else a new window, which becomes the main window only
  // when there was none. "Main window not available, window creation not possible" when the
  // back end makes no windows; "Failed to create main window: ..." when it fails.
  Result<Window> getOrCreateMainWindow(const std::string& name, WindowOptions options);
  // The first window the module made (also after it closed), or the empty Window while there is
  // none and after shutdown.
  Window mainWindow() const;
  // The window the module keeps under the native window's id (also a closed one not yet
  // removed), or the empty Window.
  Window findWindow(std::uint32_t nativeWindowId) const;

private:
  struct Pimpl;

  GuiBackend* m_backend;
  // Shared so that the hooks and callbacks left with the System's services see it go.
  std::shared_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::gui
