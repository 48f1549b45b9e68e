/*
 * Lets scripts forward props of an element to its descendants and gives an element a Lua table for
 * the script's own data. Both forwarding functions run one template, which tells the prop-first
 * from the element-first form by the type found at stack index 2. The state table lives in a
 * record attached to the element, so repeated reads of the property answer the same table.
 */
#include "script/ElementScriptState.h"

#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <span>

#include "script/LuaElementStateTable.h"
#include "script/LuaPropType.h"
#include "script/PropArgumentList.h"
#include "script/LuaStateConnection.h"

namespace fyrne::gui::detail {

namespace {

[[noreturn]] void raise(const char* message) { throw script::ScriptError(message); }

const LuaPropType* propAt(lua_State* L, int index) { return script::toConstObject<LuaPropType>(L, index); }
const Element* elementAt(lua_State* L, int index) { return script::toConstObject<Element>(L, index); }

// A script asks for it, so a target outside self is an error instead of the element's refusal.
void requireDescendant(const Element& self, const Element& target) {
  if (!target.hasAncestor(self)) {
    raise("Props may only be forwarded to a descendant element!");
  }
}

// Forward picks the Element call at compile time, so both directions share the same argument
// checks and error texts.
template <bool Forward>
script::Pushed changeForwarding(const Element& self, lua_State* L) {
  const int count = lua_gettop(L);
  if (count < 3) {
    raise("Invalid number of arguments, expected at least 3");
  }
  Element element = self;
  if (const LuaPropType* prop = propAt(L, 2)) {
    for (int i = 3; i <= count; ++i) {
      const Element* target = elementAt(L, i);
      if (target == nullptr) {
        raise("Invalid argument, expected Element");
      }
      // An invalid self skips the work but not the type check, so a wrong argument raises on a
      // dead element too.
      if (!self.isValid()) {
        continue;
      }
      requireDescendant(self, *target);
      if constexpr (Forward) {
        element.forward(prop->type->id, *target);
      } else {
        element.unforward(prop->type->id, *target);
      }
    }
    return {};
  }
  const Element* target = elementAt(L, 2);
  if (target == nullptr) {
    raise("Invalid argument, expected Element or Prop");
  }
  // All props are read before the first one is forwarded, so a bad prop here leaves nothing half
  // done, unlike the prop form above.
  const PropArgumentList props(L, 3);
  if (!self.isValid()) {
    return {};
  }
  requireDescendant(self, *target);
  const std::span<const PropId> ids = props.view();
  if constexpr (Forward) {
    element.forward(ids, *target);
  } else {
    element.unforward(ids, *target);
  }
  return {};
}

}  // namespace

script::Pushed forwardProps(const Element& self, lua_State* L) { return changeForwarding<true>(self, L); }

script::Pushed unforwardProps(const Element& self, lua_State* L) { return changeForwarding<false>(self, L); }

script::ScriptRef elementStateTable(const Element& element, script::ScriptState& state) {
  lua_State* L = state.L();
  // One slot is enough, because the new table is popped as soon as a reference holds it.
  if (L == nullptr || !script::makeRoom(L, 1)) {
    return script::ScriptRef();
  }
  if (!element.isValid()) {
    lua_newtable(L);
    script::ScriptRef table(L, -1);
    lua_pop(L, 1);
    return table;
  }
  connectScriptState(element, &state);
  auto& record = ElementImpl::getOrCreateState<LuaElementStateTable>(element);
  // Made only on the first read; what a script stored in the table is still there on the next one.
  if (!record.table.has_value()) {
    lua_newtable(L);
    record.table.emplace(L, -1);
    lua_pop(L, 1);
  }
  return *record.table;
}

void bindElementScriptState(script::ScriptState& state) {
  script::ScriptState* owner = &state;
  script::LuaClassBinder<Element>(state.L(), "GuiElement")
      .addProperty("state", [owner](const Element& self) { return elementStateTable(self, *owner); })
      .addFunction("forward", &forwardProps)
      .addFunction("unforward", &unforwardProps)
      .closePlainly();
}

}  // namespace fyrne::gui::detail
