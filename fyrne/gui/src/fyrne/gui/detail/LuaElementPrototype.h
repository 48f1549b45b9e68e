#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::gui::detail {

// The object of the script class GuiElementPrototype: the element a script-defined element type
// is setting up, with every GuiElement member besides its own.
class LuaElementPrototype : public Element {
public:
  LuaElementPrototype() noexcept = default;
  explicit LuaElementPrototype(const Element& element) noexcept : Element(element) {}
};

}  // namespace fyrne::gui::detail
