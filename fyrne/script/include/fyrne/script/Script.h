#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sol/sol.hpp>

#include "fyrne/Any.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"

// Loading and running chunks, protected calls and the errors that native functions raise.

namespace fyrne::script {

// A value held in the registry of a state, tied to the state's main thread so that it stays
// usable after the thread that made it is gone. An empty reference stands for nil. A
// reference must be released before its state is closed.
using ScriptRef = sol::main_reference;

// Thrown by native functions to raise a script error; the trampoline of nativeFunction turns
// it into a Lua error once the C++ frames have unwound.
class ScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Throws a ScriptError with `message`, preceded by "source:line: " of the nearest of the first
// two calling levels that has line information, unless the message begins with "[".
[[noreturn]] void raiseScriptError(lua_State* L, std::string_view message);

// The text form of a chunk that loadScript takes. Lua has no separate compiler: the source
// itself, whose syntax errors are reported when it is loaded.
std::string compileScript(std::string_view source);

// Loads the chunk as text (binary chunks are refused) and leaves its function on the stack.
// "Script error: {}" with Lua's message.
Result<Nothing> loadScript(lua_State* L, std::string_view code, std::string_view chunkName);

// Runs the chunk and returns the last value it returned (empty when none). The main thread of
// a state cannot yield, so this runs in a new thread of the state, as runScriptInThread does.
Result<ScriptRef> runScript(lua_State* L, std::string_view code, std::string_view chunkName);

// Runs the chunk in a new thread of the state. A failed load is "Script error: {}", a failed
// run "Script error: {}\nStack trace:\n{}" with the reason ("Script took too long to execute"
// when the chunk yielded at its top level) and the trace of the thread. Leaves the stack of L
// as it was.
Result<ScriptRef> runScriptInThread(lua_State* L, std::string_view code, std::string_view chunkName);

// Calls the function below the `argumentCount` arguments on the stack, for one result, and
// returns the result. On failure raises "Failed to call function %s: %s" (or "Failed to call
// function: %s" without a name) with the error's text, "Unknown error" when it has none. Only
// for native functions running under nativeFunction.
ScriptRef protectedCall(lua_State* L, int argumentCount, std::optional<std::string_view> name);

// Calls the function (or value with a "__call" function in its metatable) with the argument
// and gives the truth of its first result (anything but nil and false is true). Never raises:
// "Ref is not callable", the push error's text, the call's error text with a line break and
// the state's stack trace ("Unknown error" without a text), "Function returned no values but
// was expected to return something". Leaves the stack as it found it.
Result<bool> callPredicate(const ScriptRef& function, Any argument);

// Calls the function (or value with a "__call" function in its metatable) with the argument in
// protected mode and drops its results. Never raises: "Ref is not callable", the call's error
// text with a line break and the state's stack trace ("Unknown error" without a text). Leaves
// the stack as it found it.
Result<Nothing> callWithTraceback(const ScriptRef& function, const ScriptRef& argument);

// Sets the metatable of a table; both references must be tables.
bool setMetatable(const ScriptRef& table, const ScriptRef& metatable);

// The trace of `thread` from `level` on, pushed by nothing: the lines of Lua's traceback after
// its "stack traceback:" header.
std::string stackTrace(lua_State* L, lua_State* thread, int level);

// A Lua C function that runs `Body`, which may throw: the exception's text becomes a Lua error
// raised after Body's frames are gone. Body must not raise Lua errors itself while it holds
// objects with destructors.
template <int (*Body)(lua_State*)>
int nativeFunction(lua_State* L) {
  int results = -1;
  try {
    results = Body(L);
  } catch (const std::exception& error) {
    lua_pushstring(L, error.what());
  } catch (...) {
    lua_pushliteral(L, "Unknown error");
  }
  if (results < 0) {
    return lua_error(L);
  }
  return results;
}

}  // namespace fyrne::script
