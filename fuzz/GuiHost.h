#pragma once

// The host of the targets that run the GUI module's own entries: the types of the core, vfs,
// script and gui modules bound once, then a System with the vfs module (the native file system
// mounted) and the gui module on a back end without windows, the application metadata set and
// the user's data folder in a temporary folder of its own.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fyrne/AppMetadata.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/HeadlessGuiBackend.h"

namespace fuzzing {

inline void bindGuiTypes() {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
  fyrne::detail::bindModuleTypes<fyrne::vfs::VfsModule>();
  fyrne::detail::bindModuleTypes<fyrne::script::ScriptModule>();
  fyrne::detail::bindModuleTypes<fyrne::gui::GuiModule>();
  db.mutableMetaData().set(fyrne::kAppCreatorString, fyrne::Any(std::string("Fuzzing")));
  db.mutableMetaData().set(fyrne::kAppNameString, fyrne::Any(std::string("Host")));
  db.setFrozen(true);
}

class GuiHost {
public:
  GuiHost() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-gui-XXXXXX").string();
    folder = mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    unsetenv("LOCALAPPDATA");
    bindGuiTypes();
    system = std::make_unique<fyrne::System>("fyrne", true);
    (void)system->loadModule<fyrne::core::CoreModule>();
    if (auto files = system->loadModule<fyrne::vfs::VfsModule>()) {
      (*files)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
    }
    (void)system->loadModule<fyrne::gui::GuiModule>(&backend);
  }

  std::filesystem::path folder;
  fyrne::gui::testing::HeadlessGuiBackend backend;  // outlives the System
  std::unique_ptr<fyrne::System> system;
};

// The process's one host, made on first use and kept to the end (the System holds the back end
// by address, so it never moves).
inline GuiHost& guiHost() {
  static GuiHost* const instance = new GuiHost;
  return *instance;
}

}  // namespace fuzzing
