#pragma once

#include <memory>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

namespace spdlog {
class logger;
}

namespace fyrne::script {

// A state with the whole script API and the global table `fyrne`, then the action
// BindSystemScriptState run with it so that other modules add their APIs. The context must
// provide all its services, which must outlive the state.
std::unique_ptr<ScriptState> bindScriptStateWithSystemContext(const SystemContext& context,
                                                              std::shared_ptr<spdlog::logger> logger);

// A state with the script API but none of the system's objects, then the action
// BindActionScriptState run as a sub-action of `context`.
std::unique_ptr<ScriptState> bindPlainScriptState(ActionContext& context, std::shared_ptr<spdlog::logger> logger);

// With a class's const, class and static tables on the stack: stores `type` under "_ti" in
// the class table.
void setClassTypeId(lua_State* L, TypeId type);

}  // namespace fyrne::script
