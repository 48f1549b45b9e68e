#include "fyrne/script/ScriptState.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <cstring>
#include <optional>
#include <string>

#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/ProtectedCall.h"
#include "fyrne/script/ReadOnly.h"

namespace fyrne::script {

namespace {

// The collector's pause in percent: a cycle starts when the heap reaches this share of its size
// after the last one.
constexpr int kCollectionPause = 150;

// ---- the library set ----------------------------------------------------------------------
// Plain Lua C API: run while the state is built or inside Lua, where an error must skip no
// destructor.

// Sets to nil every field of the table on top whose key is not in `keep` (null-terminated).
void keepOnly(lua_State* L, const char* const* keep) {
  lua_newtable(L);  // the keys to drop, collected first
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    lua_pop(L, 1);
    bool kept = false;
    for (const char* const* name = keep; *name != nullptr && lua_type(L, -1) == LUA_TSTRING; ++name) {
      kept = kept || std::strcmp(lua_tostring(L, -1), *name) == 0;
    }
    if (!kept) {
      lua_pushvalue(L, -1);
      lua_rawseti(L, -3, ++count);
    }
  }
  for (lua_Integer i = 1; i <= count; ++i) {
    lua_rawgeti(L, -1, i);
    lua_pushnil(L);
    lua_rawset(L, -4);
  }
  lua_pop(L, 1);
}

// Calls upvalue 1 (the original function) with all arguments and returns all its results.
int callOriginal(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// `load` with the mode forced to text: a binary chunk gives Lua's own refusal.
int loadText(lua_State* L) {
  if (lua_gettop(L) < 3) {
    lua_settop(L, 3);
  }
  lua_pushliteral(L, "t");
  lua_replace(L, 3);
  return callOriginal(L);
}

// `collectgarbage` limited to "collect" and "count".
int collectGarbage(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  if (std::strcmp(option, "collect") != 0 && std::strcmp(option, "count") != 0) {
    return luaL_error(L, "collectgarbage must be called with 'count' or 'collect'");
  }
  return callOriginal(L);
}

void wrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper) {
  lua_getglobal(L, name);
  lua_pushcclosure(L, wrapper, 1);
  lua_setglobal(L, name);
}

void openLibraries(lua_State* L) {
  static const luaL_Reg kLibraries[] = {
      {LUA_GNAME, luaopen_base},        {LUA_COLIBNAME, luaopen_coroutine}, {LUA_TABLIBNAME, luaopen_table},
      {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},    {LUA_UTF8LIBNAME, luaopen_utf8},
      {LUA_OSLIBNAME, luaopen_os},      {LUA_DBLIBNAME, luaopen_debug},
  };
  for (const luaL_Reg& library : kLibraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
  // No file, process or loader access: only the time functions of os, only traceback of debug.
  for (const char* name : {"dofile", "loadfile", "warn"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);
  static const char* const kOsKept[] = {"clock", "date", "difftime", "time", nullptr};
  lua_getglobal(L, LUA_OSLIBNAME);
  keepOnly(L, kOsKept);
  lua_pop(L, 1);
  static const char* const kDebugKept[] = {"traceback", nullptr};
  lua_getglobal(L, LUA_DBLIBNAME);
  keepOnly(L, kDebugKept);
  lua_pop(L, 1);
  wrapGlobal(L, "load", loadText);
  wrapGlobal(L, "collectgarbage", collectGarbage);
  installReadOnlySupport(L);
}

// ---- require --------------------------------------------------------------------------------

// _LOADED[key] of the current global table, pushed (nil when there is none). Run protected.
int fetchLoaded(lua_State* L) {
  if (lua_getglobal(L, "_LOADED") != LUA_TTABLE) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushvalue(L, 1);
  lua_gettable(L, -2);
  return 1;
}

// _LOADED[key] = value, creating _LOADED when it is not a table. Run protected.
int storeLoaded(lua_State* L) {
  if (lua_getglobal(L, "_LOADED") != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "_LOADED");
  }
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_settable(L, -3);
  return 0;
}

// Runs `function` protected with the key (and the value on top, when `withValue`) as
// arguments; raises its error as a script error.
void callProtected(lua_State* L, lua_CFunction function, const std::string& key, bool withValue, int results) {
  lua_pushcfunction(L, function);
  lua_pushlstring(L, key.data(), key.size());
  if (withValue) {
    lua_rotate(L, -3, -1);  // function, key, value
  }
  if (lua_pcall(L, withValue ? 2 : 1, results, 0) != LUA_OK) {
    std::string message = lua_isstring(L, -1) != 0 ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    raiseScriptError(L, message);
  }
}

// The text of a module file, searched from the top of the base-path stack down; the path
// found comes back in `found`. A candidate must stay on its folder's device.
std::optional<std::string> readModule(lua_State* L, ResourceManager& resources, const ScriptState& state,
                                      const std::string& name, Path& found) {
  for (auto folder = state.basePaths().rbegin(); folder != state.basePaths().rend(); ++folder) {
    const Path candidate = folder->getRelative(name).replaceExtension("luau");
    if (!candidate.valid() || candidate.device() != folder->device()) {
      continue;
    }
    Result<ResourceHandle> loaded = resources.load(candidate, TypeSet{typeInfo<core::TextData>().id});
    if (!loaded) {
      continue;
    }
    Result<ComponentData<core::TextData>> text = core::resourceText(*loaded);
    if (!text) {
      raiseScriptError(L, text.error().message());
    }
    found = candidate;
    return (*text)->content;
  }
  return std::nullopt;
}

int requireModule(lua_State* L) {
  auto* state = static_cast<ScriptState*>(lua_touserdata(L, lua_upvalueindex(1)));
  auto* resources = static_cast<ResourceManager*>(lua_touserdata(L, lua_upvalueindex(2)));
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    raiseScriptError(L, "Error decoding argument #1: The lua object can't be cast to desired type");
  }
  std::size_t length = 0;
  const char* raw = lua_tolstring(L, 1, &length);
  const std::string name(raw, length);
  Path path;
  const std::optional<std::string> text = readModule(L, *resources, *state, name, path);
  if (!text || text->empty()) {
    raiseScriptError(L, fmt::format("File \"{}\" not found", name));
  }
  const std::string key(path.text());
  lua_settop(L, 0);
  callProtected(L, fetchLoaded, key, false, 1);
  if (!lua_isnil(L, -1)) {
    return 1;
  }
  lua_pop(L, 1);

  state->pushBasePath(path.getParent());
  Result<ScriptRef> ran = runScriptInThread(L, compileScript(*text), "@" + key);
  state->popBasePath();
  if (!ran) {
    raiseScriptError(L, ran.error().message());
  }
  if (!ran->valid()) {
    lua_pushnil(L);  // not cached: the module runs again on the next require
    return 1;
  }
  ran->push(L);
  callProtected(L, storeLoaded, key, true, 0);
  ran->push(L);
  return 1;
}

}  // namespace

