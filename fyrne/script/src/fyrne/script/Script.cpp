#include "fyrne/script/Script.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/ProtectedCall.h"

namespace fyrne::script {

namespace {

constexpr std::string_view kTraceHeader = "stack traceback:\n";

// The text of the value at `index` without calling metamethods; empty when it has none.
std::string plainText(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
  }
  return {};
}

// Takes the value on top of `thread` as a reference and pops it.
ScriptRef takeTop(lua_State* thread) {
  ScriptRef ref(thread, -1);
  lua_pop(thread, 1);
  return ref;
}

}  // namespace

void raiseScriptError(lua_State* L, std::string_view message) {
  std::string prefix;
  if (message.empty() || message.front() != '[') {
    for (int level = 1; level <= 2; ++level) {
      lua_Debug info;
      if (lua_getstack(L, level, &info) != 0 && lua_getinfo(L, "Sl", &info) != 0 && info.currentline > 0) {
        prefix = fmt::format("{}:{}: ", info.short_src, info.currentline);
        break;
      }
    }
  }
  throw ScriptError(prefix + std::string(message));
}

std::string compileScript(std::string_view source) {
  return std::string(source);
}

Result<Nothing> loadScript(lua_State* L, std::string_view code, std::string_view chunkName) {
  const std::string name(chunkName);
  if (luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t") != LUA_OK) {
    std::string message = plainText(L, -1);
    lua_pop(L, 1);
    return Error("Script error: {}", message);
  }
  return Nothing{};
}

Result<ScriptRef> runScript(lua_State* L, std::string_view code, std::string_view chunkName) {
  return runScriptInThread(L, code, chunkName);
}

Result<ScriptRef> runScriptInThread(lua_State* L, std::string_view code, std::string_view chunkName) {
  lua_State* thread = lua_newthread(L);  // stays on L's stack while it runs, which keeps it alive
  if (Result<Nothing> loaded = loadScript(thread, code, chunkName); !loaded) {
    lua_pop(L, 1);
    return loaded.error();
  }
  int results = 0;
  const int status = lua_resume(thread, L, 0, &results);
  if (status == LUA_OK) {
    ScriptRef value = results > 0 ? takeTop(thread) : ScriptRef();
    lua_pop(L, 1);
    return value;
  }
  const std::string reason = status == LUA_YIELD ? std::string("Script took too long to execute") : plainText(thread, -1);
  std::string trace = stackTrace(L, thread, 0);
  lua_pop(L, 1);
  return Error("Script error: {}\nStack trace:\n{}", reason, trace);
}

ScriptRef protectedCall(lua_State* L, int argumentCount, std::optional<std::string_view> name) {
  if (lua_pcall(L, argumentCount, 1, 0) != LUA_OK) {
    std::string text = plainText(L, -1);
    lua_pop(L, 1);
    if (text.empty()) {
      text = "Unknown error";
    }
    if (name) {
      raiseScriptError(L, fmt::format("Failed to call function {}: {}", *name, text));
    }
    raiseScriptError(L, fmt::format("Failed to call function: {}", text));
  }
  return takeTop(L);
}

bool setMetatable(const ScriptRef& table, const ScriptRef& metatable) {
  FYRNE_ASSERT(table.get_type() == sol::type::table && metatable.get_type() == sol::type::table, "false");
  lua_State* L = table.lua_state();
  table.push(L);
  metatable.push(L);
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
  return true;
}

std::string stackTrace(lua_State* L, lua_State* thread, int level) {
  luaL_traceback(L, thread, nullptr, level);
  std::string trace = plainText(L, -1);
  lua_pop(L, 1);
  if (trace.starts_with(kTraceHeader)) {
    trace.erase(0, kTraceHeader.size());
  }
  return trace;
}

}  // namespace fyrne::script

