#pragma once

#include <string>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

// Script-defined actions and the script class ActionContext.

namespace fyrne::script {

// A script action: script source run under the action's name. The source returns a
// table whose entry "run" is called with the action context and the payload; its first result
// is the action's value.
struct LuaAction {
  std::string source;
  std::string name;
};

// Runs the script action in a new, plainly bound state with the logger
// "script.action.{name}.{action id}", on the calling thread; the state is destroyed afterwards.
// Every failure (the chunk fails or returns no table with a callable "run", `run` raises,
// returns nothing or a value that does not convert) is "failed to run Script Action {}: {}" with
// the logger name and the reason.
Result<Any> runScriptAction(const LuaAction& action, ActionContext& context, const Dictionary<Any>& payload);

// The running action's context seen from scripts (class "ActionContext"): a view that lives on
// the native stack for the duration of one call into the script.
struct LuaActionContext {
  ActionContext* context = nullptr;
};

// Registers ActionContext; Storage and ResourceManager must be bound.
void bindActionContextClass(lua_State* L);

}  // namespace fyrne::script
