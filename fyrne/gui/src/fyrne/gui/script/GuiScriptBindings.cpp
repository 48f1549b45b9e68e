/*
 * Fills a new script state with the GUI's classes, functions and lookup tables.
 * registerGuiScriptBindings is the entry point: it opens the classes in a fixed order, lets the
 * other binders add their members, and then stores the global functions and the two sealed tables.
 * The table builders walk the GUI database and store each value under its plain name and under a
 * capitalized key.
 */
#include "script/GuiScriptBindings.h"

#include <fyrne/Assert.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/StyleContainer.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ReadOnly.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "script/GuiScriptAnimation.h"
#include "script/GuiScriptElement.h"
#include "script/GuiScriptGeometry.h"
#include "script/GuiScriptMeasures.h"
#include "script/GuiScriptStyles.h"
#include "script/GuiScriptTree.h"
#include "script/LuaAnimationSequence.h"
#include "script/LuaAttachment.h"
#include "script/ElementScriptState.h"
#include "script/GuiScriptPrototype.h"
#include "script/LuaElementPrototype.h"
#include "script/LuaElementType.h"
#include "script/LuaGuiListener.h"
#include "script/LuaPropType.h"
#include "script/LuaStyle.h"
#include "fyrne/gui/PropNames.h"
#include "script/ScriptElementTypes.h"

