#include "fyrne/gui/Document.h"

#include "fyrne/gui/detail/Dom.h"

namespace fyrne::gui {

Document::Document(detail::Dom& dom) : m_dom(&dom), m_alive(dom.weakSelf()) {}

Element Document::root() const { return isValid() ? m_dom->root() : Element{}; }

}  // namespace fyrne::gui
