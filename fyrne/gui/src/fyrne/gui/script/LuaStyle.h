#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::gui::detail {

// The object of the script class GuiStyle: a handle on a style element; it owns nothing.
struct LuaStyle {
  Element style;
};

}  // namespace fyrne::gui::detail
