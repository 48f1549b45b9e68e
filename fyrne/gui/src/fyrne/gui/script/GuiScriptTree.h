#pragma once

#include <fyrne/gui/Element.h>

#include <optional>

struct lua_State;

namespace fyrne::gui::detail {

// Adds the members of GuiElementSlot and GuiDocument. Their `create` members make elements in
// the DOM of `contextOwner`, the element the state was made for.
void bindTreeClasses(lua_State* L, const Element& contextOwner);

// `slot[key]` for keys that name no member: the child at the 0-based position that the key's
// text starts with (a number counts by its text form); the invalid element past either end.
// No answer (nil) for an invalid slot, a key that is neither a string nor a number, or a text
// that does not start with an integer.
std::optional<Element> indexSlot(const Element::Slot& slot, lua_State* L, int key);

}  // namespace fyrne::gui::detail
