/*
 * Ties the script references kept for an element to the lifetime of one script state. Connecting
 * to another state first drops what the old one supplied, then hooks the new one; when the hooked
 * state closes, the same release runs and leaves the connection ready for a later connect.
 */
#include "script/LuaStateConnection.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/ScriptState.h>

#include "script/LuaElementObserverFunctions.h"
#include "script/LuaElementStateTable.h"

namespace fyrne::gui::detail {

LuaStateConnection::~LuaStateConnection() { unhook(); }

void LuaStateConnection::hook(script::ScriptState& state) {
  // Removing the pair first keeps a single entry however often the hook is set.
  state.removeCloseCallback(this, &LuaStateConnection::releaseScriptReferences);
  state.addCloseCallback(this, &LuaStateConnection::releaseScriptReferences);
  m_hookedState = &state;
  m_hookedAlive = state.lifetimeToken();
}

void LuaStateConnection::unhook() {
  if (m_hookedState != nullptr && !m_hookedAlive.expired()) {
    m_hookedState->removeCloseCallback(this, &LuaStateConnection::releaseScriptReferences);
  }
  m_hookedState = nullptr;
  m_hookedAlive.reset();
}

void LuaStateConnection::releaseScriptReferences() {
  FYRNE_ASSERT(m_connectedState != nullptr, "State was destroyed, but connection was not set");
  if (auto* functions = ElementImpl::getState<LuaElementObserverFunctions>(m_element)) {
    // Only the script functions go. The named factory's tag and the reuse flag hold nothing of the
    // state, so they outlive it.
    functions->factory.reset();
    functions->updater.reset();
  }
  if (auto* record = ElementImpl::getState<LuaElementStateTable>(m_element)) {
    record->table.reset();
  }
  unhook();
  m_connectedState = nullptr;
}

void LuaStateConnection::releaseScriptReferences(void* connection, script::ScriptState&) {
  static_cast<LuaStateConnection*>(connection)->releaseScriptReferences();
}

void connectScriptState(const Element& element, script::ScriptState* state) {
  if (!element.isValid()) {
    return;
  }
  LuaStateConnection& connection = ElementImpl::getOrCreateState<LuaStateConnection>(element);
  // Reconnecting the same state must change nothing: otherwise setting an updater would drop the
  // factory set just before it.
  if (connection.m_connectedState == state) {
    return;
  }
  if (connection.m_connectedState != nullptr) {
    connection.releaseScriptReferences();
  }
  if (state == nullptr) {
    return;
  }
  connection.hook(*state);
  connection.m_connectedState = state;
}

}  // namespace fyrne::gui::detail
