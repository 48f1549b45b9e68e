/*
 * Binds the element class for scripts: properties that read an element's state and its place in
 * the tree, and functions that change it. Methods receive the element as a const reference, so
 * those that change it work on a copy of the handle, which stands for the same element. The
 * helpers narrow what scripts pass in. Numbers outside an enumeration fall back to a default, an
 * unsuitable modal or overlay is ignored, and a props table with a wrong key raises an error.
 */
#include "script/GuiScriptElement.h"

#include <fyrne/EntityHandle.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaStack.h>

#include <fmt/format.h>
#include <lua.hpp>

#include <string>
#include <string_view>

#include "registry/DomNodeState.h"
#include "script/GuiScriptStyles.h"
#include "script/LuaPropType.h"
#include "script/LuaStyle.h"
#include "fyrne/gui/PropNames.h"
#include "registry/Tags.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;
using script::Pushed;
using Vec2 = gfx::Vector2<float>;
using RectF = gfx::Rect<float>;

// The own "id" prop as text; empty when unset.
std::string ownId(const Element& element) {
  // An id that is unset and one that is not held as a string both read as empty text, so a script
  // cannot tell them from an id that is empty.
  const std::string* text = element.getAssignedProp(kProp<"id">).tryGet<std::string>();
  return text != nullptr ? *text : std::string();
}

// The element or a DOM ancestor is disabled, detached, undisplayed or invisible. An element in
// no document with a root, which the GUI's own query does not expect, is not inert either.
bool inertForScripts(const Element& element) {
  // Comes first because the registry pointer is dereferenced just below. An invalid element counts
  // as not inert.
  if (!element.isValid()) {
    return false;
  }
  const GuiRegistry& registry = *element.registry();
  // Starts at the element itself and climbs one DOM parent at a time until there is no valid
  // entity left. A single tagged ancestor decides the result, so a button inside a disabled panel
  // is inert too.
  for (GuiEntity at = element.entity(); registry.valid(at); at = domParentOf(registry, at)) {
    if (registry.any_of<Tags::Disabled, Tags::Removed, Tags::Undisplayed, Tags::Invisible>(at)) {
      return true;
    }
  }
  return false;
}

EntityHandle entityHandleOf(const Element& element) {
  // A prop that is missing or does not convert gives a handle with entity id 0 instead of an
  // error.
  const EntityId entity = element.getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0});
  return EntityHandle(entity, element.storage());
}

// Writes each pair of the table at `index` as GuiStyle:set does; keys must be GuiPropTypes.
void setPropsFromTable(const Element& element, lua_State* L, int index) {
  // Checked before the type of the value, so assigning even a non-table to the props of a dead
  // element raises nothing.
  if (!element.isValid()) {
    return;
  }
  if (lua_type(L, index) != LUA_TTABLE) {
    throw script::ScriptError("Expected table for element props");
  }
  // The three slots are for the key and the value from lua_next and for the text that
  // luaL_tolstring pushes when a key is wrong.
  if (!script::makeRoom(L, 3)) {
    throw script::ScriptError(std::string(script::errorText(script::LuaErrorCode::kStackOverflow)));
  }
  // The index must be absolute, since the pushes of the loop would shift a relative one.
  const int table = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    const LuaPropType* prop = script::toConstObject<LuaPropType>(L, -2);
    // Pairs visited before a wrong key are already written and stay so. lua_next promises no
    // order, so which ones they are cannot be relied on.
    if (prop == nullptr) {
      // luaL_tolstring makes text of any key, also of a table or a boolean, so the message can
      // always name it.
      const std::string key = luaL_tolstring(L, -2, nullptr);
      throw script::ScriptError(fmt::format("Invalid prop key '{}' in element props", key));
    }
    // The value is on top, so lua_gettop is its absolute index and stays right while the callee
    // pushes values of its own.
    setPropFromScript(element, *prop->type, L, lua_gettop(L));
    // Drops the value only; lua_next needs the key to find the following pair.
    lua_pop(L, 1);
  }
}

PositioningRule ruleOf(unsigned int value) {
  // kSizeOnly must remain the rule with the highest number. The value is unsigned, so one
  // comparison covers the range, and a larger number quietly gives the default rule.
  return value <= static_cast<unsigned int>(PositioningRule::kSizeOnly) ? static_cast<PositioningRule>(value)
                                                                        : PositioningRule::kDefault;
}

// Another element may enter a layer of this one when it is valid, not this one, of the same
// window and this one is displayed.
bool mayHost(const Element& self, const Element& content) {
  return content.isValid() && content != self && content.registry() == self.registry() && self.displayed();
}

// Compared as a double, so only exactly 1 and 2 choose another box. 0, 1.5, 3 and NaN all give the
// border box, the same as getRect without an argument.
BoxKind boxKindOf(double value) {
  if (value == 1.0) {
    return BoxKind::kPadding;
  }
  if (value == 2.0) {
    return BoxKind::kContent;
  }
  return BoxKind::kBorder;
}

}  // namespace

