#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {
class ElementPrototype;
}

namespace fyrne::gui::detail {

// The set-up function of every script-defined element type. It gives the element nothing yet:
// the script bindings connect the type's script hooks here.
void scriptElementSetUp(const ElementPrototype& prototype, GuiEntity parentHint);

}  // namespace fyrne::gui::detail