namespace fyrne::script {

namespace {

// True when the text begins with a place, "source:line:".
bool hasPlace(std::string_view text) {
  const std::size_t colon = text.find(':', text.starts_with("[string \"") ? text.find("\"]") : 0);
  if (colon == std::string_view::npos || colon == 0) {
    return false;
  }
  std::size_t digits = colon + 1;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  return digits > colon + 1 && digits < text.size() && text[digits] == ':';
}

// The message handler of protectedCallWithPlace: a text gets the place of the innermost script
// frame when it has none, and the trace from the raising frame; other values pass unchanged.
int placeError(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    return 1;
  }
  std::string text = plainText(L, 1);
  if (!hasPlace(text)) {
    lua_Debug frame{};
    for (int level = 1; lua_getstack(L, level, &frame) != 0; ++level) {
      if (lua_getinfo(L, "Sl", &frame) != 0 && frame.currentline > 0) {
        text = fmt::format("{}:{}: {}", frame.short_src, frame.currentline, text);
        break;
      }
    }
  }
  text += '\n';
  text += stackTrace(L, L, 1);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// Pushes the function (or callable value) and the argument that `pushArgument` pushes (an error
// text when it cannot) and calls it in protected mode with any number of results, which stay
// on the stack above `top`. On failure the stack is back at `top` and the error is "Ref is not
// callable", the push error, or the call's error text with a line break and the state's stack
// trace ("Unknown error" without a text).
template <typename PushArgument>
Result<Nothing> callOnRef(const ScriptRef& function, int& top, PushArgument pushArgument) {
  lua_State* L = function.lua_state();
  if (L == nullptr || function.registry_index() == LUA_NOREF || !makeRoom(L, 4)) {
    return Error("Ref is not callable");
  }
  top = lua_gettop(L);
  function.push(L);
  if (!isCallable(L, -1)) {
    lua_settop(L, top);
    return Error("Ref is not callable");
  }
  if (std::optional<std::string> refused = pushArgument(L)) {
    lua_settop(L, top);
    return Error(std::move(*refused));
  }
  if (std::optional<std::string> failure = protectedCallWithPlace(L, 1, LUA_MULTRET)) {
    lua_settop(L, top);
    return Error(std::move(*failure));
  }
  return Nothing{};
}

}  // namespace

std::optional<std::string> protectedCallWithPlace(lua_State* L, int argumentCount, int resultCount) {
  const int handlerIndex = lua_gettop(L) - argumentCount;
  lua_pushcfunction(L, &placeError);
  lua_insert(L, handlerIndex);
  const int status = lua_pcall(L, argumentCount, resultCount, handlerIndex);
  if (status == LUA_OK) {
    lua_remove(L, handlerIndex);
    return std::nullopt;
  }
  std::string text = plainText(L, -1);
  lua_settop(L, handlerIndex - 1);
  if (text.empty()) {
    return std::string("Unknown error");
  }
  return text;
}

Result<bool> callPredicate(const ScriptRef& function, Any argument) {
  int top = 0;
  Result<Nothing> called = callOnRef(function, top, [&](lua_State* L) -> std::optional<std::string> {
    if (const LuaErrorCode pushed = anyToRef(L, argument); pushed != LuaErrorCode::kOk) {
      return std::string(errorText(pushed));
    }
    return std::nullopt;
  });
  if (!called) {
    return called.error();
  }
  lua_State* L = function.lua_state();
  if (lua_gettop(L) == top) {
    return Error(std::string(kNoResultError));
  }
  const bool truth = lua_toboolean(L, top + 1) != 0;
  lua_settop(L, top);
  return truth;
}

Result<Nothing> callWithTraceback(const ScriptRef& function, const ScriptRef& argument) {
  int top = 0;
  Result<Nothing> called = callOnRef(function, top, [&](lua_State* L) -> std::optional<std::string> {
    if (argument.valid()) {
      argument.push(L);
    } else {
      lua_pushnil(L);
    }
    return std::nullopt;
  });
  if (called) {
    lua_settop(function.lua_state(), top);
  }
  return called;
}

}  // namespace fyrne::script
