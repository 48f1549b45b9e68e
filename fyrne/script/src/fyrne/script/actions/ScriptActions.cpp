/*
 * Implements the call operators of the script actions. CollectGarbage reaches Lua by way of the
 * context's runner, the runner's module map and the ScriptModule registered there, whose main
 * state it then collects.
 */
#include "fyrne/script/actions/ScriptActions.h"

#include <lua.hpp>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/BasicModule.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/SystemContext.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"

namespace fyrne::script::actions {

Result<std::string> ExecuteLua::operator()(ActionContext&) const {
  return std::string();
}

Result<Any> RunScriptAction::operator()(ActionContext&) const {
  return Any{};
}

Array<std::string> GetScriptActions::operator()(ActionContext&) const {
  return {};
}

int CollectGarbage::operator()(ActionContext& context) const {
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  const auto* module = modules != nullptr ? dynamic_cast<const ScriptModule*>(modules->find(ScriptModule::kId)) : nullptr;
  // A failed lookup or cast leaves module null, and a module may have no main state yet. These
  // cases return 0 before lua_gc would need a valid lua_State.
  if (module == nullptr || module->mainState() == nullptr || module->mainState()->L() == nullptr) {
    return 0;
  }
  // LUA_GCCOLLECT runs a full cycle at once, and the return value of lua_gc becomes the action's
  // result.
  return lua_gc(module->mainState()->L(), LUA_GCCOLLECT);
}

GenerateDefinitionsResult GenerateDefinitions::operator()(ActionContext&) const {
  return {};
}

void BindSystemScriptState::operator()(ActionContext&) const {}

void BindActionScriptState::operator()(ActionContext&) const {}

}  // namespace fyrne::script::actions
