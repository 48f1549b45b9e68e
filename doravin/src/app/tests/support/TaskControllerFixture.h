#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/TaskController.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/telemetry/TelemetryService.h"
#include "fyrne/Logger.h"
#include "fyrne/core/SingletonTag.h"
#include "support/DownloadStepFixture.h"
#include "support/ExtractStepFixture.h"
#include "support/LogCapture.h"
#include "support/TaskControllerModule.h"
#include "support/ZippedFiles.h"

namespace qeth::app::testing {

inline constexpr std::size_t kMebibyte = 1048576;

// The data root's child products with their tasks, steps run for real: archives made by zip and
// served by nginx (under /files/, or at 2 MiB per second under /slow/), download descriptors
// from the fake cloud API, protocols in "settings", archives in "temp", products in "content".
// The host's ticks drive the controller; every save of the user data is counted and writes
// "settings/doravin.conf" at once.
class TaskControllerTest : public DownloadStepTest {
protected:
  void SetUp() override {
    DownloadStepTest::SetUp();
    startNginx({});
  }

  void TearDown() override {
    // The controller goes, and its steps end, before the servers they talk to.
    host().reset();
    DownloadStepTest::TearDown();
  }

  // Writes the files (relative path → content) under "src/<name>", dated `daysOld` days back,
  // and zips them into the served archive "<name>.zip"; returns its size.
  long long makeArchive(std::string_view name, const std::map<std::string, std::string>& files, int daysOld = 0) {
    return zipFiles(m_folder.native("src") / name, m_nginx->servedFile(std::string(name) + ".zip"), files, daysOld);
  }

  // `size` bytes that zip cannot shrink.
  static std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
      byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
  }

  // Offers the served archive as package `id`; `slow` serves it at 2 MiB per second.
  void offer(long long id, std::string_view archive, bool slow = false) {
    const std::string file = std::string(archive) + ".zip";
    cloud::model::Package package;
    package.id = id;
    package.size = static_cast<long long>(fs::file_size(m_nginx->servedFile(file)));
    m_packages[id] = package;
    m_descriptors.push_back({id, m_nginx->url((slow ? "/slow/" : "/files/") + file), package.size});
  }

  // Starts the system with the controller, the settings folder and the status kOnline.
  void startController() {
    fs::create_directories(m_folder.native("temp"));
    startSystem(m_descriptors, [this](fyrne::System& system) -> fyrne::Result<fyrne::Nothing> {
      auto module = system.loadModule<TaskControllerModule>(&m_telemetry);
      if (!module) {
        return module.error();
      }
      m_module = *module;
      return fyrne::Nothing{};
    });
    // Loading the GUI module resets the test controls, the folder among them.
    GuiTestHooks::setAppSettingsPath(m_folder.path("settings"));
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    // Stands in for the application controller's hook, which queues the save.
    ASSERT_TRUE(host().runner().registerActionHook<actions::SaveUserData>(
        [this](fyrne::ActionContext*, const actions::SaveUserData&) {
          ++m_saves;
          (void)host().runner().run(fyrne::Any(actions::DoSaveUserData{}), fyrne::EntityId{0});
        }));
  }

  TaskController& controller() { return m_module->controller(); }

  // A product below the data root with a task of the offered packages, installing into
  // "content/<variant>".
  fyrne::EntityId addTask(int queueOrder, const std::vector<long long>& packageIds,
                          ProductTaskKind kind = ProductTaskKind::kDownload, long long versionId = 1) {
    const long long variant = ++m_variants;
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, m_root));
    model::LocalProductVariant local;
    local.variantId = variant;
    local.versionId = versionId;
    local.installPath = installPath(variant);
    model::ProductInstallData plan = planOf(packageIds, local.installPath, versionId);
    model::ProductTask task = taskOf(kind, queueOrder, plan);
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(local)));
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(plan)));
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(task)));
    return entity;
  }

  // The install plan of the offered packages into `installPath`, their archives in "temp".
  model::ProductInstallData planOf(const std::vector<long long>& packageIds, const fyrne::Path& installPath,
                                   long long versionId) const {
    model::ProductInstallData plan;
    plan.versionId = versionId;
    unsigned long long total = 0;
    for (const long long id : packageIds) {
      plan.packages.push_back(m_packages.at(id));
      total += static_cast<unsigned long long>(m_packages.at(id).size);
    }
    plan.totalDownloadSize = fyrne::ByteSize(total);
    plan.archiveRootPath = fyrne::Path("/");
    plan.tempPath = m_folder.path("temp");
    plan.installPath = installPath;
    return plan;
  }

  static model::ProductTask taskOf(ProductTaskKind kind, int queueOrder, const model::ProductInstallData& plan) {
    model::ProductTask task;
    task.kind = kind;
    task.queueOrder = queueOrder;
    task.tempPath = plan.tempPath;
    task.installPath = plan.installPath;
    return task;
  }

  fyrne::Path installPath(long long variant) const { return m_folder.path("content/" + std::to_string(variant)); }

  void setStatus(AppStatus status) { ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{status})); }

  std::optional<model::ProductTask> task(fyrne::EntityId entity) const {
    auto component = const_cast<TaskControllerTest*>(this)->storage().get<model::ProductTask>(entity);
    return component && component->value() != nullptr ? std::optional(*component->value()) : std::nullopt;
  }
  ProductTaskPhase phase(fyrne::EntityId entity) const {
    auto record = task(entity);
    return record ? record->phase : ProductTaskPhase::kPending;
  }
  template <typename T>
  bool has(fyrne::EntityId entity) {
    return storage().has(entity, fyrne::typeInfo<T>().id);
  }

  template <typename Step>
  bool inQueue(std::string_view queue, fyrne::EntityId entity) {
    return host().runner().findInQueue(queue, fyrne::typeInfo<Step>().id, entity).hasValue();
  }

  // Ticks until `done` holds (a generous limit ends a test that would hang).
  template <typename Done>
  bool tickUntil(Done&& done) {
    return host().tickUntil(std::forward<Done>(done), std::chrono::seconds(60));
  }

  // The texts of the lines of "app.tasks" so far.
  std::vector<std::string> taskLog() const {
    std::vector<std::string> texts;
    for (const LogLine& line : m_log.linesOf("app.tasks")) {
      texts.push_back(line.text);
    }
    return texts;
  }
  // The names of the counters counted so far, with their labels as "key=value" pairs.
  std::vector<std::pair<std::string, std::vector<std::string>>> counters() {
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    const std::scoped_lock lock(m_telemetry.lock());
    for (const auto& item : m_telemetry.buffered().metrics) {
      std::vector<std::string> labels;
      if (item.labels) {
        for (const auto& [key, value] : *item.labels) {
          labels.push_back(key + "=" + value);
        }
      }
      result.emplace_back(item.name, std::move(labels));
    }
    return result;
  }
  std::size_t counted(std::string_view name) {
    const auto all = counters();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const auto& item) {
      return item.first == std::string(TelemetryService::kMetricPrefix) + std::string(name);
    }));
  }

  LogCapture m_log{{"app.tasks"}};
  TelemetryService m_telemetry{"tlm.bak"};
  TaskControllerModule* m_module = nullptr;
  fyrne::EntityId m_root{0};
  std::map<long long, cloud::model::Package> m_packages;
  std::vector<Descriptor> m_descriptors;
  long long m_variants = 0;
  int m_saves = 0;
};

// Whether `expected` occurs in `lines` in this order, other lines between allowed.
inline bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    if (at == lines.end()) {
      return false;
    }
    ++at;
  }
  return true;
}

}  // namespace qeth::app::testing
