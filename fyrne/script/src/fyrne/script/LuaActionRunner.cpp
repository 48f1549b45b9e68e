#include "LuaActionRunner.h"

#include <string>
#include <utility>

#include "fyrne/ActionRunner.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaStack.h"
#include "LuaDataType.h"
#include "fyrne/script/LuaResultTable.h"

namespace fyrne::script {

namespace {

// `run(action, entity)`: the result table of a synchronous run.
Pushed run(const LuaActionRunner& self, StackValue action, StackValue entity) {
  return runWithArguments(action, entity, [&](Any value, EntityId id) { return self.runner->run(std::move(value), id); });
}

// `runAsync(action, entity)`: the action queued on "_default"; `value` is a new AsyncHandle.
Pushed runAsync(const LuaActionRunner& self, StackValue action, StackValue entity) {
  lua_State* L = action.L;
  Any value = actionArgument(L, action.index);
  const Result<AsyncHandle<Any>> queued = self.runner->runAsync(std::move(value), entityArgument(L, entity.index));
  if (!queued) {
    detail::throwOnPushError(pushResultTable(L, queued.error()));
    return Pushed{1};
  }
  const ScriptRef wrapper = wrapInstance(L, LuaAsyncHandle::create(*queued));
  if (!makeRoom(L, 2)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  lua_createtable(L, 0, 1);
  wrapper.push(L);
  lua_setfield(L, -2, "value");
  return Pushed{1};
}

// The handle's `result`: nil until the action ended with a result.
Pushed resultOf(const LuaAsyncHandle& self, lua_State* L) {
  const std::optional<Result<Any>> result = self.handle().result();
  if (!result) {
    lua_pushnil(L);
  } else {
    detail::throwOnPushError(pushResultTable(L, *result));
  }
  return Pushed{1};
}

}  // namespace

std::shared_ptr<LuaAsyncHandle> LuaAsyncHandle::create(const AsyncHandle<Any>& handle) {
  auto made = std::make_shared<LuaAsyncHandle>(handle);
  // The callbacks keep the object alive while the listeners run: a listener may drop the last
  // script reference to it.
  auto notify = [weak = made->weak_from_this()] {
    if (std::shared_ptr<LuaAsyncHandle> self = weak.lock()) {
      self->notify();
    }
  };
  made->m_handle->setStartedCallback(notify);
  made->m_handle->setResultCallback([notify](const Result<Any>&) { notify(); });
  made->m_handle->setCanceledCallback(notify);
  return made;
}

Any actionArgument(lua_State* L, int index) {
  Result<Any> value = lua_isnone(L, index) ? Result<Any>(Any()) : actionValueFromRef(ScriptRef(L, index));
  if (!value) {
    raiseScriptError(L, value.error().message());
  }
  const TypeInfo& type = value->type();
  if (!type.isValid() || type.category != TypeCategory::kAction || type.isTransient()) {
    raiseScriptError(L, "Invalid action type");
  }
  return std::move(*value);
}

EntityId entityArgument(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    return EntityId{0};
  }
  const LuaResult<EntityId> entity = readEntity(L, index);
  return entity ? *entity : EntityId{0};
}

Pushed runWithArguments(StackValue action, StackValue entity, const std::function<Result<Any>(Any, EntityId)>& run) {
  lua_State* L = action.L;
  Any value = actionArgument(L, action.index);
  const Result<Any> result = run(std::move(value), entityArgument(L, entity.index));
  detail::throwOnPushError(pushResultTable(L, result));
  return Pushed{1};
}

void bindActionRunnerClasses(lua_State* L) {
  LuaClassBinder<LuaAsyncHandle> handle(L, "AsyncHandle", "AsyncHandleImpl");
  handle.addFunction("cancel", [](LuaAsyncHandle& self) { self.handle().cancel(); });
  addChangeListenerMethods(handle)
      .addProperty("isPending", [](const LuaAsyncHandle& self) { return self.handle().isPending(); })
      .addProperty("isRunning", [](const LuaAsyncHandle& self) { return self.handle().isRunning(); })
      .addProperty("isThreaded", [](const LuaAsyncHandle& self) { return self.handle().isThreaded(); })
      .addProperty("isFinished", [](const LuaAsyncHandle& self) { return self.handle().isFinished(); })
      .addProperty("isCanceled", [](const LuaAsyncHandle& self) { return self.handle().isCanceled(); })
      .addProperty("progress", [](const LuaAsyncHandle& self) { return self.handle().progress(); })
      .addProperty("result", &resultOf)
      .recordWrappedName("AsyncHandle")
      .endClass();
  LuaClassBinder<LuaActionRunner>(L, "ActionRunner")
      .addFunction("run", &run)
      .addFunction("runAsync", &runAsync)
      .closePlainly();
}

}  // namespace fyrne::script
