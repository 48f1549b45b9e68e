#pragma once

#include <memory>

namespace fyrne::gui {

class Document;

namespace detail {
class DomWindow;
}

// A handle on one window of the GUI module. It owns nothing: the window is alive while the
// weak reference can be locked. The empty Window refers to no window.
class Window {
public:
  Window() = default;
  explicit Window(const std::shared_ptr<detail::DomWindow>& window) : m_window(window.get()), m_weakWindow(window) {}

  // The window, or null when there is none or it is gone.
  std::shared_ptr<detail::DomWindow> lock() const { return m_weakWindow.lock(); }
  bool alive() const { return !m_weakWindow.expired(); }
  bool empty() const noexcept { return m_window == nullptr; }
  // The window's document; an invalid one when the window is gone.
  Document document() const;
  // Brings the window to the front; false when the window is gone or the platform refused.
  bool raise() const;

private:
  detail::DomWindow* m_window = nullptr;
  std::weak_ptr<detail::DomWindow> m_weakWindow;
};

}  // namespace fyrne::gui
