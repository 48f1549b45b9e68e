#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/BasicModule.h"
#include "fyrne/Error.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"
#include "fyrne/detail/ModuleBinding.h"

namespace spdlog {
class logger;
}

namespace fyrne {

class ActionRunner;
class EventManager;
class Storage;

// The root of one running framework instance. It owns the main storage, the action runner,
// the event manager and the loaded modules, and drives them: modules are loaded while the
// System is not started, start() runs their start steps once, tick() runs one frame, stop()
// shuts everything down. All operations run on the main thread, which the host records
// (debug::ProfilerUtil::setMainThread) right after constructing the System.
//
// Services are built in this order and destroyed in reverse: the main storage (with its id
// counter), the action runner, the undo history, the event manager, the logger. The modules
// are destroyed by stop(), or last of all by the destructor after a critical error.
class System {
public:
  // `loggerName` names the System's logger; `undoEnabled` is handed to the undo history. The
  // first System of a process applies the platform's memory policy (platform/MemoryPolicy.h).
  System(std::string_view loggerName, bool undoEnabled);
  System(const System&) = delete;
  System& operator=(const System&) = delete;
  // Stops the System first.
  ~System();

  // Starts the System once: freezes the type database, runs every module's start step, then
  // every module's second start step, queues and dispatches a StartEvent. A failing step's
  // error is returned, now and by every later call. "System has critical error".
  Result<Nothing> start();
  // One frame, after start(): TickEvent, module updates, the asynchronous action queues, the
  // storage's flush signal, the events queued meanwhile, then the modules' post-updates (so a
  // frame shows what the tick's commits changed).
  void tick();
  // Queues and dispatches a ShutdownEvent (on every call); the first call after start() also
  // shuts the modules down (last added first), stops the action queues, destroys the modules
  // (first added first) and unfreezes the type database.
  void stop();

  // Adds a constructed and bound module; its prepare() runs first and a failure is returned
  // unchanged (the module is destroyed). Only before start().
  Result<Nothing> addModule(std::unique_ptr<BasicModule> module);
  // The added module with the id; null when none.
  BasicModule* getModule(ModuleId id) const;
  // The loaded module M; "Module not available" when none of M's id is loaded.
  template <typename M>
  Result<M*> getModule() const;
  // The module M, loaded (bound, constructed from `args` and added) unless a module of its id
  // is there. "Module not available" when M failed to load before or is being added right
  // now (a dependency cycle); a failed prepare() is returned unchanged.
  template <typename M, typename... Args>
  Result<M*> loadModule(Args&&... args);
  // Binds the module class M (registers its types) unless it is bound; binding a new module
  // class after the first System started ends the process.
  template <typename M>
  static void bindModule() {
    detail::bindModuleTypes<M>();
  }

  // Marks that the "core" module failed to load: start() is refused and stop() leaves the
  // modules alone.
  void setCriticalError() noexcept;
  bool hasCriticalError() const noexcept;
  bool wasStarted() const noexcept;

  const SystemContext& context() const noexcept;
  Storage& storage() noexcept;
  ActionRunner& actionRunner() noexcept;
  EventManager& eventManager() noexcept;
  const std::shared_ptr<spdlog::logger>& logger() const noexcept;

private:
  struct Pimpl;

  // Whether addModule was ever called for the id (its prepare failed, or runs right now).
  bool wasRequested(ModuleId id) const;
  // Gives a new module its functions and context.
  void attachModule(BasicModule& module);

  std::unique_ptr<Pimpl> m_pimpl;
};

template <typename M>
Result<M*> System::getModule() const {
  static_assert(std::is_base_of_v<BasicModule, M>);
  const ModuleMap* modules = context().modules;
  if (M* typed = dynamic_cast<M*>(modules->find(M::kId))) {
    return typed;
  }
  return Error("Module not available");
}

template <typename M, typename... Args>
Result<M*> System::loadModule(Args&&... args) {
  static_assert(std::is_base_of_v<BasicModule, M>);
  if (getModule(M::kId) == nullptr && !wasRequested(M::kId)) {
    bindModule<M>();
    auto module = std::make_unique<M>(std::forward<Args>(args)...);
    attachModule(*module);
    Result<Nothing> added = addModule(std::move(module));
    if (!added) {
      return added.error();
    }
  }
  if (M* typed = dynamic_cast<M*>(getModule(M::kId))) {
    return typed;
  }
  return Error("Module not available");
}

}  // namespace fyrne
