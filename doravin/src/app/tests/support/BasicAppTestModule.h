#pragma once

#include "app/AppTypes.h"
#include "common/CommonModule.h"
#include "fyrne/Module.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"

namespace qeth::app::testing {

// Stands in for the application module where a test needs the application's types and modules
// but not its controllers: the real module's start creates the application and task controllers,
// whose hooks, end callbacks and error handlers act on the very actions and steps that the tests
// of actions, of task steps and of a controller on its own run and observe. It binds the
// application's types (after the GUI's, as the real module binds them) and loads what the application module loads in its load step ("vfs" with
// the native file system mounted, the module "cloud" given as `CloudModuleType`, "common").
// `CloudModuleType` is the cloud module itself where a test reaches a cloud API, or a stand-in.
template <typename CloudModuleType>
class BasicAppTestModule : public fyrne::Module<fyrne::StringId{"app"}> {
public:
  // Also stands in for the window host, which copies the module's metadata into the type
  // database's root group.
  static void bindTypes(fyrne::TypeDb& db) {
    fyrne::detail::bindModuleTypes<fyrne::gui::GuiModule>();
    registerAppTypes(db);
    setAppMetadata(db.mutableMetaData());
  }

  fyrne::Result<fyrne::Nothing> prepare() override {
    auto vfs = this->template loadModule<fyrne::vfs::VfsModule>();
    if (!vfs) {
      return vfs.error();
    }
    (*vfs)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
    if (auto cloud = this->template loadModule<CloudModuleType>(); !cloud) {
      return cloud.error();
    }
    if (auto common = this->template loadModule<common::CommonModule>(); !common) {
      return common.error();
    }
    return fyrne::Nothing{};
  }
};

}  // namespace qeth::app::testing
