#pragma once

struct lua_State;

namespace fyrne::gui {
class Element;
}

namespace fyrne::gui::detail {

// Adds the members of GuiElementSlot and GuiDocument. Their `create` members make elements in
// the DOM of `contextOwner`, the element the state was made for.
void bindTreeClasses(lua_State* L, const Element& contextOwner);

}  // namespace fyrne::gui::detail
