// Runs one product task step on a task entity in a System of its own, for tests that kill and
// restart it:
//
//   qeth_task_step_driver <step> <field>=<value>...
//
// for example "PerformProductTaskDownloadStep packageId=7 expectedSize=5000 destinationPath=/t/a.zip"
// or "PerformProductTaskExtractStep packageId=7 archivePath=/t/7_1_2.zip expectedArchiveSize=1
// destinationPath=/c/P settingsPath=/s kind=1 variantId=3 versionId=4" (the last four set up the
// task entity and the protocol folder), or "PerformProductTaskCleanupStep deleteIncompleteData=1
// settingsPath=/s variantId=3 installPath=/c/P isComplete=0 packageIds=7,8" (the flags default to 0;
// the last five set up the local product and its install plan). The cloud API endpoints and the trusted certificates come
// from the environment, as for the program. Prints "OK" and exits with 0 when the step succeeds;
// prints the error and exits with 1 when it fails, with 2 for arguments it does not understand.
//
// With "holdAfterFiles=<n>" the extract step reports its progress at every entry and every chunk
// written, and the driver prints "extracted <files written by this run>" for each report; at the
// first report with n files written it prints "held" and stops there until it is killed. A test
// thus kills it at a point of the work it chose, whatever the machine's speed.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/System.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "support/GuiTestHooks.h"
#include "support/TaskStepRun.h"
#include "support/TaskStepSystem.h"

