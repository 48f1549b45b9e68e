#pragma once

#include <fyrne/EventListener.h>
#include <fyrne/EventManager.h>
#include <fyrne/SystemContext.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/events/AppQuitEvent.h>
#include <fyrne/gui/events/DropTextEvent.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/KeyUpEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseEnterEvent.h>
#include <fyrne/gui/events/MouseLeaveEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/gui/events/MouseScrollEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>
#include <fyrne/gui/events/PasteClipboardDataEvent.h>
#include <fyrne/gui/events/ShowKeyboardEvent.h>
#include <fyrne/gui/events/StoreClipboardDataEvent.h>
#include <fyrne/gui/events/TextCompositionCancelEvent.h>
#include <fyrne/gui/events/TextCompositionEvent.h>
#include <fyrne/gui/events/TextInputEvent.h>
#include <fyrne/gui/events/WarpMouseEvent.h>
#include <fyrne/gui/events/WindowCloseEvent.h>
#include <fyrne/gui/events/WindowResizeEvent.h>

#include <memory>
#include <optional>

#include "dom/Dom.h"
#include "registry/DragEnded.h"
#include "registry/DragStarted.h"

namespace fyrne::gui {
class GuiBackend;
class NativeWindow;
}  // namespace fyrne::gui

namespace fyrne::gui::detail {

// One window of the GUI module: its native window, its DOM drawing into the native window's
// render context, and its own event manager. The host queues the window's platform events on
// the manager; when the module flushes it, one handler per event type hands them to the DOM.
// Listeners on the document root turn element events back into platform actions (clipboard,
// text input, pointer capture and warp, close, quit, the Ctrl+V paste).
//
// Made through create() and owned through shared pointers (Window handles watch it through a
// weak one). The System's services, the back end and the native window's render back end must
// outlive it. Main thread only.
class DomWindow : public std::enable_shared_from_this<DomWindow> {
public:
  // A window over `nativeWindow`, provided to its root as the Window context.
  static std::shared_ptr<DomWindow> create(const SystemContext& context, GuiBackend* backend,
                                           std::shared_ptr<NativeWindow> nativeWindow);

  // Without the Window context on the root (create() adds it); `backend` and `nativeWindow`
  // must not be null.
  DomWindow(const SystemContext& context, GuiBackend* backend, std::shared_ptr<NativeWindow> nativeWindow);
  DomWindow(const DomWindow&) = delete;
  DomWindow& operator=(const DomWindow&) = delete;
  // Closes the script states of the window's script elements before the tree goes.
  ~DomWindow();

  EventManager& eventManager() noexcept { return m_eventManager; }
  // The System's services, its event manager among them.
  const SystemContext& systemContext() const noexcept { return m_context; }
  Dom& dom() noexcept { return *m_dom; }
  Document document() { return Document(*m_dom); }
  NativeWindow& nativeWindow() const noexcept { return *m_nativeWindow; }

  // While the native window is open: records a frame cleared with the root's "fillColor" (its
  // default without a value, transparent black when it is no colour) with the tree drawn over
  // the viewport, and with the damage the DOM recorded since the frame before. Whether the frame
  // shows anything new (false without a window, or when nothing drawn changed): only then is it
  // presented, which is the module's step.
  bool render();
  // The "cursor" of the hovered element or its nearest ancestor that sets one; kDefault.
  MouseCursor getMouseCursor() const;
  // The kilobytes in use by the script states of the window's script elements.
  int getScriptMemoryKb() const;
  // A full collection of each script element's state; the sum of what the collections return.
  int collectScriptGarbage();
  // The paste shortcut: Ctrl+V (other modifiers may be down) pastes the clipboard's text to the
  // focus, or the root.
  void onKeyDown(const events::KeyDownEvent& event);

private:
  // A handler on the window's manager that calls a member of the window.
  template <typename E, void (DomWindow::*Method)(const E&)>
  class DomHandler final : public EventListener<E> {
  public:
    explicit DomHandler(DomWindow* window) : m_window(window) {}
    void handle(const E& event) override { (m_window->*Method)(event); }

  private:
    DomWindow* m_window;
  };

