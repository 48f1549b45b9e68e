#pragma once

#include <fyrne/gui/Element.h>

#include <memory>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// Ties an element to the one script state whose references its script records hold (its
// state table, its observer functions). The state calls releaseScriptReferences when it
// closes; the connection takes its hook out of the state's list when the element goes or moves
// to another state, so a closing state never calls into a destroyed element. Kept behind a
// pointer in the element's state component, so its address, which the hook names, stays fixed.
class LuaStateConnection {
public:
  explicit LuaStateConnection(const Element& element) : m_element(element) {}
  LuaStateConnection(const LuaStateConnection&) = delete;
  LuaStateConnection& operator=(const LuaStateConnection&) = delete;
  ~LuaStateConnection();

  // The state whose references the element holds; null when not connected.
  script::ScriptState* connectedState() const noexcept { return m_connectedState; }

  // Drops the element's script references and the hook; the connection is then unconnected.
  void releaseScriptReferences();
  // The close hook: `connection` is the LuaStateConnection.
  static void releaseScriptReferences(void* connection, script::ScriptState& state);

private:
  friend void connectScriptState(const Element& element, script::ScriptState* state);

  void hook(script::ScriptState& state);
  void unhook();

  Element m_element;
  script::ScriptState* m_connectedState = nullptr;
  // The state whose close hooks hold this connection's pair, with its lifetime token: the pair
  // is taken out only while that state lives.
  script::ScriptState* m_hookedState = nullptr;
  std::weak_ptr<const void> m_hookedAlive;
};

// Makes `state` the one whose references the element holds: references kept for another state
// are dropped first. A null state leaves the element unconnected; an invalid element is ignored.
void connectScriptState(const Element& element, script::ScriptState* state);

}  // namespace fyrne::gui::detail