ScriptState::ScriptState(std::shared_ptr<spdlog::logger> logger, ResourceManager* resources)
    : m_L(luaL_newstate()), m_logger(std::move(logger)), m_lifetime(std::make_shared<const char>('\0')) {
  FYRNE_ASSERT(m_L != nullptr);
  openLibraries(m_L);
  // A collection cycle starts once the heap has grown by half since the last one (Lua's default
  // waits until it doubled): script objects come in bursts, such as the cards of a long list, and
  // until the next cycle a burst's garbage stays beside what it made.
  lua_gc(m_L, LUA_GCINC, kCollectionPause, 0, 0);
  if (resources != nullptr) {
    lua_pushlightuserdata(m_L, this);
    lua_pushlightuserdata(m_L, resources);
    lua_pushcclosure(m_L, nativeFunction<requireModule>, 2);
    lua_setglobal(m_L, "require");
  }
  m_logger->trace("created script state {}", fmt::ptr(m_L));
}

ScriptState::~ScriptState() {
  close();
}

void ScriptState::setBasePath(const Path& folder) {
  m_basePaths.clear();
  m_basePaths.push_back(folder);
}

void ScriptState::pushBasePath(const Path& folder) {
  m_basePaths.push_back(folder);
}

void ScriptState::popBasePath() {
  FYRNE_ASSERT(!m_basePaths.empty(), "!basePathStack.empty()");
  m_basePaths.pop_back();
}

