#pragma once

#include <fyrne/gui/Element.h>

#include <memory>

namespace fyrne::gui {

namespace detail {
class Dom;
}

// The handle on a window's document. It is valid while the window's DOM lives.
class Document {
public:
  // A handle on no DOM; never valid.
  Document() = default;
  explicit Document(detail::Dom& dom);

  bool isValid() const noexcept { return !m_alive.expired(); }
  // The document root element; invalid when the DOM is gone.
  Element root() const;

  // Handles on one window's DOM are equal; the liveness record takes no part.
  friend bool operator==(const Document& a, const Document& b) noexcept { return a.m_dom == b.m_dom; }

private:
  detail::Dom* m_dom = nullptr;
  std::weak_ptr<detail::Dom> m_alive;
};

}  // namespace fyrne::gui
