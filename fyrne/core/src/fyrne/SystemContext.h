#pragma once

namespace fyrne {

class ActionRunner;
class EventManager;
class ResourceManager;
class Storage;
class UndoManager;

// The services of one System, handed by value to its action runner, modules, windows and
// scripts. The pointers do not own; they stay valid while the System lives. A default
// context refers to no service.
struct SystemContext {
  Storage* storage = nullptr;  // the main storage
  ResourceManager* resources = nullptr;
  ActionRunner* actionRunner = nullptr;
  EventManager* eventManager = nullptr;
  UndoManager* undoManager = nullptr;
};

}  // namespace fyrne
