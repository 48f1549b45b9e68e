#pragma once

#include <fyrne/gui/Element.h>

#include <memory>
#include <string_view>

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

  // The style "name", or with a state word its variant "name:state", created empty when
  // missing; its "id" is set to that full name when it has none. Invalid when the DOM is gone.
  Element getStyle(std::string_view name, std::string_view state = {}) const;
  // The element whose "id" prop was last set to `id`; invalid when none was or the DOM is gone.
  // Entries stay when an element's id changes.
  Element findById(std::string_view id) const;
  // Empties the document: every child of "#body" goes, then every layer above it, the topmost
  // first. Nothing when the DOM is gone.
  void clear() const;
  // Removes the props of every style element, as a reload of the style sheet wants them; the
  // style elements and their users stay. Nothing when the DOM is gone.
  void clearStyles() const;
  // Writes the default scroll-box styles: the track and thumb colours with their hover and
  // active variants, and on "scrollbox" the names of the track and thumb styles.
  void createDefaultStyles() const;
  // Handles on one window's DOM are equal; the liveness record takes no part.
  friend bool operator==(const Document& a, const Document& b) noexcept { return a.m_dom == b.m_dom; }

private:
  detail::Dom* m_dom = nullptr;
  std::weak_ptr<detail::Dom> m_alive;
};

}  // namespace fyrne::gui
