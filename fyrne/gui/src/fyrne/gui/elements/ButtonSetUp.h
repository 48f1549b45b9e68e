#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {
class ElementPrototype;
}

namespace fyrne::gui::detail {

// The set-up of "button": Return or Space without modifiers presses the button (focus, then a
// left press, release and click at (0, 0)), and a mouse press stops at the button, so its
// ancestors see it only while it is captured. Nothing for an invalid element.
void setUpButton(const ElementPrototype& prototype, GuiEntity parentHint);

}  // namespace fyrne::gui::detail
