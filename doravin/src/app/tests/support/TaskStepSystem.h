#pragma once

#include "app/AppTypes.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTask.h"
#include "cloud/CloudModule.h"
#include "cloud/model/AuthData.h"
#include "common/CommonModule.h"
#include "fyrne/Module.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/GuiStandInModule.h"

namespace qeth::app::testing {

// The module "app" of the task step tests and of the step driver: the application's types, and
// the modules the steps use: "vfs" with the native file system mounted, the cloud module (its
// endpoints read from the environment when it loads) and "common".
class TaskStepAppModule : public fyrne::Module<fyrne::StringId{"app"}> {
public:
  static void bindTypes(fyrne::TypeDb& db) {
    registerAppTypes(db);
    setAppMetadata(db.mutableMetaData());
  }

  fyrne::Result<fyrne::Nothing> prepare() override {
    auto vfs = loadModule<fyrne::vfs::VfsModule>();
    if (!vfs) {
      return vfs.error();
    }
    (*vfs)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
    if (auto cloud = loadModule<cloud::CloudModule>(); !cloud) {
      return cloud.error();
    }
    if (auto common = loadModule<common::CommonModule>(); !common) {
      return common.error();
    }
    return fyrne::Nothing{};
  }
};

// Loads the stand-in "gui" and the module above into `system` (which has "core") and starts it;
// then the data root holds the tokens "a-1"/"r-1" and the status kOnline, and a new entity holds
// the two components of a product task. Returns that entity.
inline fyrne::Result<fyrne::EntityId> startTaskStepSystem(fyrne::System& system) {
  if (auto gui = system.loadModule<GuiStandInModule>(); !gui) {
    return gui.error();
  }
  if (auto app = system.loadModule<TaskStepAppModule>(); !app) {
    return app.error();
  }
  if (auto started = system.start(); !started) {
    return started.error();
  }
  fyrne::Storage& storage = system.storage();
  const fyrne::EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  const fyrne::EntityId task = storage.create();
  if (!storage.assignOrUpdate(root, cloud::model::AuthData{"a-1", "r-1"}) ||
      !storage.assignOrUpdate(root, model::AppState{AppStatus::kOnline}) ||
      !storage.assignOrUpdate(task, model::LocalProductVariant{}) || !storage.assignOrUpdate(task, model::ProductTask{})) {
    return fyrne::Error("The task entity could not be set up");
  }
  return task;
}

}  // namespace qeth::app::testing
