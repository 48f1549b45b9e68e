#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/SystemContext.h"
#include "fyrne/detail/ModuleBinding.h"

namespace spdlog {
class logger;
}

namespace fyrne {

class System;

// A unit of functionality of the framework or the application ("core", "vfs", "gui", "app").
// Concrete modules derive from fyrne::Module<StringId{"name"}>, which supplies id() and
// name(), and may give a static `bindTypes(TypeDb&)` that registers their types when the
// module class is bound (once per process, before the first System starts).
//
// Life of a module: constructed and bound when loaded; prepare() while it is added (it may
// load its dependencies there, which are then added, started and updated before it and shut
// down after it); start() and postStart() in System::start; update() and postUpdate() once
// per tick; shutdown() in System::stop; then destroyed. A module's destructor must not use the
// System's services: after a critical error the modules outlive them.
class BasicModule {
public:
  BasicModule() = default;
  BasicModule(const BasicModule&) = delete;
  BasicModule& operator=(const BasicModule&) = delete;
  virtual ~BasicModule();

  // The StringId of the module's name.
  virtual ModuleId id() const = 0;
  virtual std::string_view name() const = 0;
  // The module's own logger, named after the module.
  virtual const std::shared_ptr<spdlog::logger>& logger() const;

  // Runs while the module is added, before it is in the System; a failure refuses the module.
  virtual Result<Nothing> prepare();
  // First and second start step, in System::start, in the order modules were added.
  virtual Result<Nothing> start();
  virtual Result<Nothing> postStart();
  // Once per System tick, in the order modules were added.
  virtual void update();
  // Once per System tick after every module's update, the action queues' advance and the
  // flush of the storage's signal and the events: sees what the tick's commits changed (a
  // window draws its frame here). In the order modules were added.
  virtual void postUpdate();
  // In System::stop, in the reverse order of addition.
  virtual void shutdown();

  // The System's services, with `logger` pointing to this module's logger.
  const SystemContext& context() const noexcept { return m_context; }

protected:
  // Loads the dependency D (constructed from `args`) into the System unless a module of D's
  // id is loaded already; the loaded module, or the error of adding it ("Module not
  // available" for a module that failed before or is being added right now, as in a cycle).
  template <typename D, typename... Args>
  Result<D*> loadModule(Args&&... args);

  // The loaded module D; "Module not available" when none of D's id is loaded.
  template <typename D>
  Result<D*> getModule() const;

private:
  friend class System;

  // Gives a freshly constructed module its way into the System. Called by the System and by
  // the module-side loadModule.
  void attach(std::function<Result<Nothing>(std::unique_ptr<BasicModule>)> loadModuleFn,
              std::function<BasicModule*(ModuleId)> getModuleFn, const SystemContext& context);

  std::function<Result<Nothing>(std::unique_ptr<BasicModule>)> m_loadModuleFn;
  std::function<BasicModule*(ModuleId)> m_getModuleFn;
  SystemContext m_context;
  std::shared_ptr<spdlog::logger> m_logger;
};

template <typename D, typename... Args>
Result<D*> BasicModule::loadModule(Args&&... args) {
  static_assert(std::is_base_of_v<BasicModule, D>);
  FYRNE_ASSERT(m_loadModuleFn);
  if (BasicModule* existing = m_getModuleFn(D::kId)) {
    if (D* typed = dynamic_cast<D*>(existing)) {
      return typed;
    }
    return Error("Module not available");
  }
  detail::bindModuleTypes<D>();
  auto module = std::make_unique<D>(std::forward<Args>(args)...);
  D* loaded = module.get();
  module->attach(m_loadModuleFn, m_getModuleFn, m_context);
  Result<Nothing> added = m_loadModuleFn(std::move(module));
  if (!added) {
    return added.error();
  }
  return loaded;
}

template <typename D>
Result<D*> BasicModule::getModule() const {
  if (m_getModuleFn) {
    if (D* typed = dynamic_cast<D*>(m_getModuleFn(D::kId))) {
      return typed;
    }
  }
  return Error("Module not available");
}

}  // namespace fyrne
