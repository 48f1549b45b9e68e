#include "script/GuiScriptPrototype.h"

#include <fyrne/FieldInfo.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/TypeSet.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaMetaType.h>
#include <fyrne/script/LuaResult.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "registry/ElementState.h"
#include "script/GuiScriptConversions.h"
#include "registry/HierarchySignals.h"
#include "script/LuaAttachment.h"
#include "script/LuaElementObserverFunctions.h"
#include "script/LuaElementPrototype.h"
#include "script/LuaGuiListener.h"
#include "script/LuaPropType.h"
#include "script/PropArgumentList.h"
#include "script/LuaStateConnection.h"
#include "fyrne/gui/MultiAttachment.h"
#include "script/ObserverScriptCallbacks.h"
#include "fyrne/gui/PropNames.h"
#include "registry/PropRedirecterState.h"
#include "fyrne/gui/PropSignals.h"
#include "elements/ObserverElement.h"

namespace fyrne::gui::detail {

namespace {

using script::Pushed;
constexpr PropId kEntityProp = kProp<"entity">;

[[noreturn]] void raise(const std::string& message) { throw script::ScriptError(message); }

const LuaPropType* propAt(lua_State* L, int index) { return script::toConstObject<LuaPropType>(L, index); }
const Element* elementAt(lua_State* L, int index) { return script::toConstObject<Element>(L, index); }

// Structural members act only while the create function runs, on a live element.
bool mayBuild(const LuaElementPrototype& self) { return !self.sealed() && self.isValid(); }

// ---- Default slot and style -------------------------------------------------------------------

Element defaultSlot(const LuaElementPrototype& self) {
  if (self.sealed() || !self.isValid()) {
    return Element{};
  }
  const auto* state = self.registry()->try_get<ElementState>(self.entity());
  return Element{self.registry(), state != nullptr ? state->slotTarget : self.entity()};
}

void setDefaultSlot(const LuaElementPrototype& self, lua_State* L) {
  const Element* value = lua_isnoneornil(L, 2) ? nullptr : elementAt(L, 2);
  if (!lua_isnoneornil(L, 2) && value == nullptr) {
    script::detail::throwArgumentError(2, script::LuaErrorCode::kInvalidTypeCast);
  }
  const Element slot = value != nullptr ? *value : Element{};
  if (!mayBuild(self)) {
    return;
  }
  // The element itself, an element not yet placed or a descendant; anything else (another
  // window's element too) would break the tree.
  if (slot.isValid()) {
    bool accepted = slot.registry() == self.registry();
    if (accepted && slot != self) {
      const Element parent = slot.parent();
      accepted = !parent.isValid() || slot.hasAncestor(self);
    }
    if (!accepted) {
      raise("Invalid default slot");
    }
  }
  self.prototype().setDefaultSlot(slot);
}

void useDefaultStyle(const LuaElementPrototype& self) {
  if (!mayBuild(self) || self.type() == nullptr || self.type()->name.empty()) {
    return;
  }
  Element element = self;
  element.appendStyle(self.type()->name);
}

// ---- extend -----------------------------------------------------------------------------------

// Calls the function below the arguments with them, expecting no results; raises "Failed to
// extend element: ..." when it raised or returned values (its work stays done).
void callBase(lua_State* L, int arguments) {
  const int base = lua_gettop(L) - arguments - 1;
  const int status = lua_pcall(L, arguments, LUA_MULTRET, 0);
  const int results = lua_gettop(L) - base;
  lua_settop(L, base);
  if (status != LUA_OK) {
    raise("Failed to extend element: " + std::string(script::errorText(script::LuaErrorCode::kInvokeFailed)));
  }
  if (results != 0) {
    raise("Failed to extend element: " +
          std::string(script::errorText(script::LuaErrorCode::kInvalidTableSizeInCast)));
  }
}

void extendByType(const LuaElementPrototype& self, const ElementType& type, lua_State* L) {
  if (type.scriptDefined && !type.internal) {
    if (!script::makeRoom(L, 4)) {
      raise(std::string(script::errorText(script::LuaErrorCode::kStackOverflow)));
    }
    const int top = lua_gettop(L);
    if (lua_getglobal(L, "_ELEMENTS") != LUA_TTABLE) {
      lua_settop(L, top);
      raise("Failed to extend element: Element registry not available");
    }
    script::pushUnsigned(L, static_cast<std::uint32_t>(type.id));
    lua_gettable(L, -2);
    lua_remove(L, -2);
    if (!script::isCallable(L, -1)) {
      lua_settop(L, top);
      raise("Failed to extend element: Factory is not callable");
    }
    // A prototype of the base type for the same element, never sealed: the base's
    // useDefaultStyle adds the base's own name.
    if (script::pushObject(L, LuaElementPrototype(self, &type)) != script::LuaErrorCode::kOk) {
      lua_settop(L, top);
      raise(std::string(script::errorText(script::LuaErrorCode::kClassNotRegistered)));
    }
    callBase(L, 1);
    return;
  }
  if (type.setUp == nullptr) {
    raise("Invalid element type");
  }
  const Document& document = self.document();
  const Element root = document.isValid() ? document.root() : Element{};
  type.setUp(ElementPrototype{self, type}, root.isValid() ? root.entity() : kNullEntity);
}

Pushed extend(const LuaElementPrototype& self, lua_State* L) {
  if (!mayBuild(self)) {
    return {};
  }
  if (isElementTypeOrTag(L, 2)) {
    const std::optional<TagId> tag = readElementTypeOrTag(L, 2);
    const ElementType& type = tag ? GuiDb::instance().getElementType(*tag) : ElementType::invalid();
    if (type.id == TagId{}) {
      raise("Invalid element type");
    }
    extendByType(self, type, L);
    return {};
  }
  if (!script::isCallable(L, 2)) {
    raise("Invalid argument, expected base element tag or element factory function");
  }
  if (!script::makeRoom(L, 2)) {
    raise(std::string(script::errorText(script::LuaErrorCode::kStackOverflow)));
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 1);
  callBase(L, 1);
  return {};
}

// ---- Handlers ---------------------------------------------------------------------------------

enum class ElementSignalKind { kAppended, kRemoved, kChildAppended, kChildRemoved };
enum class PropSignalKind { kSet, kChanged, kRemoved };

using ElementCall = void (LuaGuiListener::*)(Element);
using PropCall = void (LuaGuiListener::*)(Element, PropId);

template <ElementSignalKind Kind>
void addElementHandler(const LuaElementPrototype& self, script::ScriptState& state, lua_State* L) {
  if (!script::isCallable(L, 2)) {
    raise("Generic Element-owned handler must be callable");
  }
  if (!self.isValid()) {
    return;  // a kept prototype of a destroyed element
  }
  LuaGuiListener& listener =
      ElementImpl::getOrCreateState<LuaGuiListenerContainer>(self).addDelegateListener(state, script::ScriptRef(L, 2));
  const ElementPrototype prototype = self.prototype();
  if constexpr (Kind == ElementSignalKind::kAppended) {
    prototype.onAppended().connect<static_cast<ElementCall>(&LuaGuiListener::callWithoutArguments)>(listener);
  } else if constexpr (Kind == ElementSignalKind::kRemoved) {
    prototype.onRemoved().connect<static_cast<ElementCall>(&LuaGuiListener::callWithoutArguments)>(listener);
  } else if constexpr (Kind == ElementSignalKind::kChildAppended) {
    prototype.onChildAppended().connect<&LuaGuiListener::callWithElement>(listener);
  } else {
    prototype.onChildRemoved().connect<&LuaGuiListener::callWithElement>(listener);
  }
}

std::optional<PropId> readProp(lua_State* L, int index) {
  if (const LuaPropType* prop = propAt(L, index)) {
    return prop->type->id;
  }
  if (lua_type(L, index) == LUA_TNUMBER && script::readsAsIntegral(L, index, 0.0, 4294967295.0)) {
    return static_cast<PropId>(*script::readUnsigned(L, index));
  }
  return std::nullopt;
}

template <PropSignalKind Kind>
void addPropHandler(const LuaElementPrototype& self, script::ScriptState& state, lua_State* L) {
  const std::optional<PropId> id = readProp(L, 2);
  if (!id || GuiDb::instance().getPropType(*id).id == PropId{}) {
    raise("Invalid prop");
  }
  if (!script::isCallable(L, 3)) {
    raise("Prop set handler must be callable");
  }
  if (!self.isValid()) {
    return;
  }
  LuaGuiListener& listener =
      ElementImpl::getOrCreateState<LuaGuiListenerContainer>(self).addDelegateListener(state, script::ScriptRef(L, 3));
  const ElementPrototype prototype = self.prototype();
  if constexpr (Kind == PropSignalKind::kSet) {
    prototype.propSetHandlers(*id).connect<&LuaGuiListener::callWithValue>(listener);
  } else if constexpr (Kind == PropSignalKind::kChanged) {
    prototype.propChangedHandlers(*id).connect<static_cast<PropCall>(&LuaGuiListener::callWithoutArguments)>(listener);
  } else {
    auto& lists = self.registry()->get_or_emplace<PropSignals>(self.entity()).lists(*id);
    Sink{lists.onRemoved}.connect<static_cast<PropCall>(&LuaGuiListener::callWithoutArguments)>(listener);
  }
}

// ---- redirect ---------------------------------------------------------------------------------

void requireInside(const LuaElementPrototype& self, const Element& target) {
  if (target.registry() != self.registry() || !target.hasAncestor(self)) {
    raise("Props may not be redirected to a parent element!");
  }
}

void requireNotRedirected(const LuaElementPrototype& self, std::span<const PropId> ids) {
  const auto* redirects = self.registry()->try_get<PropRedirecterState>(self.entity());
  if (redirects == nullptr) {
    return;
  }
  for (PropId id : ids) {
    if (redirects->props.find(id) != redirects->props.end()) {
      raise("Prop is already redirected");
    }
  }
}

Pushed redirect(const LuaElementPrototype& self, lua_State* L) {
  if (!mayBuild(self)) {
    return {};
  }
  const int count = lua_gettop(L);
  if (count < 3) {
    raise("Invalid number of arguments, expected at least 3");
  }
  Element element = self;
  if (const LuaPropType* prop = propAt(L, 2)) {
    const Element* target = elementAt(L, 3);
    if (target == nullptr) {
      raise("Invalid argument, expected Element");
    }
    requireInside(self, *target);
    const PropId id = prop->type->id;
    requireNotRedirected(self, std::span<const PropId>(&id, 1));
    const bool keepLocal = count >= 4 && lua_isboolean(L, 4) && lua_toboolean(L, 4) != 0;
    element.redirect(id, *target, keepLocal);
    return {};
  }
  const Element* target = elementAt(L, 2);
  if (target == nullptr) {
    raise("Invalid argument, expected Element or Prop");
  }
  requireInside(self, *target);
  const PropArgumentList props(L, 3);
  const std::span<const PropId> ids = props.view();
  requireNotRedirected(self, ids);
  element.redirect(ids, *target);
  return {};
}

// ---- Model data -------------------------------------------------------------------------------

Pushed link(const LuaElementPrototype& self, const FieldInfo& field, script::ScriptState& state, lua_State* L) {
  if (!mayBuild(self)) {
    return {};
  }
  const Element* target = elementAt(L, 3);
  const std::optional<PropId> prop = lua_isnoneornil(L, 4) ? std::nullopt : readProp(L, 4);
  if (target != nullptr && prop) {
    if (!field.isValid() || field.ownerType == nullptr) {
      raise("Invalid field");
    }
    if (!target->isValid()) {
      raise("Invalid target element");
    }
    // The type's own record: the link keeps its address.
    const FieldInfo& stored = field.ownerType->getField(field.id);
    if (!stored.isValid()) {
      raise("Invalid field");
    }
    const TypeId type = field.ownerType->id;
    MultiAttachment& attachment = ElementImpl::getOrCreateState<MultiAttachment>(self);
    if (!attachment.hasConnection(type)) {
      LuaAttachment(self, field.ownerType).connectProp(kEntityProp);
    }
    const Result<Nothing> linked = ElementImpl::getOrCreateState<MultiAttachment>(self).internalLink(
        stored, *target, *prop, AttachmentUndoPolicy::kDirect);
    if (!linked) {
      raise("Failed to link prop: " + std::string(linked.error().message()));
    }
    return {};
  }
  if (script::isCallable(L, 3)) {
    if (!field.isValid() || field.ownerType == nullptr) {
      raise("Invalid field");
    }
    const LuaAttachment attachment(self, field.ownerType);
    if (const Result<Nothing> stored = attachment.onFieldChange(state, field, script::ScriptRef(L, 3)); !stored) {
      raise(std::string(stored.error().message()));
    }
  }
  return {};
}

Pushed attachment(const LuaElementPrototype& self, const script::LuaMetaType& type, lua_State* L) {
  FYRNE_ASSERT(type.type != nullptr && type.type->isValid(), "metaType.type.isValid()");
  // A destroyed element gives an attachment that is not valid.
  const script::LuaErrorCode pushed = pushAttachment(L, self, *type.type);
  if (pushed != script::LuaErrorCode::kOk) {
    raise(std::string(script::errorText(pushed)));
  }
  return Pushed{1};
}

enum class FactoryForm { kFunction, kTag, kNone };
enum class UpdaterForm { kFunction, kFlag, kNone };

Pushed observe(LuaElementPrototype& self, script::ScriptState& state, lua_State* L) {
  if (!mayBuild(self)) {
    return {};
  }
  const auto* type = script::toConstObject<script::LuaMetaType>(L, 2);
  if (type == nullptr || type->type == nullptr || !type->type->isValid()) {
    raise("Invalid model type");
  }
  // Both arguments are checked before anything changes.
  FactoryForm factory = FactoryForm::kNone;
  std::optional<TagId> tag;
  if (script::isCallable(L, 3)) {
    factory = FactoryForm::kFunction;
  } else if (isElementTypeOrTag(L, 3)) {
    tag = readElementTypeOrTag(L, 3);
    if (!tag) {
      raise("Invalid argument for observer factory");
    }
    factory = FactoryForm::kTag;
  } else if (!lua_isnoneornil(L, 3)) {
    raise("Invalid argument for observer factory");
  }
  UpdaterForm updater = UpdaterForm::kNone;
  if (script::isCallable(L, 4)) {
    updater = UpdaterForm::kFunction;
  } else if (lua_isboolean(L, 4)) {
    updater = UpdaterForm::kFlag;
  } else if (!lua_isnoneornil(L, 4)) {
    raise("Invalid parameter for observer updater");
  }

  ElementImpl::getOrCreateState<LuaElementObserverFunctions>(self);
  if (!self.observerBound()) {
    ObserverElement::bindProps(self.prototype());
    connectScriptState(self, &state);
    self.setObserverBound();
  }
  Element element = self;
  element.setProp(kProp<"observer.requiredTypes">, Any(TypeSet{type->type->id}));
  switch (factory) {
    case FactoryForm::kFunction:
      setObserverFactory(self, state, script::ScriptRef(L, 3));
      break;
    case FactoryForm::kTag:
      setNamedObserverFactory(self, *tag);
      break;
    case FactoryForm::kNone:
      clearObserverFactory(self);
      break;
  }
  switch (updater) {
    case UpdaterForm::kFunction:
      setObserverUpdater(self, state, script::ScriptRef(L, 4));
      break;
    case UpdaterForm::kFlag:
      clearObserverUpdater(self, lua_toboolean(L, 4) != 0);
      break;
    case UpdaterForm::kNone:
      clearObserverUpdater(self, std::nullopt);
      break;
  }
  return {};
}

}  // namespace

void bindPrototypeMembers(script::ScriptState& state) {
  script::ScriptState* owner = &state;
  using Self = const LuaElementPrototype&;
  script::LuaClassBinder<LuaElementPrototype>(state.L(), "GuiElementPrototype")
      .addProperty("defaultSlot", &defaultSlot,
                   [](Self self, lua_State* L) {
                     setDefaultSlot(self, L);
                     return Pushed{};
                   })
      .addFunction("useDefaultStyle", &useDefaultStyle)
      .addFunction("extend", &extend)
      .addFunction("onAppended",
                   [owner](Self self, lua_State* L) {
                     addElementHandler<ElementSignalKind::kAppended>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onRemoved",
                   [owner](Self self, lua_State* L) {
                     addElementHandler<ElementSignalKind::kRemoved>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onChildAppended",
                   [owner](Self self, lua_State* L) {
                     addElementHandler<ElementSignalKind::kChildAppended>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onChildRemoved",
                   [owner](Self self, lua_State* L) {
                     addElementHandler<ElementSignalKind::kChildRemoved>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onPropSet",
                   [owner](Self self, lua_State* L) {
                     addPropHandler<PropSignalKind::kSet>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onPropChanged",
                   [owner](Self self, lua_State* L) {
                     addPropHandler<PropSignalKind::kChanged>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("onPropRemoved",
                   [owner](Self self, lua_State* L) {
                     addPropHandler<PropSignalKind::kRemoved>(self, *owner, L);
                     return Pushed{};
                   })
      .addFunction("redirect", &redirect)
      .addFunction("link", [owner](Self self, const FieldInfo& field,
                                   lua_State* L) { return link(self, field, *owner, L); })
      .addFunction("attachment", &attachment)
      .addFunction("observe", [owner](LuaElementPrototype& self, lua_State* L) { return observe(self, *owner, L); })
      .closePlainly();
}

}  // namespace fyrne::gui::detail
