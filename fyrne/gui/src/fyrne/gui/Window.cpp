#include "fyrne/gui/Window.h"

#include "fyrne/gui/Document.h"
#include "fyrne/gui/NativeWindow.h"

#include "dom/DomWindow.h"

namespace fyrne::gui {

Document Window::document() const {
  const std::shared_ptr<detail::DomWindow> window = lock();
  return window != nullptr ? window->document() : Document();
}

bool Window::raise() const {
  const std::shared_ptr<detail::DomWindow> window = lock();
  return window != nullptr && window->nativeWindow().raise();
}

}  // namespace fyrne::gui
