#pragma once

#include <functional>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTask.h"
#include "cloud/CloudModule.h"
#include "cloud/model/AuthData.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/core/SingletonTag.h"
#include "support/BasicAppTestModule.h"
#include "support/GuiTestHooks.h"

namespace qeth::app::testing {

// The module "app" of the task step tests and of the step driver, with the cloud module (its
// endpoints read from the environment when it loads).
using TaskStepAppModule = BasicAppTestModule<cloud::CloudModule>;

// Loads the GUI module (headless), the module above and what `loadFurther` loads into `system` (which has
// "core") and starts it; then the data root holds the tokens "a-1"/"r-1" and the status kOnline,
// and a new entity holds the two components of a product task. Returns that entity.
inline fyrne::Result<fyrne::EntityId> startTaskStepSystem(
    fyrne::System& system, const std::function<fyrne::Result<fyrne::Nothing>(fyrne::System&)>& loadFurther = {}) {
  if (auto gui = GuiTestHooks::load(system); !gui) {
    return gui.error();
  }
  if (auto app = system.loadModule<TaskStepAppModule>(); !app) {
    return app.error();
  }
  if (loadFurther) {
    if (auto further = loadFurther(system); !further) {
      return further.error();
    }
  }
  if (auto started = system.start(); !started) {
    return started.error();
  }
  fyrne::Storage& storage = system.storage();
  const fyrne::EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  const fyrne::EntityId task = storage.create();
  if (!storage.assignOrUpdate(root, cloud::model::AuthData{"a-1", "r-1"}) ||
      !storage.assignOrUpdate(root, model::AppState{AppStatus::kOnline}) ||
      !storage.assignOrUpdate(task, model::LocalProductVariant{}) ||
      !storage.assignOrUpdate(task, model::ProductTask{})) {
    return fyrne::Error("The task entity could not be set up");
  }
  return task;
}

}  // namespace qeth::app::testing
