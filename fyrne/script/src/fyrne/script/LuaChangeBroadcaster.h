#pragma once

#include <memory>

#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/Script.h"

// The base of native objects that report changes to script listeners (async handles, observers,
// update observers and groups).

namespace fyrne::script {

// Keeps the change listeners of one wrapped object and calls them. The native object holds them
// only weakly, in a table with weak values; the wrapper's instance table holds them strongly, so
// a listener lives as long as the wrapper and a closure that captures the wrapper makes no cycle
// through native code. Everything runs on the thread that owns the script state.
class LuaChangeBroadcaster {
public:
  LuaChangeBroadcaster() = default;
  LuaChangeBroadcaster(const LuaChangeBroadcaster&) = delete;
  LuaChangeBroadcaster& operator=(const LuaChangeBroadcaster&) = delete;
  virtual ~LuaChangeBroadcaster();

  // Both run on the calling thread `L` of the state.
  // Appends the listener to the listener table and to the instance table; the same listener may
  // be added more than once and is then called once per entry. Raises "Change listener must be
  // callable" for a value that is neither a function nor has a `__call` function.
  void addChangeListener(const LuaInstanceTable& instance, const ScriptRef& listener, lua_State* L);
  // Removes every entry equal (raw equality) to the listener from both tables.
  void removeChangeListener(const LuaInstanceTable& instance, const ScriptRef& listener, lua_State* L);

  // Calls every listener without arguments. The walk goes over a snapshot taken at the start,
  // and an entry is called only while the listener table still holds it under its key: a
  // listener removed by an earlier one is skipped, one added meanwhile waits for the next notify.
  // A listener that raises or returns values is logged on "script" and the walk goes on. The
  // caller keeps the broadcaster alive until notify returns.
  void notify();

protected:
  // notify() from a native signal of the object itself, `owner` sharing it: a listener may drop
  // the last script reference to the object. When the listeners leave `owner` its only holder,
  // the script's collector takes over the release, so that the object does not end inside the
  // signal that is calling it.
  void notifyHeld(std::shared_ptr<void> owner);

private:
  ScriptRef m_listeners;  // the weak-valued listener table; empty until the first listener
};

// Registers addChangeListener and removeChangeListener on a wrapped class derived from the
// broadcaster; both receive the wrapper's instance table.
template <typename T>
LuaClassBinder<T>& addChangeListenerMethods(LuaClassBinder<T>& binder) {
  static_assert(std::is_base_of_v<LuaChangeBroadcaster, T>);
  binder.addInstanceTableFunction("addChangeListener",
                                  [](T& self, LuaInstanceTable instance, ScriptRef listener, lua_State* L) {
                                    self.addChangeListener(instance, listener, L);
                                  });
  binder.addInstanceTableFunction("removeChangeListener",
                                  [](T& self, LuaInstanceTable instance, ScriptRef listener, lua_State* L) {
                                    self.removeChangeListener(instance, listener, L);
                                  });
  return binder;
}

}  // namespace fyrne::script
