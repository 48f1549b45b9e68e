#pragma once

#include <lua.hpp>

#include <memory>
#include <optional>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptState.h"

namespace fyrne::script {

// A script value kept by native objects that may outlive the script state holding it (an
// animation step's callback, an attachment's handler). It holds a registry reference of its
// own in the state's main thread together with a weak reference to the state's lifetime token,
// and touches the Lua state only while the token is alive and the state is still open: after
// the state is closed or destroyed, get() yields nothing and destruction does nothing. Main
// thread only.
class LuaSafeRef {
public:
  LuaSafeRef() = default;

  // Keeps the value of `ref`, which must belong to `state`'s main thread; nil, an empty
  // reference, a null state or a gone state keep nothing.
  LuaSafeRef(const ScriptRef& ref, ScriptState* state) : m_state(state) {
    if (state == nullptr) {
      return;
    }
    m_alive = state->lifetimeToken();
    const std::shared_ptr<const void> alive = m_alive.lock();
    lua_State* L = alive != nullptr ? state->L() : nullptr;
    if (L == nullptr || ref.registry_index() == LUA_NOREF || ref.registry_index() == LUA_REFNIL) {
      return;
    }
    // sol2 references keep their state's main thread.
    FYRNE_ASSERT(ref.lua_state() == L, "mainThread(ref) == state->L()");
    if (!lua_checkstack(L, 1)) {
      return;
    }
    ref.push(L);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  LuaSafeRef(const LuaSafeRef& other) { copyFrom(other); }
  LuaSafeRef(LuaSafeRef&& other) noexcept
      : m_state(other.m_state), m_alive(std::move(other.m_alive)), m_ref(std::exchange(other.m_ref, LUA_NOREF)) {
    other.m_alive.reset();
  }
  LuaSafeRef& operator=(const LuaSafeRef& other) {
    if (this != &other) {
      reset();
      copyFrom(other);
    }
    return *this;
  }
  LuaSafeRef& operator=(LuaSafeRef&& other) noexcept {
    if (this != &other) {
      reset();
      m_state = other.m_state;
      m_alive = std::move(other.m_alive);
      other.m_alive.reset();
      m_ref = std::exchange(other.m_ref, LUA_NOREF);
    }
    return *this;
  }
  ~LuaSafeRef() { reset(); }

  // Releases the registry reference while the state is open; afterwards holds nothing.
  void reset() noexcept {
    if (m_ref != LUA_NOREF) {
      const std::shared_ptr<const void> alive = m_alive.lock();
      if (alive != nullptr && m_state->L() != nullptr) {
        luaL_unref(m_state->L(), LUA_REGISTRYINDEX, m_ref);
      }
    }
    m_ref = LUA_NOREF;
    m_alive.reset();
  }

  // A new reference to the value on the state's main thread; nothing when no value is held or
  // the state is closed or gone (the script side has gone away).
  std::optional<ScriptRef> get() const {
    if (m_ref == LUA_NOREF) {
      return std::nullopt;
    }
    const std::shared_ptr<const void> alive = m_alive.lock();
    lua_State* L = alive != nullptr ? m_state->L() : nullptr;
    if (L == nullptr || !lua_checkstack(L, 1)) {
      return std::nullopt;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    ScriptRef value(L, -1);
    lua_pop(L, 1);
    return value;
  }

  // Whether a value is held (it may still be unreachable when its state is gone).
  bool holdsValue() const noexcept { return m_ref != LUA_NOREF; }
  ScriptState* state() const noexcept { return m_state; }

private:
  // An empty or gone source gives an empty copy; otherwise a registry reference of its own.
  void copyFrom(const LuaSafeRef& other) {
    if (other.m_ref == LUA_NOREF) {
      return;
    }
    const std::shared_ptr<const void> alive = other.m_alive.lock();
    lua_State* L = alive != nullptr ? other.m_state->L() : nullptr;
    if (L == nullptr || !lua_checkstack(L, 1)) {
      return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_ref);
    m_state = other.m_state;
    m_alive = other.m_alive;
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  ScriptState* m_state = nullptr;       // not owned; null for an empty reference
  std::weak_ptr<const void> m_alive;    // the state's lifetime token
  int m_ref = LUA_NOREF;                // registry index in the state's main thread
};

}  // namespace fyrne::script
