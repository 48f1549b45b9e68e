#pragma once

#include <fyrne/gui/ElementType.h>

namespace fyrne::gui::detail {

// The object of the script class GuiElementType: a tag record of the GUI database, which
// outlives every script state.
struct LuaElementType {
  const ElementType* type = nullptr;
};

}  // namespace fyrne::gui::detail
