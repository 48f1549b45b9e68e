#pragma once

#include <optional>
#include <string>
#include <string_view>

struct lua_State;

// Protected calls whose errors say where they were raised. callPredicate and callWithTraceback
// (Script.h) call through protectedCallWithPlace, so their error texts carry the place too.

namespace fyrne::script {

// Calls the function below the `argumentCount` arguments on the stack in protected mode, like
// lua_pcall with `resultCount`. On failure the stack is back below the function and the answer
// is the error's text: a text without a place gets "source:line: " of the innermost script frame
// where it was raised, and a line break and the trace from that frame follow; an error value
// without a text gives "Unknown error".
std::optional<std::string> protectedCallWithPlace(lua_State* L, int argumentCount, int resultCount);

// callPredicate's error for a function that returned no values.
inline constexpr std::string_view kNoResultError = "Function returned no values but was expected to return something";

}  // namespace fyrne::script