void bindElementMembers(lua_State* L) {
  // The class was opened earlier by bindHandleClasses, and this adds its members. In the setter of
  // "props" the unnamed reference only holds a place: the table is read from stack index 2, after
  // the object at 1. Where two functions follow one name, such as toLocal with a point or a rect,
  // the arguments select between them.
  LuaClassBinder<Element>(L, "GuiElement")
      .addProperty("valid", [](const Element& self) { return self.isValid(); })
      .addProperty("id", &ownId)
      .addProperty("tag", [](const Element& self) { return std::string(self.tag()); })
      .addProperty("indexInParent", [](const Element& self) { return self.indexInParent(); })
      .addProperty("children", [](const Element& self) { return self.children(); })
      .addProperty("parent", [](const Element& self) { return self.parent(); })
      .addProperty("root", [](const Element& self) { return self.root(); })
      .addProperty("owner", [](const Element& self) { return self.owner(); })
      .addProperty("nextSibling", [](const Element& self) { return self.nextSibling(); })
      .addProperty("previousSibling", [](const Element& self) { return self.previousSibling(); })
      .addProperty("nextFocusable", [](const Element& self) { return self.nextFocusable(); })
      .addProperty("previousFocusable", [](const Element& self) { return self.previousFocusable(); })
      .addProperty("inert", &inertForScripts)
      .addProperty("displayed", [](const Element& self) { return self.displayed(); })
      .addProperty("activated", [](const Element& self) { return self.activated(); })
      .addProperty("focused", [](const Element& self) { return self.focused(); })
      .addProperty("focusedVisible", [](const Element& self) { return self.focusedVisible(); })
      .addProperty("hovered", [](const Element& self) { return self.hovered(); })
      .addProperty("dragged", [](const Element& self) { return self.dragged(); })
      .addProperty("disabled", [](const Element& self) { return self.disabled(); })
      .addProperty("newlyAppended", [](const Element& self) { return self.newlyAppended(); })
      .addProperty("rendered", [](const Element& self) { return self.rendered(); })
      // A copy: the handle checks that its window still lives.
      .addProperty("document", [](const Element& self) { return self.document(); })
      .addProperty("entityHandle", &entityHandleOf)
      .addProperty(
          "props", [](const Element& self) { return LuaStyle{self}; },
          [](const Element& self, script::ScriptRef, lua_State* S) { setPropsFromTable(self, S, 2); })
      .addFunction("hasStyle", [](const Element& self, std::string_view name) { return self.hasStyle(name); })
      .addFunction("appendStyle", [](const Element& self, std::string_view name) { return Element{self}.appendStyle(name); })
      .addFunction("removeStyle", [](const Element& self, std::string_view name) { return Element{self}.removeStyle(name); })
      .addFunction("hasAncestor", [](const Element& self, const Element& other) { return self.hasAncestor(other); })
      .addFunction("appendModal",
                   [](const Element& self, const Element& modal, unsigned int rule, bool dismissable) {
                     // A modal that may not enter is skipped without an error or a result, so a
                     // script that needs to know must check for itself.
                     if (mayHost(self, modal)) {
                       Element{self}.appendModal(modal, ruleOf(rule), dismissable);
                     }
                   })
      .addFunction("appendOverlay",
                   [](const Element& self, const Element& overlay, unsigned int rule) {
                     // The same test as for modals, so an element cannot become its own overlay or
                     // take one from another window.
                     if (mayHost(self, overlay)) {
                       // The rule arrives as a plain number and passes through ruleOf, so an
                       // unknown one places the overlay by the default rule.
                       Element{self}.appendOverlay(overlay, ruleOf(rule));
                     }
                   })
      .addFunction("invalidateState", [](const Element& self) { Element{self}.invalidateState(); })
      .addFunction(
          "toLocal", [](const Element& self, const Vec2& point) { return self.toLocal(point); },
          [](const Element& self, const RectF& rect) { return self.toLocal(rect); })
      .addFunction(
          "toScreen", [](const Element& self, const Vec2& point) { return self.toScreen(point); },
          [](const Element& self, const RectF& rect) { return self.toScreen(rect); })
      .addFunction(
          "getRect", [](const Element& self) { return self.getRect(BoxKind::kBorder); },
          [](const Element& self, double kind) { return self.getRect(boxKindOf(kind)); })
      .addFunction("getOverflowRect", [](const Element& self) { return self.getOverflowRect(); })
      .addFunction(
          "scrollIntoView",
          [](const Element& self, const RectF& rect, bool immediate) { Element{self}.scrollIntoView(rect, immediate); },
          [](const Element& self, bool immediate) { Element{self}.scrollIntoView(immediate); })
      .addFunction("focus", [](const Element& self, lua_State* S) { return Element{self}.focus(script::readBool(S, 2)); })
      .addFunction("blur", [](const Element& self) { Element{self}.blur(); })
      .addFunction("removeSelf", [](const Element& self) { return Element{self}.removeFromParent(); })
      .addFunction("replaceSelf", [](const Element& self, const Element& other) { Element{self}.replaceSelf(other); })
      .addFunction("__eq", [](const Element& a, const Element& b) { return a == b; })
      .closePlainly();
}

}  // namespace fyrne::gui::detail
