#pragma once

#include <fyrne/Result.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/gui/detail/GuiEntity.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/Script.h>

#include <string>
#include <string_view>

struct lua_State;

namespace fyrne::gui::detail {

// The script-defined element types of a script state: the global table `_ELEMENTS` holds the
// create function of each bound tag under the tag id.

// The work of `gui.bindElement`: stores the create function in `_ELEMENTS` (made when missing
// or not a table) and registers the tag; a tag already known under the name's id (built-in
// ones included) gives its record. Fails with "Unable to bind script element \"{}\": invalid
// create function", the GUI database's refusals and "Element type is internal"; the
// `_ELEMENTS` entry stays on the later failures.
Result<const ElementType*> bindScriptElement(std::string_view name, const script::ScriptRef& create, lua_State* L);

// The body of `gui.bindElement`: raises "Failed to bind script defined element \"%s\": %s" on
// failure, else pushes the tag's GuiElementType.
script::Pushed bindElementFunction(lua_State* L, const std::string& name, const script::ScriptRef& create);

// The script state that serves `element` and the element carrying its context: from the
// element up through the owners of modal and overlay layers and the DOM parents; an element of
// script-built content answers with the state recorded on it. A null state and kNullEntity
// when none.
struct ScriptContextLookup {
  lua_State* L = nullptr;
  GuiEntity contextOwner = kNullEntity;
};
ScriptContextLookup findScriptContext(const Element& element);

// A one-off element built by a script function (a Lua function, else "Invalid argument,
// expected element factory function"), created detached in the context owner's registry with
// a prototype handed to the function; the invalid element when the context owner's document is
// gone.
Element createFactoryElement(const Element& contextOwner, const script::ScriptRef& factory, lua_State* L);

// The tag id of factory elements; no element type has it.
inline constexpr auto kFactoryElementTag = static_cast<TagId>(0xCDF3B534u);

}  // namespace fyrne::gui::detail
