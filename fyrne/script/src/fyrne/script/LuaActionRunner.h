#pragma once

#include <functional>
#include <memory>

#include "fyrne/Any.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"
#include "LuaChangeBroadcaster.h"
#include "StorageArguments.h"

// Actions started from scripts: the classes ActionRunner and AsyncHandle.

namespace fyrne::script {

// The system's action runner (class "ActionRunner"); it outlives the states it is put in.
struct LuaActionRunner {
  ActionRunner* runner = nullptr;
};

// The native object behind a script AsyncHandle (class "AsyncHandleImpl"): its own handle of
// the action, connected to the runner, whose start and end notify the change listeners. Only
// the script userdata owns it; dropping it does not cancel the action.
//
// The script's collector ends it inside whatever called the script, a storage's change signal
// among them, where the runner's lock must not be taken: so its handle goes at the runner's next
// step (AsyncHandle::releaseAtRunnersStep), and its notifications stop at once.
class LuaAsyncHandle : public LuaChangeBroadcaster, public std::enable_shared_from_this<LuaAsyncHandle> {
public:
  // Use create(), which also installs the callbacks.
  explicit LuaAsyncHandle(const AsyncHandle<Any>& handle) : m_handle(std::make_unique<AsyncHandle<Any>>(handle)) {}
  LuaAsyncHandle(const LuaAsyncHandle&) = delete;
  LuaAsyncHandle& operator=(const LuaAsyncHandle&) = delete;
  ~LuaAsyncHandle() override { AsyncHandle<Any>::releaseAtRunnersStep(std::move(m_handle)); }

  // A new object over a copy of `handle`.
  static std::shared_ptr<LuaAsyncHandle> create(const AsyncHandle<Any>& handle);

  AsyncHandle<Any>& handle() noexcept { return *m_handle; }
  const AsyncHandle<Any>& handle() const noexcept { return *m_handle; }

private:
  std::unique_ptr<AsyncHandle<Any>> m_handle;  // never null while the object lives
};

// The action that the argument at `index` stands for: a copy of an ActionData value, or a
// default value of an ActionType. Raises "Invalid action type" for anything else and for types
// that are not serialized.
Any actionArgument(lua_State* L, int index);

// The entity of the argument at `index`: a number converted to an entity id (0 when it does not
// convert); any other value, an EntityHandle included, gives 0.
EntityId entityArgument(lua_State* L, int index);

// Reads the action and entity arguments as run and runAsync take them, runs the action through
// `run` and returns its result table.
Pushed runWithArguments(StackValue action, StackValue entity, const std::function<Result<Any>(Any, EntityId)>& run);

// Registers the wrapped class AsyncHandle (native "AsyncHandleImpl"), then ActionRunner.
void bindActionRunnerClasses(lua_State* L);

}  // namespace fyrne::script