  // The DOM's handlers of the queued events (an event type each).
  void onResize(const events::WindowResizeEvent& event);
  void onQueuedKeyDown(const events::KeyDownEvent& event);
  void onKeyUp(const events::KeyUpEvent& event);
  void onMouseDown(const events::MouseDownEvent& event);
  void onMouseUp(const events::MouseUpEvent& event);
  void onMouseMove(const events::MouseMoveEvent& event);
  void onMouseScroll(const events::MouseScrollEvent& event);
  void onMouseEnter(const events::MouseEnterEvent& event);
  void onMouseLeave(const events::MouseLeaveEvent& event);
  void onDropText(const events::DropTextEvent& event);
  // To the focused element while it is alive, to the root when nothing has focus.
  template <typename E>
  void dispatchToFocus(const E& event);
  template <typename E>
  void dispatchToRoot(const E& event);

  // The root's listeners.
  void onQuit(const events::AppQuitEvent& event);
  void connectRootListeners();

  SystemContext m_context;
  GuiBackend* m_backend;
  std::shared_ptr<NativeWindow> m_nativeWindow;
  // Declared before the DOM: element listeners may hold the manager until the DOM goes.
  EventManager m_eventManager;
  std::unique_ptr<Dom> m_dom;
  // The colour the last frame was cleared with: a new one shows everywhere.
  std::optional<gfx::Color4<float>> m_clearColor;

  // The DOM's handlers on the window's manager, in the order they are connected.
  DomHandler<events::WindowResizeEvent, &DomWindow::onResize> m_resizeHandler{this};
  DomHandler<events::KeyDownEvent, &DomWindow::onQueuedKeyDown> m_keyDownHandler{this};
  DomHandler<events::KeyUpEvent, &DomWindow::onKeyUp> m_keyUpHandler{this};
  DomHandler<events::TextInputEvent, &DomWindow::dispatchToFocus<events::TextInputEvent>> m_textInputHandler{this};
  DomHandler<events::TextCompositionEvent, &DomWindow::dispatchToFocus<events::TextCompositionEvent>>
      m_textCompositionHandler{this};
  DomHandler<events::MouseDownEvent, &DomWindow::onMouseDown> m_mouseDownHandler{this};
  DomHandler<events::MouseUpEvent, &DomWindow::onMouseUp> m_mouseUpHandler{this};
  DomHandler<events::MouseMoveEvent, &DomWindow::onMouseMove> m_mouseMoveHandler{this};
  DomHandler<events::MouseScrollEvent, &DomWindow::onMouseScroll> m_mouseScrollHandler{this};
  DomHandler<events::MouseEnterEvent, &DomWindow::onMouseEnter> m_mouseEnterHandler{this};
  DomHandler<events::MouseLeaveEvent, &DomWindow::onMouseLeave> m_mouseLeaveHandler{this};
  DomHandler<events::PasteClipboardDataEvent, &DomWindow::dispatchToFocus<events::PasteClipboardDataEvent>>
      m_pasteHandler{this};
  DomHandler<events::DropTextEvent, &DomWindow::onDropText> m_dropTextHandler{this};
  DomHandler<events::AppQuitEvent, &DomWindow::dispatchToRoot<events::AppQuitEvent>> m_quitHandler{this};
  DomHandler<events::WindowCloseEvent, &DomWindow::dispatchToRoot<events::WindowCloseEvent>> m_closeHandler{this};

  // The root's listeners; declared last, so they leave the root's lists first.
  GuiEventHandler<events::StoreClipboardDataEvent> m_storeClipboardListener;
  GuiEventHandler<events::ShowKeyboardEvent> m_showKeyboardListener;
  GuiEventHandler<events::TextCompositionCancelEvent> m_cancelCompositionListener;
  GuiEventHandler<events::AppQuitEvent> m_quitListener;
  GuiEventHandler<events::WindowCloseEvent> m_closeListener;
  GuiEventHandler<DragStarted> m_dragStartedListener;
  GuiEventHandler<DragEnded> m_dragEndedListener;
  GuiEventHandler<events::WarpMouseEvent> m_warpListener;
  GuiEventHandler<events::KeyDownEvent> m_keyDownListener;
};

// The handlers above name these; DomWindow.cpp defines them.
extern template void DomWindow::dispatchToFocus(const events::TextInputEvent& event);
extern template void DomWindow::dispatchToFocus(const events::TextCompositionEvent& event);
extern template void DomWindow::dispatchToFocus(const events::PasteClipboardDataEvent& event);
extern template void DomWindow::dispatchToRoot(const events::AppQuitEvent& event);
extern template void DomWindow::dispatchToRoot(const events::WindowCloseEvent& event);

}  // namespace fyrne::gui::detail
