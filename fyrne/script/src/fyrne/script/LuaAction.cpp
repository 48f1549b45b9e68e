#include "LuaAction.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <memory>
#include <string_view>
#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/Logger.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaResourceManager.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/LuaStorage.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/script/ScriptState.h"
#include "LuaActionRunner.h"

namespace fyrne::script {

namespace {

// Runs the chunk and its `run` function on the state; the value, or the reason of the failure.
// Leaves the stack as it found it and keeps no reference into the state.
Result<Any> runOnState(lua_State* L, const LuaAction& action, ActionContext& context, const Dictionary<Any>& payload) {
  Result<ScriptRef> chunk = runScript(L, compileScript(action.source), action.name);
  if (!chunk) {
    return chunk.error();
  }
  if (!makeRoom(L, 4)) {
    return Error(std::string(errorText(LuaErrorCode::kStackOverflow)));
  }
  const int top = lua_gettop(L);
  if (chunk->valid()) {
    chunk->push(L);
  } else {
    lua_pushnil(L);
  }
  *chunk = ScriptRef();
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_settop(L, top);
    return Error(std::string(errorText(LuaErrorCode::kInvalidTypeCast)));
  }
  lua_pushliteral(L, "run");
  lua_rawget(L, -2);
  if (!isCallable(L, -1)) {
    lua_settop(L, top);
    return Error("Ref is not callable");
  }
  LuaActionContext view{&context};
  if (pushPointer(L, &view) != LuaErrorCode::kOk || anyToRef(L, Any(payload)) != LuaErrorCode::kOk) {
    lua_settop(L, top);
    return Error(std::string(errorText(LuaErrorCode::kClassNotRegistered)));
  }
  const int base = top + 1;  // the table below the function
  if (lua_pcall(L, 2, LUA_MULTRET, 0) != LUA_OK) {
    lua_settop(L, top);
    return Error(std::string(errorText(LuaErrorCode::kInvokeFailed)));
  }
  if (lua_gettop(L) == base) {
    lua_settop(L, top);
    return Error(std::string(errorText(LuaErrorCode::kInvalidTypeCast)));
  }
  Result<Any> value = refToAny(L, base + 1, typeInfo<Any>());
  lua_settop(L, top);
  return value;
}

// `run(action, entity)`: a sub-action of this action; its result table.
Pushed runSubAction(const LuaActionContext& self, StackValue action, StackValue entity) {
  return runWithArguments(action, entity,
                          [&](Any value, EntityId id) { return self.context->run(std::move(value), id); });
}

}  // namespace

Result<Any> runScriptAction(const LuaAction& action, ActionContext& context, const Dictionary<Any>& payload) {
  const std::string loggerName = fmt::format("script.action.{}.{}", action.name, context.actionId());
  std::unique_ptr<ScriptState> state = bindPlainScriptState(context, getLogger(loggerName));
  Result<Any> value = runOnState(state->L(), action, context, payload);
  state.reset();
  if (!value) {
    return Error("failed to run Script Action {}: {}", loggerName, value.error().message());
  }
  return value;
}

void bindActionContextClass(lua_State* L) {
  LuaClassBinder<LuaActionContext>(L, "ActionContext")
      .addFunction("run", &runSubAction)
      .addFunction("flushPartialResults", [](const LuaActionContext& self) { return self.context->tick(); })
      .addProperty("storage", [](const LuaActionContext& self) { return LuaStorage{self.context->storage()}; })
      .addProperty("resources",
                   [](const LuaActionContext& self) { return LuaResourceManager{self.context->resources()}; })
      .addProperty("entity",
                   [](const LuaActionContext& self) { return static_cast<std::uint32_t>(self.context->entityId()); })
      .addProperty("threadId", [](const LuaActionContext& self) { return self.context->actionId(); })
      .addProperty("shouldRun", [](const LuaActionContext& self) { return self.context->shouldRun(); })
      .addProperty(
          "progress", [](const LuaActionContext& self) { return self.context->progress(); },
          [](LuaActionContext& self, float fraction) { self.context->setProgressFraction(fraction); })
      .closePlainly();
}

}  // namespace fyrne::script
