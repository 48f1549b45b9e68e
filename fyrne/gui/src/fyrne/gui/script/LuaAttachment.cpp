/*
 * Lets Lua scripts react to an attachment of one type on the entity that an element follows, and
 * choose that entity. A LuaAttachment holds just the owner element and the type; connections and
 * handlers live in the owner's MultiAttachment state, so separate objects for the same pair act on
 * the same connection. Storing a handler first makes sure there is a connection, then wraps the
 * Lua function in a LuaAttachmentHandler. When the attachment runs that handler, callHandler makes
 * a protected Lua call and failures go to the log. Calls on an invalid attachment do nothing.
 */
#include "script/LuaAttachment.h"

#include <fyrne/Assert.h>
#include <fyrne/FieldInfo.h>
#include <fyrne/Logger.h>
#include <fyrne/TypeDb.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/EntityArgument.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/LuaStack.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <optional>
#include <string>

#include "script/LuaPropType.h"
#include "fyrne/gui/MultiAttachment.h"
#include "fyrne/gui/PropNames.h"

namespace fyrne::gui::detail {

namespace {

using Connection = MultiAttachment::Connection;
using Source = MultiAttachment::ConnectionSource;

constexpr PropId kEntityProp = kProp<"entity">;
constexpr const char* kOnChangeUsage =
    "Invalid argument to onChange: must be handler function or field + handler function";

// The owner's attachment state with a connection for the type; a new connection follows the
// owner's "entity". Found again after connecting, which runs prop writes.
MultiAttachment& connectedState(const Element& owner, TypeId type) {
  MultiAttachment& state = ElementImpl::getOrCreateState<MultiAttachment>(owner);
  if (state.hasConnection(type)) {
    return state;
  }
  // An owner without storage skips the connect, as connectEntity and connectProp also do.
  if (owner.storage() != nullptr) {
    state.connect(type, kEntityProp);
  }
  MultiAttachment& after = ElementImpl::getOrCreateState<MultiAttachment>(owner);
  (void)after.connection(type);
  return after;
}

// Flags the owner for the next state pass, where the attachment runs its handlers.
void flagOwner(MultiAttachment& state, const Element& owner) {
  // Runs on a copy because the owner is const here; the copy names the same element.
  Element(owner).invalidateState(MultiAttachment::kStateBit);
  state.listenForStateChanges();
}

// The message handler of a handler's call: a text error gets the trace of the stack where it was
// raised, as "{message}\n{trace}"; other values stay as they are.
int addTrace(lua_State* L) {
  // Error values that are not strings, such as a table, pass through untouched, and callHandler
  // reports them as "Unknown error".
  if (lua_type(L, 1) != LUA_TSTRING) {
    return 1;
  }
  // The trace has to be taken here: once lua_pcall returns, the frames where the error arose are
  // gone.
  const std::string text = std::string(lua_tostring(L, 1)) + "\n" + script::stackTrace(L, L, 1);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Calls the function with the handle as its one argument and drops its results. Success is an
// empty string, failure an Error with the message. Each path after `top` is read sets the stack
// back to it, so the caller's stack keeps its height.
Result<std::string> callHandler(const script::ScriptRef& function, const EntityHandle& handle) {
  lua_State* L = function.lua_state();
  // Room is reserved before the message handler, the function and the argument are pushed.
  if (L == nullptr || !script::makeRoom(L, 4)) {
    return Error("Ref is not callable");
  }
  const int top = lua_gettop(L);
  // Pushed first so that it sits below the function, at top + 1. With top at 2 the message handler
  // is at 3, the function at 4 and the handle at 5, and lua_pcall is told 3.
  lua_pushcfunction(L, &addTrace);
  function.push(L);
  if (!script::isCallable(L, -1)) {
    lua_settop(L, top);
    return Error("Ref is not callable");
  }
  if (const script::LuaErrorCode pushed = script::pushObject(L, EntityHandle(handle));
      pushed != script::LuaErrorCode::kOk) {
    lua_settop(L, top);
    return Error(std::string(script::errorText(pushed)));
  }
  if (lua_pcall(L, 1, 0, top + 1) != LUA_OK) {
    const bool hasText = lua_type(L, -1) == LUA_TSTRING;
    // Copied before the stack is cut back, because Lua may free the string once it has left the
    // stack.
    const std::string text = hasText ? std::string(lua_tostring(L, -1)) : std::string();
    lua_settop(L, top);
    if (!hasText) {
      return Error("Unknown error");
    }
    return Error(text);
  }
  lua_settop(L, top);
  return std::string();
}

}  // namespace

// ---- LuaAttachmentHandler --------------------------------------------------------------------

void LuaAttachmentHandler::operator()(const Element&, const EntityHandle& handle) const {
  // The function may have gone since it was stored, so it is asked for at each call. That case is
  // logged, since no script is waiting for an error here.
  const std::optional<script::ScriptRef> function = m_function.get();
  if (!function) {
    getLogger("script")->error("LuaAttachment callback no longer valid");
    return;
  }
  if (const Result<std::string> called = callHandler(*function, handle); !called) {
    getLogger("script")->error("LuaAttachment callback has failed: {}", called.error().message());
  }
}

// ---- LuaAttachment ---------------------------------------------------------------------------

LuaAttachment::LuaAttachment(const Element& owner, const TypeInfo* type) : m_owner(owner), m_type(type) {
  FYRNE_ASSERT(type != nullptr && type->isValid(), "type != nullptr && type->isValid()");
  FYRNE_ASSERT(owner.isValid(), "owner.isValid()");
}

// Asked anew at each use, because a script can keep the object after its element has gone. The
// null test comes first, since a default-made object has no type to ask.
bool LuaAttachment::isValid() const { return m_type != nullptr && m_type->isValid() && m_owner.isValid(); }

bool LuaAttachment::connected() const {
  if (!isValid()) {
    return false;
  }
  // getState is used rather than getOrCreateState, so asking does not create attachment state. A
  // connection whose source id is 0 counts as not connected.
  MultiAttachment* state = ElementImpl::getState<MultiAttachment>(m_owner);
  return state != nullptr && state->hasConnection(m_type->id) && state->connection(m_type->id).source.id != 0;
}

namespace {

// One body for the three handler kinds: the template argument is the member of Connection to
// write. Storing a handler again replaces the earlier one of that kind.
template <MultiAttachment::Handler Connection::*Slot>
void storeHandler(const LuaAttachment& self, script::ScriptState& state, const script::ScriptRef& handler) {
  if (!self.isValid()) {
    return;
  }
  const TypeId type = self.type()->id;
  // Registering a handler is enough to connect: with no connection for the type yet, the owner
  // starts to follow its "entity" prop.
  MultiAttachment& attachment = connectedState(self.owner(), type);
  attachment.connection(type).*Slot = LuaAttachmentHandler(handler, &state);
  flagOwner(attachment, self.owner());
}

}  // namespace

void LuaAttachment::onAssign(script::ScriptState& state, const script::ScriptRef& handler) const {
  storeHandler<&Connection::onAssign>(*this, state, handler);
}

void LuaAttachment::onUpdate(script::ScriptState& state, const script::ScriptRef& handler) const {
  storeHandler<&Connection::onUpdate>(*this, state, handler);
}

void LuaAttachment::onRemove(script::ScriptState& state, const script::ScriptRef& handler) const {
  storeHandler<&Connection::onRemove>(*this, state, handler);
}

void LuaAttachment::onChange(script::ScriptState& state, const script::ScriptRef& handler) const {
  if (!isValid()) {
    return;
  }
  const TypeId type = m_type->id;
  connectedState(m_owner, type).setOnChange(type, LuaAttachmentHandler(handler, &state));
}

Result<Nothing> LuaAttachment::onFieldChange(script::ScriptState& state, const FieldInfo& field,
                                             const script::ScriptRef& handler) const {
  // An invalid attachment reports success, so a script that outlives its element gets no error.
  if (!isValid()) {
    return Nothing{};
  }
  if (!field.isValid()) {
    return Error("Invalid field");
  }
  // Types are compared by the address of their record, so the field must come from the very
  // TypeInfo this attachment holds.
  if (field.ownerType != m_type) {
    return Error("Field owner is not equal to attachment type");
  }
  // The type's own record: the link keeps its address.
  const FieldInfo& stored = m_type->getField(field.id);
  if (!stored.isValid()) {
    return Error("Invalid field");
  }
  const TypeId type = m_type->id;
  MultiAttachment& attachment = connectedState(m_owner, type);
  // The handler is in place before the link is refreshed against the connection's current entity.
  attachment.fieldLink(stored).handler = LuaAttachmentHandler(handler, &state);
  if (m_owner.storage() != nullptr) {
    attachment.refreshFieldLink(attachment.connection(type).entity, type, stored.id);
  }
  // The state is asked for again after the refresh instead of reusing `attachment`, the same care
  // connectedState takes after its connect.
  MultiAttachment& after = ElementImpl::getOrCreateState<MultiAttachment>(m_owner);
  flagOwner(after, m_owner);
  return Nothing{};
}

void LuaAttachment::connectEntity(EntityId entity) const {
  // Besides the checks connectProp makes, the type must still be known to the TypeDb.
  if (!isValid() || !TypeDb::instance().getType(m_type->id).isValid() || m_owner.storage() == nullptr) {
    return;
  }
  const TypeId type = m_type->id;
  MultiAttachment& attachment = ElementImpl::getOrCreateState<MultiAttachment>(m_owner);
  // The source records the entity's number with the kind kEntity. disconnect reads this kind to
  // see that no prop is being followed.
  attachment.connection(type).connect(attachment, Source{static_cast<std::uint32_t>(entity), Source::kEntity}, entity,
                                      type);
}

void LuaAttachment::connectProp(PropId prop) const {
  if (!isValid() || m_owner.storage() == nullptr) {
    return;
  }
  ElementImpl::getOrCreateState<MultiAttachment>(m_owner).connect(m_type->id, prop);
}

void LuaAttachment::disconnect() const {
  if (!isValid()) {
    return;
  }
  // Without state or a connection for the type there is nothing to undo, and none is created just
  // to be disconnected.
  MultiAttachment* attachment = ElementImpl::getState<MultiAttachment>(m_owner);
  const TypeId type = m_type->id;
  if (attachment == nullptr || !attachment->hasConnection(type)) {
    return;
  }
  Connection& conn = attachment->connection(type);
  // A connection made straight to an entity skips this part. The source is read here because
  // conn.disconnect() must come last: the prop to release is known only from it.
  if (conn.source.kind == Source::kProp && conn.source.id != 0) {
    const auto prop = static_cast<PropId>(conn.source.id);
    // Other types may still follow the prop: they keep being rebound by it.
    if (!attachment->isPropFollowed(prop, type)) {
      attachment->unfollowProp(prop);
    }
  }
  conn.disconnect();
}

// An unusable owner or type still pushes an object, an invalid one, so scripts can call its
// members without a nil check.
script::LuaErrorCode pushAttachment(lua_State* L, const Element& owner, const TypeInfo& type) {
  const bool usable = owner.isValid() && type.isValid() && TypeDb::instance().getType(type.id).isValid();
  return script::pushObject(L, usable ? LuaAttachment(owner, &type) : LuaAttachment());
}

void bindAttachmentClass(script::ScriptState& state) {
  // The bound functions keep this plain pointer and do not own the state, so it must stay alive
  // and at the same address while they can be called.
  script::ScriptState* owner = &state;
  script::LuaClassBinder<LuaAttachment>(state.L(), "GuiAttachment")
      .addProperty("connected", &LuaAttachment::connected)
      .addFunction("onAssign",
                   [owner](const LuaAttachment& self, script::ScriptRef handler) { self.onAssign(*owner, handler); })
      .addFunction("onUpdate",
                   [owner](const LuaAttachment& self, script::ScriptRef handler) { self.onUpdate(*owner, handler); })
      .addFunction("onRemove",
                   [owner](const LuaAttachment& self, script::ScriptRef handler) { self.onRemove(*owner, handler); })
      .addFunction("onChange",
                   [owner](const LuaAttachment& self, lua_State* L) {
                     // Comes before the argument checks, so on an invalid attachment even wrong
                     // arguments raise nothing.
                     if (!self.isValid()) {
                       return script::Pushed{};
                     }
                     // The count includes the attachment: onChange(handler) gives 2 and
                     // onChange(field, handler) gives 3. Other counts raise the usage error, as
                     // does a first argument that is not a field in the longer form.
                     const int count = lua_gettop(L);
                     if (count == 2 && script::isCallable(L, 2)) {
                       self.onChange(*owner, script::ScriptRef(L, 2));
                       return script::Pushed{};
                     }
                     const FieldInfo* field = count == 3 ? script::toConstObject<FieldInfo>(L, 2) : nullptr;
                     if (field == nullptr) {
                       throw script::ScriptError(kOnChangeUsage);
                     }
                     // The field is checked before the handler, so with both wrong the script
                     // hears about the field. onFieldChange repeats these checks for callers that
                     // do not come through Lua.
                     if (!field->isValid()) {
                       throw script::ScriptError("Invalid field");
                     }
                     if (field->ownerType != self.type()) {
                       throw script::ScriptError("Field owner is not equal to attachment type");
                     }
                     if (!script::isCallable(L, 3)) {
                       throw script::ScriptError(kOnChangeUsage);
                     }
                     // onFieldChange reports failure as a Result, which is turned into a script
                     // error here.
                     if (const Result<Nothing> stored = self.onFieldChange(*owner, *field, script::ScriptRef(L, 3));
                         !stored) {
                       throw script::ScriptError(std::string(stored.error().message()));
                     }
                     return script::Pushed{};
                   })
      .addFunction(
          "connect", [](const LuaAttachment& self, script::EntityArgument entity) { self.connectEntity(entity.id); },
          [](const LuaAttachment& self, const LuaPropType& prop) { self.connectProp(prop.type->id); })
      .addFunction("disconnect", &LuaAttachment::disconnect)
      .closePlainly();
}

}  // namespace fyrne::gui::detail
