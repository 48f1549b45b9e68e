#pragma once

#include <fyrne/gui/PropType.h>

namespace fyrne::gui::detail {

// The object of the script class GuiPropType: a prop record of the GUI database, which outlives
// every script state.
struct LuaPropType {
  const PropType* type = nullptr;
};

}  // namespace fyrne::gui::detail
