/*
 * Answers two questions about an element from its props, treating an absent id source as no id and
 * an unconvertible drag mode as kAbsolute.
 */
#include <fyrne/gui/Element.h>

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"

namespace fyrne::gui {

bool Element::hasId() const { return isValid() && findPropSource(detail::kProp<"id">).isValid(); }

MouseDragMode Element::dragMode() const {
  return detail::propOrDefault(*this, detail::kProp<"dragMode">).tryConvert<MouseDragMode>().value_or(MouseDragMode::kAbsolute);
}

}  // namespace fyrne::gui