namespace fyrne::gui::detail {

namespace {

using script::LuaClassBinder;

void bindTypeClasses(lua_State* L) {
  LuaClassBinder<LuaPropType>(L, "GuiPropType")
      .addFunction("__tostring", [](const LuaPropType& prop) { return prop.type->name; })
      .addProperty("name", [](const LuaPropType& prop) { return prop.type->name; })
      .addProperty("defaultValue",
                   [](const LuaPropType& prop, lua_State* S) {
                     // A default value that has no script form raises the error's text instead of
                     // reading as nil.
                     if (const script::LuaErrorCode pushed = script::anyToRef(S, prop.type->defaultValue);
                         pushed != script::LuaErrorCode::kOk) {
                       throw script::ScriptError(std::string(script::errorText(pushed)));
                     }
                     return script::Pushed{1};
                   })
      .addProperty("valueType", [](const LuaPropType& prop) { return &scriptValueType(*prop.type); })
      .addFunction("__eq", [](const LuaPropType& a, const LuaPropType& b) { return a.type->id == b.type->id; })
      .closePlainly();

  LuaClassBinder<LuaElementType>(L, "GuiElementType")
      .addProperty("tag", [](const LuaElementType& element) { return element.type->name; })
      .closePlainly();
}

// The classes whose members the element, style, animation and attachment bindings add; opened
// here so that the order of the classes and their type ids are fixed.
void bindHandleClasses(lua_State* L) {
  LuaClassBinder<LuaAnimationSequence>(L, "GuiAnimationSequence").closePlainly();
  LuaClassBinder<LuaStyle>(L, "GuiStyle").closePlainly();
  LuaClassBinder<StyleContainer>(L, "GuiStyleContainer").closePlainly();
  LuaClassBinder<Element>(L, "GuiElement").closePlainly();
  LuaClassBinder<LuaAttachment>(L, "GuiAttachment").closePlainly();
  // Has to follow GuiElement, since deriveFrom refers to that class.
  LuaClassBinder<LuaElementPrototype>(L, "GuiElementPrototype").deriveFrom<Element>().closePlainly();
  LuaClassBinder<Element::Slot>(L, "GuiElementSlot").closePlainly();
  LuaClassBinder<Document>(L, "GuiDocument").closePlainly();
}

// Pushes the global table `name`, made when missing.
void pushNamespace(lua_State* L, const char* name) {
  // Any value that is not a table is replaced, not just a missing one. An existing table is
  // reused, so fields stored in it earlier stay.
  if (lua_getglobal(L, name) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setglobal pops one copy; the other stays on the stack, and the caller has to pop it.
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
  }
}

void bindGuiNamespace(lua_State* L) {
  pushNamespace(L, "gui");
  script::pushFunction(L, "bindElement", [](std::string name, script::ScriptRef create, lua_State* S) {
    return bindElementFunction(S, name, create);
  });
  lua_setfield(L, -2, "bindElement");
  // The name is only turned into its id. Nothing is looked up, so a name that nobody uses raises
  // no error here.
  script::pushFunction(L, "globalRef", [](std::string_view name) { return GlobalRef{textId(name)}; });
  lua_setfield(L, -2, "globalRef");
  lua_pop(L, 1);
}

// "maxWidth" gives "MaxWidth", "qeth.productVersion" "QethProductVersion".
std::string scriptKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  bool partStart = true;
  for (const char c : name) {
    if (c == '.') {
      partStart = true;
      continue;
    }
    // toupper is defined only for values of unsigned char and EOF, so a negative char must be cast
    // first.
    key += partStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    partStart = false;
  }
  return key;
}

// Stores the value on top under both keys of `name` in the table below it and pops it.
void setUnderBothKeys(lua_State* L, std::string_view name) {
  const std::string key = scriptKey(name);
  // The stack is now table, value, copy, which puts the table at -3. lua_setfield uses up the copy
  // and leaves the value for the second key.
  lua_pushvalue(L, -1);
  lua_setfield(L, -3, key.c_str());
  script::pushText(L, name);
  // lua_rawset wants the key below the value, so the name just pushed is moved under it. A name
  // that already starts with a capital and has no dot writes the same key twice.
  lua_insert(L, -2);
  lua_rawset(L, -3);
}

// Seals the table on top and takes it as a reference.
script::ScriptRef takeReadOnly(lua_State* L) {
  // Must come after the last entry has been stored, because the table is closed to changes from
  // here on.
  script::makeReadOnly(L, -1);
  script::ScriptRef table(L, -1);
  lua_pop(L, 1);
  return table;
}

void storeInGui(lua_State* L, const char* field, const script::ScriptRef& table) {
  // Lua names are case-sensitive: this table is separate from the global "gui" that holds the
  // functions.
  pushNamespace(L, "Gui");
  table.push(L);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

script::ScriptRef makePropsTable(lua_State* L) {
  FYRNE_ASSERT(script::makeRoom(L, 6));
  std::vector<const PropType*> props;
  GuiDb::instance().forEachPropType([&](const PropType& prop) {
    if (!prop.hidden && scriptValueType(prop).isUsable()) {
      props.push_back(&prop);
    }
  });
  // The order also settles clashes, as a later prop overwrites an equal key. Of "MaxWidth" and
  // "maxWidth" the second sorts later and so takes the key "MaxWidth".
  std::ranges::sort(props, [](const PropType* a, const PropType* b) { return a->name < b->name; });
  lua_newtable(L);
  for (const PropType* prop : props) {
    // The object holds a pointer into the database, so the prop types must stay in place while
    // scripts use the table. A prop whose object cannot be made is left out.
    if (script::pushObject(L, LuaPropType{prop}) != script::LuaErrorCode::kOk) {
      continue;
    }
    setUnderBothKeys(L, prop->name);
  }
  return takeReadOnly(L);
}

script::ScriptRef makeElementsTable(lua_State* L) {
  FYRNE_ASSERT(script::makeRoom(L, 6));
  lua_newtable(L);
  GuiDb::instance().forEachElementType([&](const ElementType& type) {
    if (type.id == TagId{} || type.scriptDefined || type.internal) {
      return;
    }
    // The value is the name itself: a type named "button" is stored as "button" under both
    // "Button" and "button".
    script::pushText(L, type.name);
    setUnderBothKeys(L, type.name);
  });
  return takeReadOnly(L);
}

void registerGuiScriptBindings(script::ScriptState& state, const Element& element) {
  lua_State* L = state.L();
  FYRNE_ASSERT(L != nullptr, "The script state is closed");
  bindGeometryClasses(L);
  bindMeasureClasses(L, element);
  bindTypeClasses(L);
  // Must run before the binders below that reopen these classes; otherwise the first of them would
  // decide the class order and the type ids.
  bindHandleClasses(L);
  bindStyleClasses(L);
  bindElementMembers(L);
  bindTreeClasses(L, element);
  bindAnimationClasses(state);
  bindElementListeners(state);
  bindElementScriptState(state);
  bindAttachmentClass(state);
  bindPrototypeMembers(state);
  bindGuiNamespace(L);
  // Needs GuiPropType to be bound already, since the table is filled with objects of that class.
  storeInGui(L, "Props", makePropsTable(L));
  storeInGui(L, "Elements", makeElementsTable(L));
}

}  // namespace fyrne::gui::detail
