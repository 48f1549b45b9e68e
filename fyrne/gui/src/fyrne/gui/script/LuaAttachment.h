#pragma once

#include <fyrne/EntityHandle.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/script/LuaResult.h>
#include <fyrne/script/LuaSafeRef.h>
#include <fyrne/script/Script.h>

namespace fyrne {
struct FieldInfo;
struct TypeInfo;
}  // namespace fyrne

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// The object of the script class GuiAttachment: one component type of the entity an element
// follows. It only refers to the element's attachment state (MultiAttachment), where the
// connection and the handlers live, so copies and separate objects for the same element and
// type work on one connection. Every member does nothing on an attachment that is not valid.
class LuaAttachment {
public:
  // The invalid attachment.
  LuaAttachment() = default;
  // Asserts a live owner and a registered type.
  LuaAttachment(const Element& owner, const TypeInfo* type);

  // Whether the owner is alive and the type has a non-zero id.
  bool isValid() const;
  const Element& owner() const noexcept { return m_owner; }
  const TypeInfo* type() const noexcept { return m_type; }

  // Whether the owner's connection for the type has a source.
  bool connected() const;

  // Handlers of the component's assignment, update and removal, and of any of these; each
  // replaces the element's earlier one of its kind for the type. The first registration makes
  // the connection follow the owner's "entity".
  void onAssign(script::ScriptState& state, const script::ScriptRef& handler) const;
  void onUpdate(script::ScriptState& state, const script::ScriptRef& handler) const;
  void onRemove(script::ScriptState& state, const script::ScriptRef& handler) const;
  void onChange(script::ScriptState& state, const script::ScriptRef& handler) const;
  // The handler of changes of one field of the type. Errors "Invalid field" and "Field owner is
  // not equal to attachment type".
  Result<Nothing> onFieldChange(script::ScriptState& state, const FieldInfo& field,
                                const script::ScriptRef& handler) const;

  // Binds the connection to a fixed entity; it no longer follows a prop.
  void connectEntity(EntityId entity) const;
  // Makes the connection follow the entity named by the owner's prop.
  void connectProp(PropId prop) const;
  // Ends the connection's subscriptions and clears its source; the handlers stay. The owner
  // stops listening to the followed prop only when no other connection follows it.
  void disconnect() const;

private:
  Element m_owner;
  const TypeInfo* m_type = nullptr;
};

// A handler of the attachment state made from a script value: calls it with the entity handle
// and logs its failures on "script" ("LuaAttachment callback no longer valid",
// "LuaAttachment callback has failed: {}"). Holds the value safely past its state's end.
class LuaAttachmentHandler {
public:
  LuaAttachmentHandler(const script::ScriptRef& value, script::ScriptState* state) : m_function(value, state) {}

  void operator()(const Element& owner, const EntityHandle& handle) const;

private:
  script::LuaSafeRef m_function;
};

// Pushes a GuiAttachment object of the element and type; the invalid attachment when the
// element is gone or the type is not registered.
script::LuaErrorCode pushAttachment(lua_State* L, const Element& owner, const TypeInfo& type);

// Adds the members of GuiAttachment to the class of the state: `connected`, `onAssign`,
// `onUpdate`, `onRemove`, `onChange`, `connect` and `disconnect`.
void bindAttachmentClass(script::ScriptState& state);

}  // namespace fyrne::gui::detail
