#pragma once

#include <memory>

namespace spdlog {
class logger;
}

namespace fyrne {

class ActionRunner;
class EventManager;
class ModuleMap;
class ResourceManager;
class Storage;
class UndoManager;

// The services of one System, handed by value to its action runner, modules, windows and
// scripts. The pointers do not own; they stay valid while the System lives. A default
// context refers to no service.
//
// Where the locks of these services nest, they are taken in this order: the action runner's,
// then a storage's; a resource's own lock, then the resource manager's, then the storage's.
// Code that holds a storage's lock (storage signal handlers, a body inside lock()/unlock())
// must not start, run, cancel or look up actions.
struct SystemContext {
  Storage* storage = nullptr;  // the main storage
  ResourceManager* resources = nullptr;
  ActionRunner* actionRunner = nullptr;
  EventManager* eventManager = nullptr;
  UndoManager* undoManager = nullptr;
  // The logger of the context's owner: the System's, or in a module's context the module's.
  const std::shared_ptr<spdlog::logger>* logger = nullptr;
  // The System's loaded modules by id.
  const ModuleMap* modules = nullptr;
};

}  // namespace fyrne
