#include "fyrne/System.h"

#include <spdlog/logger.h>

#include <optional>
#include <vector>

#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseSet.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/UndoManager.h"
#include "fyrne/core/Events.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/StorageSignalProvider.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/platform/MemoryPolicy.h"

namespace fyrne {

// Members in construction order; destruction runs in reverse, so the modules go last.
//
// Locks of the services, in the order they nest: the action runner's lock before the main
// storage's lock (the queue advance commits under the runner's lock); a resource's lock,
// then the resource manager's lock, then the main storage's lock. None of them is held while
// the System calls into its modules or flushes events.
struct System::Pimpl {
  Pimpl(std::string_view loggerName, bool undoHistoryEnabled)
      : storage(&entityIdCounter),
        actionRunner(SystemContext{&storage, &resources, &actionRunner, &eventManager, &undoManager, &logger, &moduleMap}),
        resources(storage, actionRunner),
        undoManager(storage, &actionRunner, undoHistoryEnabled),
        logger(getLogger(loggerName)),
        context{&storage, &resources, &actionRunner, &eventManager, &undoManager, &logger, &moduleMap} {}

  std::vector<std::unique_ptr<BasicModule>> modules;  // in the order of addition
  DenseSet<ModuleId> failedModuleIds{8};               // their prepare step failed
  DenseSet<ModuleId> requestedModuleIds{8};            // ever passed to addModule
  ModuleMap moduleMap;
  EntityIdCounter entityIdCounter{1};  // id 0 stays the root
  detail::BasicStorage<detail::StorageSignalProvider, CriticalSection> storage;
  ActionRunner actionRunner;
  ResourceManager resources;  // destroyed before the runner and storage it uses
  UndoManager undoManager;  // its entries go before the storage they were applied to
  EventManager eventManager;
  std::shared_ptr<spdlog::logger> logger;
  SystemContext context;
  bool hasCriticalError = false;
  bool wasStarted = false;
  bool wasStopped = false;
  std::optional<Error> startError;  // a failed start step, returned by every later start()
};

System::System(std::string_view loggerName, bool undoEnabled) {
  platform::applyMemoryPolicy();
  m_pimpl = std::make_unique<Pimpl>(loggerName, undoEnabled);
}

System::~System() {
  stop();
}

Result<Nothing> System::start() {
  if (m_pimpl->wasStarted) {
    if (m_pimpl->startError) {
      return *m_pimpl->startError;
    }
    return Nothing{};
  }
  if (m_pimpl->hasCriticalError) {
    return Error("System has critical error");
  }
  m_pimpl->wasStarted = true;
  TypeDb::instance().setFrozen(true);
  m_pimpl->resources.start();  // the finalizers that release the resource actions' locks

  for (const std::unique_ptr<BasicModule>& module : m_pimpl->modules) {
    if (Result<Nothing> started = module->start(); !started) {
      m_pimpl->startError = started.error();
      return started;
    }
  }
  for (const std::unique_ptr<BasicModule>& module : m_pimpl->modules) {
    if (Result<Nothing> started = module->postStart(); !started) {
      m_pimpl->startError = started.error();
      return started;
    }
  }
  m_pimpl->eventManager.queueEvent(core::events::StartEvent{});
  m_pimpl->storage.flushSignals();
  m_pimpl->eventManager.flush();
  return Nothing{};
}

void System::tick() {
  if (!m_pimpl->wasStarted) {
    FYRNE_ASSERT(false);
  }
  m_pimpl->eventManager.queueEvent(core::events::TickEvent{});
  m_pimpl->eventManager.flush();
  // By index: a module's update may not add modules, but it may read the vector.
  for (std::size_t index = 0; index < m_pimpl->modules.size(); ++index) {
    m_pimpl->modules[index]->update();
  }
  m_pimpl->actionRunner.advanceQueues();
  m_pimpl->storage.flushSignals();
  m_pimpl->eventManager.flush();
  // After the advance and the flushes: what the tick's commits changed shows in its frame.
  for (std::size_t index = 0; index < m_pimpl->modules.size(); ++index) {
    m_pimpl->modules[index]->postUpdate();
  }
  if (m_pimpl->eventManager.queuedCount() > 0) {
    LoopSchedule::main().requestPass();  // queued by the post-updates: the next tick delivers them
  }
  m_pimpl->resources.update();  // retention and unloading; takes the manager's lock itself
}

void System::stop() {
  m_pimpl->eventManager.queueEvent(core::events::ShutdownEvent{});
  m_pimpl->storage.flushSignals();
  m_pimpl->eventManager.flush();
  if (!m_pimpl->wasStarted || m_pimpl->wasStopped) {
    return;
  }
  m_pimpl->wasStopped = true;
  if (m_pimpl->hasCriticalError) {
    return;
  }
  for (auto it = m_pimpl->modules.rbegin(); it != m_pimpl->modules.rend(); ++it) {
    (*it)->shutdown();
  }
  m_pimpl->actionRunner.stopAll();

  m_pimpl->requestedModuleIds.clear();
  for (std::unique_ptr<BasicModule>& module : m_pimpl->modules) {
    m_pimpl->moduleMap.m_map.erase(module->id());  // no lookup finds a destroyed module
    module.reset();
  }
  m_pimpl->modules.clear();
  m_pimpl->failedModuleIds.clear();
  m_pimpl->moduleMap.m_map.clear();
  TypeDb::instance().setFrozen(false);
}

Result<Nothing> System::addModule(std::unique_ptr<BasicModule> module) {
  FYRNE_ASSERT(!m_pimpl->wasStarted);
  if (module == nullptr) {
    FYRNE_ASSERT(false);
  }
  const ModuleId id = module->id();
  m_pimpl->requestedModuleIds.insert(id);
  if (Result<Nothing> prepared = module->prepare(); !prepared) {
    m_pimpl->failedModuleIds.insert(id);
    return prepared;
  }
  m_pimpl->moduleMap.m_map.insert_or_assign(id, module.get());
  m_pimpl->modules.push_back(std::move(module));
  return Nothing{};
}

BasicModule* System::getModule(ModuleId id) const {
  for (const std::unique_ptr<BasicModule>& module : m_pimpl->modules) {
    if (module->id() == id) {
      FYRNE_ASSERT(m_pimpl->moduleMap.m_map.contains(id), "Module ptr missing from map");
      return m_pimpl->moduleMap.m_map.at(id);
    }
  }
  return nullptr;
}

bool System::wasRequested(ModuleId id) const {
  return m_pimpl->requestedModuleIds.contains(id) || m_pimpl->failedModuleIds.contains(id);
}

void System::attachModule(BasicModule& module) {
  module.attach(
      [this](std::unique_ptr<BasicModule> dependency) -> Result<Nothing> {
        // A dependency whose prepare failed or runs right now (a cycle) is not added again.
        if (wasRequested(dependency->id())) {
          return Error("Module not available");
        }
        return addModule(std::move(dependency));
      },
      [this](ModuleId id) { return getModule(id); }, m_pimpl->context);
}

void System::setCriticalError() noexcept {
  m_pimpl->hasCriticalError = true;
}

bool System::hasCriticalError() const noexcept {
  return m_pimpl->hasCriticalError;
}

bool System::wasStarted() const noexcept {
  return m_pimpl->wasStarted;
}

const SystemContext& System::context() const noexcept {
  return m_pimpl->context;
}

Storage& System::storage() noexcept {
  return m_pimpl->storage;
}

ActionRunner& System::actionRunner() noexcept {
  return m_pimpl->actionRunner;
}

EventManager& System::eventManager() noexcept {
  return m_pimpl->eventManager;
}

const std::shared_ptr<spdlog::logger>& System::logger() const noexcept {
  return m_pimpl->logger;
}

}  // namespace fyrne
