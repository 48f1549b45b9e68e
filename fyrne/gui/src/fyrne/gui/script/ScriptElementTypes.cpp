/*
 * Builds element content through Lua functions in two ways. Binding a name stores its create
 * function in the Lua global `_ELEMENTS` and registers the tag; when an element of that tag is
 * made, LuaElementPrototype::create fetches the function by tag id and calls it. A factory element
 * skips the table and the database and calls the function it was given. Both paths record the
 * context owner on the new element first, then pass the function a prototype object, and seal that
 * object after the call even when the call failed. findScriptContext reads the recorded owner,
 * which ties both paths together.
 */
#include "script/ScriptElementTypes.h"

#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ScriptState.h>

#include <fmt/format.h>
#include <lua.hpp>

#include "registry/DependencyState.h"
#include "registry/DomNodeState.h"
#include "registry/ElementContexts.h"
#include "script/LuaElementPrototype.h"
#include "script/LuaElementType.h"
#include "fyrne/gui/PropNames.h"
#include "script/ScriptDefinedElementState.h"
#include "script/ScriptErrorLog.h"

namespace fyrne::gui::detail {

namespace {

// Reads the main thread from the Lua registry, so it works from any coroutine of the state; the
// stack of `L` ends as it began.
lua_State* mainThread(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  return main;
}

// The main Lua state of the script context the element carries itself; null when none.
lua_State* ownState(const Element& element) {
  const ScriptElementContext* context = contextValue<ScriptElementContext>(element);
  return context != nullptr && context->state != nullptr ? context->state->L() : nullptr;
}

// Factory elements are made like elements of a tag: this record is in no database, so their
// tag names no type.
void noSetUp(const ElementPrototype&, GuiEntity) {}
const ElementType& factoryType() {
  static const ElementType type{.id = kFactoryElementTag, .name = {}, .setUp = &noSetUp};
  return type;
}

void recordContextOwner(const Element& element, GuiEntity contextOwner) {
  GuiRegistry& registry = *element.registry();
  if (!registry.any_of<ScriptDefinedElementState>(element.entity())) {
    registry.emplace<ScriptDefinedElementState>(element.entity(), contextOwner);
  }
}

}  // namespace

// Checks the function on the stack of `L`, but stores it through the main thread. These are
// separate stacks when `L` is a coroutine, so each needs its own room check and its own saved top.
Result<const ElementType*> bindScriptElement(std::string_view name, const script::ScriptRef& create, lua_State* L) {
  FYRNE_ASSERT(script::makeRoom(L, 4));
  const int top = lua_gettop(L);
  bool callable = create.valid();
  if (callable) {
    create.push(L);
    callable = script::isCallable(L, -1);
    lua_settop(L, top);
  }
  if (!callable) {
    return Error("Unable to bind script element \"{}\": invalid create function", name);
  }

  // The document's chunks share the main thread's global table.
  lua_State* main = mainThread(L);
  FYRNE_ASSERT(script::makeRoom(main, 4));
  const int mainTop = lua_gettop(main);
  if (lua_getglobal(main, "_ELEMENTS") != LUA_TTABLE) {
    lua_pop(main, 1);
    lua_newtable(main);
    lua_setglobal(main, "_ELEMENTS");
    // lua_setglobal popped the new table, so it is fetched again to lie under the key and value
    // pushed next.
    FYRNE_ASSERT(lua_getglobal(main, "_ELEMENTS") == LUA_TTABLE, "_ELEMENTS is not a table");
  }
  const auto tag = static_cast<TagId>(textId(name));
  script::pushUnsigned(main, static_cast<std::uint32_t>(tag));
  create.push(main);
  // The stack holds table, key, value, hence index -3. Binding a name again overwrites its entry,
  // and elements made afterwards use the new function.
  lua_settable(main, -3);
  lua_settop(main, mainTop);

  GuiDb& db = GuiDb::instance();
  const ElementType* type = &db.getElementType(tag);
  // A record with the empty id means that the database does not know the tag. A second binding of
  // the same name finds its record and skips the registration.
  if (type->id == TagId{}) {
    Result<const ElementType*> added = db.addScriptElementType(name);
    if (!added) {
      return added.error();
    }
    type = *added;
  }
  if (type->internal) {
    return Error("Element type is internal");
  }
  return type;
}

script::Pushed bindElementFunction(lua_State* L, const std::string& name, const script::ScriptRef& create) {
  Result<const ElementType*> bound = bindScriptElement(name, create, L);
  if (!bound) {
    throw script::ScriptError(fmt::format("Failed to bind script defined element \"{}\": {}", name, bound.error().message()));
  }
  const ElementType* type = *bound;
  FYRNE_ASSERT(type != nullptr && type->id != TagId{} && !type->internal, "m_elem.isValid() && !m_elem.isInternal");
  // The object goes onto `L`, not the main thread, because Lua takes a C function's results from
  // the stack of the thread that called it.
  script::detail::throwOnPushError(script::pushObject(L, LuaElementType{type}));
  return script::Pushed{1};
}

ScriptContextLookup findScriptContext(const Element& element) {
  for (Element at = element; at.isValid();) {
    GuiRegistry& registry = *at.registry();
    // A recorded owner outranks a context on the element itself and ends the walk: if that owner
    // has no live state, the answer is empty and no ancestor is tried.
    if (const auto* built = registry.try_get<ScriptDefinedElementState>(at.entity())) {
      const Element owner{&registry, built->contextOwner};
      lua_State* L = ownState(owner);
      return L != nullptr ? ScriptContextLookup{L, owner.entity()} : ScriptContextLookup{};
    }
    if (lua_State* L = ownState(at)) {
      return {L, at.entity()};
    }
    const auto* layer = registry.try_get<DependencyState>(at.entity());
    // The anchor of a layer is followed before its DOM parent, so the search continues where the
    // layer belongs and not where it hangs in the tree.
    if (layer != nullptr && layer->anchor != kNullEntity) {
      at = Element{&registry, layer->anchor};
    } else if (const auto* node = registry.try_get<DomNodeState>(at.entity())) {
      at = Element{&registry, node->parent};
    } else {
      break;
    }
  }
  return {};
}

Element createFactoryElement(const Element& contextOwner, const script::ScriptRef& factory, lua_State* L) {
  FYRNE_ASSERT(script::makeRoom(L, 2));
  bool isFunction = factory.valid();
  if (isFunction) {
    factory.push(L);
    // Stricter than bindScriptElement: a table with a `__call` metamethod passes isCallable there
    // but is refused here.
    isFunction = lua_type(L, -1) == LUA_TFUNCTION;
    lua_pop(L, 1);
  }
  if (!isFunction) {
    throw script::ScriptError("Invalid argument, expected element factory function");
  }
  if (!contextOwner.document().isValid()) {
    return {};
  }
  const Element element = Element::create(contextOwner.registry(), factoryType(), contextOwner.entity());
  // This comes before the call so that a context lookup starting from the new element already
  // succeeds while the function runs.
  recordContextOwner(element, contextOwner.entity());

  // From here on the work happens on the state that the reference belongs to; `L` served only for
  // the type check.
  lua_State* main = factory.lua_state();
  if (script::pushObject(main, LuaElementPrototype(element)) != script::LuaErrorCode::kOk) {
    return {};
  }
  // The reference keeps the object alive once it is popped. After the call the object is pushed
  // through it again to reach the prototype inside.
  const script::ScriptRef object(main, -1);
  lua_pop(main, 1);
  // An error in the function is only logged. The element is still sealed and returned, with
  // whatever the function had built up to that point.
  if (Result<Nothing> called = script::callWithTraceback(factory, object); !called) {
    logScriptError("an element factory function", called.error().message());
  }
  object.push(main);
  auto* prototype = script::toObject<LuaElementPrototype>(main, -1);
  lua_pop(main, 1);
  FYRNE_ASSERT(prototype != nullptr, "Failed to cast LuaElementPrototype* from LuaRef");
  prototype->seal();
  return element;
}

// ---- LuaElementPrototype ----------------------------------------------------------------------

LuaElementPrototype::LuaElementPrototype(const Element& element, const ElementType* type) : Element(element), m_type(type) {
  FYRNE_ASSERT(element.isValid(), "Tried to construct invalid LuaElementPrototype!");
}

void LuaElementPrototype::create(const ElementPrototype& prototype, GuiEntity contextOwner) {
  const ElementType& type = prototype.type();
  FYRNE_ASSERT(type.scriptDefined, "Tried to create non-script defined element with LuaElementPrototype::create");
  const Element& element = prototype.element();
  // The search starts at the given entity, but the entity recorded below is the one found to carry
  // the context, which may be an ancestor.
  const ScriptContextLookup found = findScriptContext(Element{element.registry(), contextOwner});
  if (found.L == nullptr) {
    return;
  }
  recordContextOwner(element, found.contextOwner);

  lua_State* L = found.L;
  if (!script::makeRoom(L, 4)) {
    return;
  }
  const int top = lua_gettop(L);
  if (lua_getglobal(L, "_ELEMENTS") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  // The key must be pushed in the same form as in bindScriptElement, or the lookup misses. With no
  // callable entry the element stays without content and nothing is logged.
  script::pushUnsigned(L, static_cast<std::uint32_t>(type.id));
  lua_gettable(L, -2);
  if (!script::isCallable(L, -1)) {
    lua_settop(L, top);
    return;
  }
  const script::ScriptRef function(L, -1);
  lua_settop(L, top);
  if (script::pushObject(L, LuaElementPrototype(element, &type)) != script::LuaErrorCode::kOk) {
    return;
  }
  const script::ScriptRef object(L, -1);
  lua_settop(L, top);
  if (Result<Nothing> called = script::callWithTraceback(function, object); !called) {
    logScriptError(fmt::format("the create function of element \"{}\"", type.name), called.error().message());
  }
  object.push(L);
  auto* made = script::toObject<LuaElementPrototype>(L, -1);
  lua_settop(L, top);
  FYRNE_ASSERT(made != nullptr, "Failed to cast LuaElementPrototype* from LuaRef");
  made->seal();
}

}  // namespace fyrne::gui::detail