void ScriptState::clearBasePaths() {
  m_basePaths.clear();
}

Result<Any> ScriptState::call(std::string_view name, ScriptRef payload) {
  if (m_L == nullptr) {
    return Error("State is not valid");
  }
  lua_State* L = m_L;
  const int top = lua_gettop(L);
  // The global is read under protection: a metatable of the global table may raise.
  lua_pushcfunction(L, [](lua_State* S) -> int {
    lua_rawgeti(S, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_insert(S, 1);
    lua_gettable(S, 1);
    return 1;
  });
  lua_pushlstring(L, name.data(), name.size());
  if (lua_pcall(L, 1, 1, 0) != LUA_OK || lua_isnil(L, -1)) {
    lua_settop(L, top);
    return Error("Function \"{}\" not found", name);
  }
  bool callable = lua_type(L, -1) == LUA_TFUNCTION;
  if (!callable && luaL_getmetafield(L, -1, "__call") != LUA_TNIL) {
    lua_pop(L, 1);
    callable = true;
  }
  if (!callable) {
    lua_settop(L, top);
    return Error("Function \"{}\" is not callable", name);
  }
  if (!payload.valid()) {
    lua_settop(L, top);
    return Error("Function \"{}\" is not callable because payload is invalid", name);
  }
  payload.push(L);
  payload = ScriptRef();
  std::string failure;
  Any result;
  if (std::optional<std::string> raised = protectedCallWithPlace(L, 1, LUA_MULTRET)) {
    failure = fmt::format("{}: {}", errorText(LuaErrorCode::kInvokeFailed), *raised);
  } else if (lua_gettop(L) == top) {
    failure = errorText(LuaErrorCode::kInvalidTypeCast);
  } else if (LuaResult<Any> value = readAny(L, top + 1)) {
    result = std::move(*value);
  } else {
    failure = value.message();
  }
  lua_settop(L, top);
  if (!failure.empty()) {
    return Error("Failed to call function \"{}\": {}", name, failure);
  }
  return result;
}

Result<Any> ScriptState::call(std::string_view name, const Any& payload) {
  FYRNE_ASSERT(m_L != nullptr, "m_L != nullptr");
  ScriptRef reference;
  if (anyToRef(m_L, payload) == LuaErrorCode::kOk) {
    reference = ScriptRef(m_L, -1);
    lua_pop(m_L, 1);
  }
  return call(name, std::move(reference));
}

void ScriptState::addCloseCallback(void* data, CloseCallback callback) {
  m_closeCallbacks.emplace_back(data, callback);
}

void ScriptState::removeCloseCallback(void* data, CloseCallback callback) {
  for (std::size_t index = m_closeCallbacks.size(); index > 0;) {
    --index;
    if (m_closeCallbacks[index].first == data && m_closeCallbacks[index].second == callback) {
      m_closeCallbacks[index] = m_closeCallbacks.back();
      m_closeCallbacks.pop_back();
    }
  }
}

void ScriptState::close() {
  if (m_L == nullptr) {
    return;
  }
  m_logger->trace("closing script state {}", fmt::ptr(m_L));
  // Always the last pair, taken out before its call and the size read again after it: a hook
  // may remove its own pair or others and add pairs without invalidating the walk. Removal
  // swaps in the last pair, which is then also one still to call, so every pair left runs
  // once and a removed one never.
  while (!m_closeCallbacks.empty()) {
    const auto [data, callback] = m_closeCallbacks.back();
    m_closeCallbacks.pop_back();
    callback(data, *this);
  }
  lua_close(m_L);
  m_L = nullptr;
}

}  // namespace fyrne::script
