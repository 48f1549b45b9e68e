// Runs the task controller over the application's storage and user data file in a process of its
// own, for the tests that kill and restart it:
//
//   qeth_task_controller_driver <settingsPath> <tempPath> <installPath> <packages> [cancel]
//
// <packages> lists the task's packages as "id:size,id:size". The driver loads the user data file
// of the settings folder; when it holds no task, it makes one (variant 1, version 1) below the data
// root. Then it ticks until the task completed, or with "cancel", cancels the task and ticks until
// it is gone; a task that fails ends the driver. Every save of the user data writes the file, as the application controller's hook
// does. The cloud API endpoints and the trusted certificates come from the environment. Prints
// "OK" and exits with 0 when done; prints the problem and exits with 1 otherwise, with 2 for
// arguments it does not understand.
#include <spdlog/spdlog.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/model/AppData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "cloud/model/AuthData.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/Logger.h"
#include "fyrne/System.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "support/GuiTestHooks.h"
#include "support/TaskControllerModule.h"
#include "support/TaskStepSystem.h"

namespace {

using fyrne::EntityId;
using namespace qeth::app;

bool parsePackages(std::string_view text, fyrne::Array<qeth::cloud::model::Package>& packages) {
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      return false;
    }
    qeth::cloud::model::Package package;
    const auto id = std::from_chars(item.data(), item.data() + colon, package.id);
    const auto size = std::from_chars(item.data() + colon + 1, item.data() + item.size(), package.size);
    if (id.ec != std::errc{} || size.ec != std::errc{} || size.ptr != item.data() + item.size()) {
      return false;
    }
    packages.push_back(package);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return !packages.empty();
}

// The data root's child with a ProductTask; 0 when there is none.
EntityId findTask(fyrne::Storage& storage, EntityId root) {
  for (const fyrne::EntityHandle& handle : storage.view<model::ProductTask>(root)) {
    return handle.entity();
  }
  return EntityId{0};
}

int fail(const std::string& message) {
  std::printf("%s\n", message.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6 || (argc == 6 && std::string_view(argv[5]) != "cancel")) {
    std::fprintf(stderr, "usage: %s <settingsPath> <tempPath> <installPath> <id:size,...> [cancel]\n", argv[0]);
    return 2;
  }
  const bool cancel = argc == 6;
  model::ProductInstallData plan;
  if (!parsePackages(argv[4], plan.packages)) {
    std::fprintf(stderr, "not a package list: %s\n", argv[4]);
    return 2;
  }

  // stdout carries only the outcome: the console sink writes nothing.
  fyrne::detail::consoleSink()->set_level(spdlog::level::off);
  fyrne::System system("fyrne", false);
  fyrne::debug::ProfilerUtil::setMainThread();
  if (auto core = system.loadModule<fyrne::core::CoreModule>(); !core) {
    return fail(std::string(core.error().message()));
  }
  auto started = testing::startTaskStepSystem(system, [](fyrne::System& loading) -> fyrne::Result<fyrne::Nothing> {
    if (auto module = loading.loadModule<testing::TaskControllerModule>(); !module) {
      return module.error();
    }
    return fyrne::Nothing{};
  });
  if (!started) {
    return fail(std::string(started.error().message()));
  }
  // Loading the GUI module resets the test controls, the folder among them.
  testing::GuiTestHooks::setAppSettingsPath(fyrne::Path(argv[1]));
  fyrne::Storage& storage = system.storage();
  fyrne::ActionRunner& runner = system.actionRunner();
  const EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  (void)storage.getOrAssign<model::AppData>(root);
  (void)runner.registerActionHook<actions::SaveUserData>([&runner](fyrne::ActionContext*, const actions::SaveUserData&) {
    (void)runner.run(fyrne::Any(actions::DoSaveUserData{}), EntityId{0});
  });
  (void)runner.run(fyrne::Any(actions::LoadAppData{}), root);
  // The fake cloud API takes the stand-in system's tokens, whatever the file held.
  (void)storage.assignOrUpdate(root, qeth::cloud::model::AuthData{"a-1", "r-1"});

  EntityId task = findTask(storage, root);
  if (task == EntityId{0}) {
    task = storage.create();
    (void)storage.setParent(task, root);
    model::LocalProductVariant local;
    local.variantId = 1;
    local.versionId = 1;
    local.installPath = fyrne::Path(argv[3]);
    plan.versionId = 1;
    plan.archiveRootPath = fyrne::Path("/");
    plan.tempPath = fyrne::Path(argv[2]);
    plan.installPath = local.installPath;
    for (const auto& package : plan.packages) {
      plan.totalDownloadSize = fyrne::ByteSize(plan.totalDownloadSize.value + static_cast<unsigned long long>(package.size));
    }
    model::ProductTask record;
    record.kind = ProductTaskKind::kDownload;
    record.tempPath = plan.tempPath;
    record.installPath = plan.installPath;
    if (!storage.assignOrUpdate(task, std::move(local)) || !storage.assignOrUpdate(task, std::move(plan)) ||
        !storage.assignOrUpdate(task, std::move(record))) {
      return fail("The task could not be made");
    }
  }
  if (cancel) {
    system.tick();
    if (auto cancelled = runner.run(fyrne::Any(actions::CancelProductTask{}), task); !cancelled) {
      return fail(std::string(cancelled.error().message()));
    }
  }
  const auto done = [&] {
    return cancel ? !storage.has(task, fyrne::typeInfo<model::ProductInstallData>().id)
                  : storage.has(task, fyrne::typeInfo<model::ProductTaskCompletedTag>().id);
  };
  while (!done()) {
    system.tick();
    if (auto error = storage.get<model::ProductTaskError>(task); error && error->value() != nullptr) {
      return fail(model::formatProductTaskError(*error->value()));
    }
  }
  // One more tick saves nothing new but lets the removal of a cancelled task settle.
  system.tick();
  std::printf("OK\n");
  std::fflush(stdout);
  return 0;
}
