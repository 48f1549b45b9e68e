#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::gui::detail {

// The object of the script class GuiAttachment: a handle on the element whose attachment state
// it configures; it owns nothing.
struct LuaAttachment {
  Element owner;
};

}  // namespace fyrne::gui::detail
