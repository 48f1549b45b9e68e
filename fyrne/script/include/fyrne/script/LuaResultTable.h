#pragma once

#include "fyrne/Any.h"
#include "fyrne/Error.h"
#include "fyrne/Result.h"
#include "fyrne/script/LuaResult.h"

struct lua_State;

// The result table: a fallible result handed to scripts as a new plain table with at most one of
// the keys `value` and `error`.

namespace fyrne::script {

// Sets `error` of the table on top: an error record converted to its script value, a text as
// the text. An error whose record converts to nothing (a type that is not serialized, an empty
// record) gets its message instead, so that a script testing `error` still sees the failure.
void setErrorField(lua_State* L, const Error& error);

// Pushes a new result table: `value` holds the converted value, left out when it converts to
// nothing; a failure sets `error` as setErrorField does. kStackOverflow (nothing pushed) when
// the stack cannot grow.
LuaErrorCode pushResultTable(lua_State* L, const Result<Any>& result);

}  // namespace fyrne::script
