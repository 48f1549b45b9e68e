#pragma once

#include <fyrne/EventListener.h>
#include <fyrne/EventManager.h>
#include <fyrne/SystemContext.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/events/AppQuitEvent.h>

#include <memory>

#include "fyrne/gui/detail/Dom.h"

namespace fyrne::gui {
class GuiBackend;
class NativeWindow;
}  // namespace fyrne::gui

namespace fyrne::gui::detail {

// One window of the GUI module: its native window, its DOM and its own event manager, whose
// queued events reach the document when the module flushes it. Owned through a shared pointer
// (Window handles watch it through a weak one). The System's services and the back end must
// outlive it.
class DomWindow : public std::enable_shared_from_this<DomWindow> {
public:
  DomWindow(const SystemContext& context, GuiBackend* backend, std::shared_ptr<NativeWindow> nativeWindow);
  DomWindow(const DomWindow&) = delete;
  DomWindow& operator=(const DomWindow&) = delete;
  ~DomWindow();

  EventManager& eventManager() noexcept { return m_eventManager; }
  // The System's services, its event manager among them.
  const SystemContext& systemContext() const noexcept { return m_context; }
  Dom& dom() noexcept { return *m_dom; }
  Document document() { return Document(*m_dom); }
  NativeWindow& nativeWindow() const noexcept { return *m_nativeWindow; }

  // While the native window is open: a frame cleared with the root's "fillColor". Drawing the
  // element tree comes with the tree's renderers.
  void render();
  // The cursor the root's "cursor" prop asks for; kDefault without one.
  MouseCursor getMouseCursor() const;
  // The kilobytes in use by the script states of the window's script elements.
  int getScriptMemoryKb() const;
  // A full collection of each script element's state, the last made first; the sum of what
  // the collections return.
  int collectScriptGarbage();

private:
  SystemContext m_context;
  GuiBackend* m_backend;
  std::shared_ptr<NativeWindow> m_nativeWindow;
  // Declared before the DOM: element listeners may hold the manager until the DOM goes.
  EventManager m_eventManager;
  std::unique_ptr<Dom> m_dom;
  // Carries a quit request from the window's queue into the document.
  EventHandler<events::AppQuitEvent> m_quitForwarder;
};

}  // namespace fyrne::gui::detail