namespace {

using Fields = std::map<std::string, std::string, std::less<>>;

std::optional<long long> number(const Fields& fields, std::string_view name) {
  const auto found = fields.find(name);
  if (found == fields.end()) {
    return std::nullopt;
  }
  long long value = 0;
  const std::string& text = found->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<fyrne::Any> downloadStep(const Fields& fields) {
  const std::optional<long long> packageId = number(fields, "packageId");
  const std::optional<long long> expectedSize = number(fields, "expectedSize");
  const auto destination = fields.find("destinationPath");
  if (!packageId || !expectedSize || *expectedSize < 0 || destination == fields.end()) {
    return std::nullopt;
  }
  qeth::app::actions::PerformProductTaskDownloadStep step;
  step.packageId = *packageId;
  step.expectedSize = fyrne::ByteSize(static_cast<unsigned long long>(*expectedSize));
  step.destinationPath = fyrne::Path(destination->second);
  return fyrne::Any(step);
}

std::optional<fyrne::Any> extractStep(const Fields& fields) {
  const std::optional<long long> packageId = number(fields, "packageId");
  const std::optional<long long> archiveSize = number(fields, "expectedArchiveSize");
  const auto archive = fields.find("archivePath");
  const auto destination = fields.find("destinationPath");
  if (!packageId || !archiveSize || *archiveSize < 0 || archive == fields.end() || destination == fields.end()) {
    return std::nullopt;
  }
  qeth::app::actions::PerformProductTaskExtractStep step;
  step.packageId = *packageId;
  step.archivePath = fyrne::Path(archive->second);
  if (const auto root = fields.find("archiveRootPath"); root != fields.end()) {
    step.archiveRootPath = fyrne::Path(root->second);
  }
  step.destinationPath = fyrne::Path(destination->second);
  step.expectedArchiveSize = fyrne::ByteSize(static_cast<unsigned long long>(*archiveSize));
  // As the task controller starts it.
  step.skipExistingIfSizeMatches = true;
  step.overwriteExistingIfEmpty = true;
  step.skipUndesiredItems = true;
  return fyrne::Any(step);
}

// The task's kind and local product and the settings folder of the extract step.
bool prepareExtractTask(fyrne::Storage& storage, fyrne::EntityId task, const Fields& fields) {
  const auto settings = fields.find("settingsPath");
  const std::optional<long long> kind = number(fields, "kind");
  if (settings == fields.end() || !kind) {
    return false;
  }
  qeth::app::testing::GuiTestHooks::setAppSettingsPath(fyrne::Path(settings->second));
  qeth::app::model::ProductTask record;
  record.kind = static_cast<qeth::app::ProductTaskKind>(*kind);
  qeth::app::model::LocalProductVariant local;
  local.variantId = number(fields, "variantId").value_or(0);
  local.versionId = number(fields, "versionId").value_or(0);
  return storage.assignOrUpdate(task, std::move(record)) && storage.assignOrUpdate(task, std::move(local));
}

std::optional<fyrne::Any> cleanupStep(const Fields& fields) {
  qeth::app::actions::PerformProductTaskCleanupStep step;
  step.deletePreviousVersionData = number(fields, "deletePreviousVersionData").value_or(0) != 0;
  step.deleteIncompleteData = number(fields, "deleteIncompleteData").value_or(0) != 0;
  step.deleteTemporaryData = number(fields, "deleteTemporaryData").value_or(0) != 0;
  step.deleteProtocols = number(fields, "deleteProtocols").value_or(0) != 0;
  step.rollBackOnly = number(fields, "rollBackOnly").value_or(0) != 0;
  return fyrne::Any(step);
}

// The local product and the install plan of the cleanup step, and its settings folder.
bool prepareCleanupTask(fyrne::Storage& storage, fyrne::EntityId task, const Fields& fields) {
  const auto settings = fields.find("settingsPath");
  const auto installPath = fields.find("installPath");
  const std::optional<long long> variantId = number(fields, "variantId");
  if (settings == fields.end() || installPath == fields.end() || !variantId) {
    return false;
  }
  qeth::app::testing::GuiTestHooks::setAppSettingsPath(fyrne::Path(settings->second));
  qeth::app::model::LocalProductVariant local;
  local.variantId = *variantId;
  local.installPath = fyrne::Path(installPath->second);
  local.isComplete = number(fields, "isComplete").value_or(0) != 0;
  qeth::app::model::ProductInstallData plan;
  plan.installPath = local.installPath;
  if (const auto ids = fields.find("packageIds"); ids != fields.end()) {
    for (std::string_view rest = ids->second; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      const std::optional<long long> id = number({{"id", std::string(rest.substr(0, comma))}}, "id");
      if (!id) {
        return false;
      }
      qeth::cloud::model::Package package;
      package.id = *id;
      plan.packages.push_back(package);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return storage.assignOrUpdate(task, std::move(local)) && storage.assignOrUpdate(task, std::move(plan));
}

// Runs the extract step's body with a report at every entry and chunk, printing each report's
// count of written files, and holds at the first report with `hold` files written.
int runExtractHeld(fyrne::System& system, fyrne::EntityId task, const fyrne::Any& step, long long hold) {
  using qeth::app::actions::PackageExtractProgress;
  qeth::app::actions::setExtractStepReportIntervalForTesting(0.0);
  std::vector<qeth::app::testing::StepReport<PackageExtractProgress>> reports;
  const fyrne::Result<PackageExtractProgress> result = qeth::app::testing::runTaskStep<PackageExtractProgress>(
      system.actionRunner(), system.storage(), task, *step.tryGet<qeth::app::actions::PerformProductTaskExtractStep>(),
      reports, [hold](fyrne::detail::ActionState&, const qeth::app::testing::StepReport<PackageExtractProgress>& report) {
        const int written = report.progress.extractedFileCount;
        std::printf("extracted %d\n", written);
        if (written >= hold) {
          std::printf("held\n");
          std::fflush(stdout);
          for (;;) {
            ::pause();
          }
        }
        std::fflush(stdout);
      });
  std::printf("%s\n", result ? "OK" : std::string(result.error().message()).c_str());
  std::fflush(stdout);
  return result ? 0 : 1;
}

// A step the driver can run: its value built from the fields, and what the task entity needs
// beyond the stand-in system's defaults.
struct DriverStep {
  std::function<std::optional<fyrne::Any>(const Fields&)> build;
  std::function<bool(fyrne::Storage&, fyrne::EntityId, const Fields&)> prepare;
};

const std::map<std::string_view, DriverStep>& steps() {
  static const std::map<std::string_view, DriverStep> table = {
      {"PerformProductTaskDownloadStep", {&downloadStep, {}}},
      {"PerformProductTaskExtractStep", {&extractStep, &prepareExtractTask}},
      {"PerformProductTaskCleanupStep", {&cleanupStep, &prepareCleanupTask}},
  };
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !steps().contains(argv[1])) {
    std::fprintf(stderr, "usage: %s <step> <field>=<value>...\n", argv[0]);
    return 2;
  }
  Fields fields;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) {
      std::fprintf(stderr, "not a field: %s\n", argv[i]);
      return 2;
    }
    fields.emplace(std::string(argument.substr(0, equals)), std::string(argument.substr(equals + 1)));
  }
  const DriverStep& driverStep = steps().at(argv[1]);
  std::optional<fyrne::Any> step = driverStep.build(fields);
  if (!step) {
    std::fprintf(stderr, "missing or malformed fields for %s\n", argv[1]);
    return 2;
  }

  fyrne::System system("fyrne", false);
  fyrne::debug::ProfilerUtil::setMainThread();
  if (auto core = system.loadModule<fyrne::core::CoreModule>(); !core) {
    std::printf("%s\n", std::string(core.error().message()).c_str());
    return 1;
  }
  fyrne::Result<fyrne::EntityId> task = qeth::app::testing::startTaskStepSystem(system);
  if (!task) {
    std::printf("%s\n", std::string(task.error().message()).c_str());
    return 1;
  }
  if (driverStep.prepare && !driverStep.prepare(system.storage(), *task, fields)) {
    std::fprintf(stderr, "missing or malformed task fields for %s\n", argv[1]);
    return 2;
  }
  if (const std::optional<long long> hold = number(fields, "holdAfterFiles");
      hold && std::string_view(argv[1]) == "PerformProductTaskExtractStep") {
    return runExtractHeld(system, *task, *step, *hold);
  }
  fyrne::Result<fyrne::Any> result = system.actionRunner().run(std::move(*step), *task);
  std::printf("%s\n", result ? "OK" : std::string(result.error().message()).c_str());
  std::fflush(stdout);
  return result ? 0 : 1;
}
