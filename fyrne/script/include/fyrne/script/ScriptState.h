#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"
#include "fyrne/script/Script.h"

namespace spdlog {
class logger;
}

namespace fyrne::script {

// One Lua state with the framework's library set, a logger, the base-path stack through which
// `require` resolves module names, close callbacks and a lifetime token. Made by the bindings
// (ScriptBindings.h) and used by one thread only. The resource manager given at construction
// must outlive the state.
class ScriptState {
public:
  using CloseCallback = void (*)(void* data, ScriptState& state);

  // Opens base, coroutine, table, string, math, utf8 and the safe parts of os and debug;
  // `require` is set only when `resources` is given.
  ScriptState(std::shared_ptr<spdlog::logger> logger, ResourceManager* resources);
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  // The Lua state; null once closed.
  lua_State* L() const noexcept { return m_L; }
  const std::shared_ptr<spdlog::logger>& logger() const noexcept { return m_logger; }

  // The folders against which `require` resolves names; the top is the last element.
  const std::vector<Path>& basePaths() const noexcept { return m_basePaths; }
  // Empties the stack and pushes `folder`.
  void setBasePath(const Path& folder);
  void pushBasePath(const Path& folder);
  void popBasePath();
  void clearBasePaths();

  // Calls the global function `name` with the payload and converts its first result.
  // "State is not valid", "Function \"{}\" not found", "Function \"{}\" is not callable",
  // "Function \"{}\" is not callable because payload is invalid", "Failed to call function
  // \"{}\": {}". The stack keeps its height.
  Result<Any> call(std::string_view name, ScriptRef payload);
  // The payload converted to a script value first; one that does not convert is invalid.
  Result<Any> call(std::string_view name, const Any& payload);

  // Called on close, the last added first. A hook may add or remove pairs while the state
  // closes: a removed pair not yet reached is never called, an added one is called
  // before the older pairs.
  void addCloseCallback(void* data, CloseCallback callback);
  // Removes every pair equal to (data, callback), each replaced by the last pair.
  void removeCloseCallback(void* data, CloseCallback callback);
  // Closes the Lua state once; later calls do nothing.
  void close();

  // Expires when the state is destroyed; holders of references into the state watch it.
  std::weak_ptr<const void> lifetimeToken() const noexcept { return m_lifetime; }

private:
  lua_State* m_L = nullptr;
  std::shared_ptr<spdlog::logger> m_logger;
  std::vector<Path> m_basePaths;
  std::vector<std::pair<void*, CloseCallback>> m_closeCallbacks;
  std::shared_ptr<const char> m_lifetime;
};

}  // namespace fyrne::script
