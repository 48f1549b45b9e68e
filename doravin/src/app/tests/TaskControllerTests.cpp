// The task controller with the real download, extract and cleanup steps against nginx and the
// fake cloud API: scheduling, phases, the task actions, step outcomes and their log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/ClearCompletedProductTasks.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/ForgetLocalProductVariant.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/actions/tasks/ResumeAllProductTasks.h"
#include "app/actions/tasks/SetConflictResolutionPolicyForFile.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/model/DataSchemas.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "support/AppRoadTest.h"
#include "support/KilledDriver.h"
#include "support/TaskControllerFixture.h"
#include "support/TaskStepChecks.h"

namespace qeth::app::testing {
namespace {

using actions::PerformProductTaskCleanupStep;
using actions::PerformProductTaskDownloadStep;
using actions::PerformProductTaskExtractStep;
using fyrne::EntityId;

std::string line(std::string_view format, EntityId entity) {
  const std::string id = std::to_string(static_cast<std::uint32_t>(entity));
  std::string text(format);
  text.replace(text.find("{}"), 2, id);
  return text;
}
std::string line(std::string_view format, EntityId entity, long long packageId) {
  std::string text = line(format, entity);
  text.replace(text.find("{}"), 2, std::to_string(packageId));
  return text;
}

class TaskControllerTests : public TaskControllerTest {
protected:
  // Two slow archives of 8 MiB as packages 21 and 22, two small ones as 11 and 12.
  void startWithArchives() {
    makeArchive("big1", {{"big1.bin", noise(8 * kMebibyte, 1)}});
    makeArchive("big2", {{"big2.bin", noise(8 * kMebibyte, 2)}});
    makeArchive("small1", {{"a.txt", "alpha"}, {"dir/b.txt", "bravo"}});
    makeArchive("small2", {{"c.txt", "charlie"}});
    offer(21, "big1", true);
    offer(22, "big2", true);
    offer(11, "small1");
    offer(12, "small2");
    startController();
  }

  // One scheduling pass of the controller, without advancing the queues.
  void pass() { controller().onProductTasksChanged(); }

  // Sets the counts of a task that the controller has seen already.
  void setCounts(EntityId entity, int downloaded, int extracted) {
    ASSERT_TRUE(storage().patch<model::ProductTask>(entity, [&](model::ProductTask& record) {
      record.downloadedPackageCount = downloaded;
      record.extractedPackageCount = extracted;
    }));
  }

  // Cancels and collects every step, removes every task and lets the controller see it.
  void removeAllTasks() {
    for (std::string_view queue : {"download", "extract"}) {
      host().runner().cancelQueue(queue, true);
      host().runner().getQueue(queue).update();
    }
    std::vector<EntityId> tasks;
    for (const fyrne::EntityHandle& handle : storage().view<model::ProductTask>(m_root)) {
      tasks.push_back(handle.entity());
    }
    for (const EntityId entity : tasks) {
      storage().destroy(entity);
    }
    pass();
    m_log.clear();
  }

  template <typename Action>
  void runOn(EntityId entity, Action action = {}) {
    auto result = host().runner().run(fyrne::Any(std::move(action)), entity);
    ASSERT_TRUE(result) << result.error().message();
  }
};

TEST_F(TaskControllerTests, SchedulingFollowsQueueOrderLimitsStagesAndStatus) {
  startWithArchives();
  // Tasks are made while the status allows no step; the case then sets it.
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"the lower queueOrder downloads first; a full queue makes the rest wait",
       [&] {
         const EntityId a = addTask(5, {21, 22});
         const EntityId b = addTask(1, {21, 22});
         setStatus(AppStatus::kOnline);
         pass();
         EXPECT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", b));
         EXPECT_FALSE(inQueue<PerformProductTaskDownloadStep>("download", a));
         pass();
         EXPECT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", a));
         const EntityId c = addTask(0, {21});
         pass();
         EXPECT_EQ(host().runner().queueSize("download"), 2u);
         EXPECT_FALSE(inQueue<PerformProductTaskDownloadStep>("download", c));
         // A free slot goes to the first task in order that needs one.
         host().runner().findInQueue("download", fyrne::typeInfo<PerformProductTaskDownloadStep>().id, b)->cancel();
         host().runner().getQueue("download").update();
         pass();
         EXPECT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", c));
         EXPECT_FALSE(inQueue<PerformProductTaskDownloadStep>("download", b));
       }},
      {"a task waiting for the busy extract queue lets the next task download",
       [&] {
         const EntityId c = addTask(0, {21, 22});
         const EntityId a = addTask(1, {21});
         const EntityId b = addTask(2, {21});
         pass();
         setCounts(c, 1, 0);
         setCounts(a, 1, 0);
         setStatus(AppStatus::kOnline);
         pass();
         EXPECT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", c));
         EXPECT_TRUE(inQueue<PerformProductTaskExtractStep>("extract", c));
         pass();
         EXPECT_FALSE(inQueue<PerformProductTaskExtractStep>("extract", a));
         EXPECT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", b));
       }},
      {"an extraction in the extract queue holds back another task's cleanup",
       [&] {
         const EntityId a = addTask(0, {21});
         const EntityId b = addTask(1, {21});
         pass();
         setCounts(a, 1, 0);
         setStatus(AppStatus::kOnline);
         pass();
         ASSERT_TRUE(inQueue<PerformProductTaskExtractStep>("extract", a));
         controller().cancelTask(b);
         pass();
         EXPECT_FALSE(inQueue<PerformProductTaskCleanupStep>("extract", b));
       }},
      {"offline: cleanups start, downloads and extractions do not",
       [&] {
         const EntityId a = addTask(0, {21, 22});
         const EntityId b = addTask(1, {21});
         pass();
         setCounts(a, 1, 0);
         controller().cancelTask(b);
         setStatus(AppStatus::kOffline);
         pass();
         EXPECT_TRUE(inQueue<PerformProductTaskCleanupStep>("extract", b));
         host().runner().findInQueue("extract", fyrne::typeInfo<PerformProductTaskCleanupStep>().id, b)->cancel();
         host().runner().getQueue("extract").update();
         storage().destroy(b);
         pass();
         pass();
         EXPECT_EQ(host().runner().queueSize("download"), 0u);
         EXPECT_EQ(host().runner().queueSize("extract"), 0u);
       }},
      {"leaving the online state cancels the running download and extraction",
       [&] {
         const EntityId a = addTask(0, {21, 22});
         pass();
         setCounts(a, 1, 0);
         // The extraction finds its archive, so it is still running when the status changes.
         fs::copy_file(m_nginx->servedFile("big1.zip"), m_folder.native("temp") / m_packages.at(21).archiveFileName(),
                       fs::copy_options::overwrite_existing);
         setStatus(AppStatus::kOnline);
         pass();
         ASSERT_TRUE(inQueue<PerformProductTaskDownloadStep>("download", a));
         ASSERT_TRUE(inQueue<PerformProductTaskExtractStep>("extract", a));
         // The next tick starts both steps; the status change then cancels both queues at once.
         host().tick();
         setStatus(AppStatus::kOffline);
         controller().onAppStatusChanged();
         host().tick(2);
         EXPECT_EQ(host().runner().queueSize("download"), 0u);
         EXPECT_EQ(host().runner().queueSize("extract"), 0u);
         const std::vector<std::string> log = taskLog();
         EXPECT_TRUE(inOrder(log, {line("Package download on {} started", a),
                                   line("Package download on {} canceled", a)}));
         EXPECT_TRUE(inOrder(log, {line("Package extraction on {} started", a),
                                   line("Package extraction on {} canceled", a)}));
         EXPECT_EQ(task(a)->downloadedPackageCount, 1);
         EXPECT_EQ(task(a)->extractedPackageCount, 0);
         EXPECT_EQ(phase(a), ProductTaskPhase::kPending);
       }},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    setStatus(AppStatus::kStartup);
    testCase.run();
    removeAllTasks();
  }
}

TEST_F(TaskControllerTests, ARestoredTaskTrustsItsDownloadsOnlyUpToTheExtractedCount) {
  makeArchive("p1", {{"one.txt", "1"}});
  makeArchive("p2", {{"two.txt", "22"}});
  makeArchive("p3", {{"three.txt", "333"}});
  offer(1, "p1");
  offer(2, "p2");
  offer(3, "p3");
  startController();
  setStatus(AppStatus::kStartup);
  // Archives 2 and 3 lie complete in the temporary folder; package 1 was extracted.
  for (long long id : {2, 3}) {
    fs::copy_file(m_nginx->servedFile("p" + std::to_string(id) + ".zip"),
                  m_folder.native("temp") / m_packages.at(id).archiveFileName());
  }
  const EntityId entity = addTask(0, {1, 2, 3});
  ASSERT_TRUE(storage().patch<model::ProductTask>(entity, [](model::ProductTask& record) {
    record.downloadedPackageCount = 3;
    record.extractedPackageCount = 1;
  }));
  host().tick();
  EXPECT_EQ(task(entity)->downloadedPackageCount, 1);
  EXPECT_EQ(task(entity)->finishedDownloadedSize, fyrne::ByteSize(m_packages.at(1).size));

  setStatus(AppStatus::kOnline);
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));
  EXPECT_TRUE(loggedRequests().empty());
  EXPECT_EQ(task(entity)->downloadedPackageCount, 3);
  EXPECT_EQ(task(entity)->extractedPackageCount, 3);
  const Tree installed = treeOf(m_folder.native("content/1"));
  EXPECT_TRUE(installed.contains("two.txt"));
  EXPECT_TRUE(installed.contains("three.txt"));
  EXPECT_FALSE(installed.contains("one.txt"));
}

TEST_F(TaskControllerTests, ATaskRunsThroughItsPhasesLogLinesAndCountersToCompletion) {
  makeArchive("small1", {{"a.txt", "alpha"}, {"dir/b.txt", "bravo"}});
  makeArchive("small2", {{"c.txt", "charlie"}});
  offer(11, "small1");
  offer(12, "small2");
  startController();
  const EntityId entity = addTask(0, {11, 12}, ProductTaskKind::kUpdate, 4);
  ASSERT_TRUE(storage().patch<model::ProductInstallData>(entity, [](model::ProductInstallData& plan) {
    model::LocalProductVariant previous;
    previous.versionId = 3;
    plan.previousLocalProductVariant = previous;
  }));

  std::vector<ProductTaskPhase> phases;
  ASSERT_TRUE(tickUntil([&] {
    if (auto record = task(entity); record && (phases.empty() || phases.back() != record->phase)) {
      phases.push_back(record->phase);
    }
    return has<model::ProductTaskCompletedTag>(entity);
  }));
  host().tick();
  ASSERT_GE(phases.size(), 2u);
  EXPECT_EQ(phases.back(), ProductTaskPhase::kComplete);
  for (ProductTaskPhase seen : phases) {
    EXPECT_NE(seen, ProductTaskPhase::kError);
    EXPECT_NE(seen, ProductTaskPhase::kSuspended);
  }

  const model::ProductTask done = *task(entity);
  EXPECT_EQ(done.phase, ProductTaskPhase::kComplete);
  EXPECT_EQ(done.stage, ProductTaskStage::kCleanup);
  EXPECT_EQ(done.downloadedPackageCount, 2);
  EXPECT_EQ(done.extractedPackageCount, 2);
  EXPECT_FLOAT_EQ(done.downloadProgress, 1.0F);
  EXPECT_FLOAT_EQ(done.extractionProgress, 1.0F);
  EXPECT_EQ(done.finishedDownloadedSize, fyrne::ByteSize(m_packages.at(11).size + m_packages.at(12).size));
  EXPECT_EQ(done.finishedExtractedFileCount, 3);
  // The packages declare no extracted size, so the plan began with their archive sizes; the
  // finished task shows what it extracted against that same figure.
  EXPECT_EQ(done.extractedSize, fyrne::ByteSize(5 + 5 + 7));
  const auto plan = storage().get<model::ProductInstallData>(entity);
  ASSERT_TRUE(plan && plan->value() != nullptr);
  EXPECT_EQ(plan->value()->totalExtractedSize, done.extractedSize);
  EXPECT_NE(done.finishTime, fyrne::TimePoint{});
  const auto local = *storage().get<model::LocalProductVariant>(entity)->value();
  EXPECT_TRUE(local.isComplete);
  EXPECT_EQ(local.extractionProtocolFileNames.size(), 2u);
  EXPECT_TRUE(local.extractionProtocolFileNames.contains("11"));
  EXPECT_EQ(treeOf(m_folder.native("content/1")).size(), 4u);  // a.txt, dir, dir/b.txt, c.txt
  EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));

  const std::vector<std::string> log = taskLog();
  EXPECT_TRUE(inOrder(log, {line("Product task created on {}", entity), line("Package download on {} started", entity),
                            line("Package download on {} of {} completed", entity, 11),
                            line("Package download on {} started", entity),
                            line("Package download on {} of {} completed", entity, 12)}));
  EXPECT_TRUE(inOrder(log, {line("Package download on {} of {} completed", entity, 11),
                            line("Package extraction on {} started", entity),
                            line("Package extraction on {} completed", entity),
                            line("Package extraction on {} started", entity),
                            line("Package extraction on {} completed", entity), line("Cleanup on {} started", entity),
                            line("Cleanup on {} completed", entity)}));
  for (const LogLine& written : m_log.linesOf("app.tasks")) {
    EXPECT_LT(written.level, fyrne::LogLevel::kWarning) << written;
  }
  EXPECT_EQ(counted("packageDownloadStarted_total"), 2u);
  EXPECT_EQ(counted("packageDownloadCompleted_total"), 2u);
  EXPECT_EQ(counted("packageExtractionStarted_total"), 2u);
  EXPECT_EQ(counted("packageExtractionCompleted_total"), 2u);
  const auto all = counters();
  const auto product = std::find_if(all.begin(), all.end(), [](const auto& item) {
    return item.first == "quillomere_productDownloadCompleted_total";
  });
  ASSERT_NE(product, all.end());
  EXPECT_EQ(product->second, (std::vector<std::string>{"previousVersionId=3", "versionId=4"}));

  // Dismissing the completed task removes it; the next tick destroys its components.
  runOn<actions::CancelProductTask>(entity);
  EXPECT_FALSE(has<model::ProductTask>(entity));
  host().tick();
  EXPECT_TRUE(m_log.contains({"app.tasks", fyrne::LogLevel::kDebug, line("Product task removed on {}", entity)}));
  EXPECT_FALSE(has<model::ProductInstallData>(entity));
  EXPECT_FALSE(has<model::ProductTaskCompletedTag>(entity));
  EXPECT_FALSE(has<model::ProductTaskCleanupTag>(entity));
  EXPECT_TRUE(has<model::LocalProductVariant>(entity));
}

// A download interrupted by a pause or by going offline goes on with a range request and
// yields the served archive byte for byte.
TEST_F(TaskControllerTests, AnInterruptedDownloadResumesWithARangeRequest) {
  makeArchive("big1", {{"big1.bin", noise(8 * kMebibyte, 1)}});
  makeArchive("big2", {{"big2.bin", noise(8 * kMebibyte, 2)}});
  offer(21, "big1", true);
  offer(22, "big2", true);
  startController();
  struct Case {
    const char* name;
    long long packageId;
    std::function<void(EntityId)> interrupt;
    std::function<void(EntityId)> resume;
  };
  const std::vector<Case> cases = {
      {"pause", 21, [&](EntityId entity) { runOn<actions::PauseProductTask>(entity); },
       [&](EntityId entity) { runOn<actions::StartProductTask>(entity); }},
      {"offline", 22, [&](EntityId) { setStatus(AppStatus::kOffline); },
       [&](EntityId) { setStatus(AppStatus::kOnline); }},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    m_log.clear();
    const std::size_t requestsBefore = loggedRequests().size();
    const std::size_t completedBefore = counted("packageDownloadCompleted_total");
    const EntityId entity = addTask(0, {testCase.packageId});
    const fs::path archive = m_folder.native("temp") / m_packages.at(testCase.packageId).archiveFileName();
    ASSERT_TRUE(tickUntil([&] { return fs::exists(archive) && fs::file_size(archive) > kMebibyte; }));
    const int savesBefore = m_saves;
    testCase.interrupt(entity);
    ASSERT_TRUE(tickUntil([&] { return m_log.contains({"app.tasks", fyrne::LogLevel::kInfo,
                                                       line("Package download on {} canceled", entity)}); }));
    EXPECT_EQ(task(entity)->downloadedPackageCount, 0);
    EXPECT_EQ(counted("packageDownloadCompleted_total"), completedBefore);
    if (std::string_view(testCase.name) == "pause") {
      EXPECT_EQ(phase(entity), ProductTaskPhase::kSuspended);
      EXPECT_GT(m_saves, savesBefore);
    }
    const auto partial = fs::file_size(archive);
    EXPECT_LT(partial, static_cast<unsigned long long>(m_packages.at(testCase.packageId).size));

    testCase.resume(entity);
    ASSERT_TRUE(tickUntil([&] { return task(entity)->downloadedPackageCount == 1; }));
    EXPECT_EQ(DownloadStepTest::readText(archive),
              m_nginx->content("big" + std::to_string(testCase.packageId - 20) + ".zip"));
    const std::vector<LoggedRequest> requests = waitForLoggedRequests(requestsBefore + 2);
    ASSERT_GE(requests.size(), requestsBefore + 2);
    const LoggedRequest& resumed = requests.back();
    EXPECT_EQ(resumed.status, 206);
    EXPECT_TRUE(resumed.range.starts_with("bytes=")) << resumed.range;
    EXPECT_NE(resumed.range, "bytes=0-");
    ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));
  }
}

// An archive that arrived damaged is discarded by its extraction; the task's row says so, and
// the retry downloads it again from the first byte, where it would otherwise extract the same
// archive (or miss it) again and again.
TEST_F(TaskControllerTests, ARetryDownloadsADamagedPackageAgain) {
  const std::map<std::string, std::string> files{{"a.txt", "alpha"}, {"noise.bin", noise(300 * 1024, 7)}};
  makeArchive("good", files);
  const fs::path served = m_nginx->servedFile("good.zip");
  const std::string intact = DownloadStepTest::readText(served);
  damageArchive(served, "noise.bin");
  offer(31, "good");
  startController();
  const EntityId entity = addTask(0, {31});

  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskError>(entity); }));
  const model::ProductTaskError error = *storage().get<model::ProductTaskError>(entity)->value();
  EXPECT_EQ(std::vector<ProductTaskIssue>(error.issues.begin(), error.issues.end()),
            std::vector<ProductTaskIssue>{ProductTaskIssue::kInvalidArchive});
  EXPECT_FALSE(fs::exists(m_folder.native("temp") / m_packages.at(31).archiveFileName()));

  // The server has the intact archive by the time the user retries.
  std::ofstream(served, std::ios::binary | std::ios::trunc) << intact;
  const std::size_t requestsBefore = waitForLoggedRequests(1).size();
  runOn<actions::StartProductTask>(entity);
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity) || has<model::ProductTaskError>(entity); }));
  ASSERT_TRUE(has<model::ProductTaskCompletedTag>(entity));
  const std::vector<LoggedRequest> requests = waitForLoggedRequests(requestsBefore + 1);
  ASSERT_EQ(requests.size(), requestsBefore + 1);
  EXPECT_EQ(requests.back().range, "-") << "downloaded again from the start";
  EXPECT_EQ(contentOf(treeOf(m_folder.native("content/1"))), unzippedContent(served, m_folder.native("expected")));
}

// A package that the service now describes with another size (it was replaced since the task was
// planned) is downloaded at that size and planned anew, its archive named for it, so that its
// extraction takes it.
TEST_F(TaskControllerTests, APackageThatChangedOnTheServiceIsPlannedAnew) {
  makeArchive("before", {{"a.txt", "the package as planned"}});
  makeArchive("after", {{"a.txt", "the package as the service has it now"}, {"b.txt", "and more"}});
  offer(32, "before");
  const long long newSize = static_cast<long long>(fs::file_size(m_nginx->servedFile("after.zip")));
  m_descriptors.back() = {32, m_nginx->url("/files/after.zip"), newSize};
  startController();
  const EntityId entity = addTask(0, {32});

  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity) || has<model::ProductTaskError>(entity); }));
  ASSERT_TRUE(has<model::ProductTaskCompletedTag>(entity));
  const model::ProductInstallData plan = *storage().get<model::ProductInstallData>(entity)->value();
  ASSERT_EQ(plan.packages.size(), 1U);
  EXPECT_EQ(plan.packages[0].size, newSize);
  EXPECT_EQ(plan.totalDownloadSize.value, static_cast<unsigned long long>(newSize));
  EXPECT_EQ(DownloadStepTest::readText(m_folder.native("content/1/a.txt")), "the package as the service has it now");
  EXPECT_EQ(DownloadStepTest::readText(m_folder.native("content/1/b.txt")), "and more");
  EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
}

// Version 1.0.0 of a product, installed by a task of its own (package 1), and an update to
// 2.0.0 of packages 2 and 3 made with "Overwrite existing files"; the files of both versions
// share their names.
class FailedUpdateTest : public TaskControllerTests {
protected:
  void SetUp() override {
    TaskControllerTests::SetUp();
    // Names that only a careful path handling keeps: blanks, marks, symbols, a name of 250 bytes.
    const std::string unusual = "Sounds/\u00dcberton \u2603 #1 %20 & 'take' -2.wav";
    const std::string longName = "Sounds/" + std::string(246, 'L') + ".wav";
    makeArchive("v1", {{"Read Me.txt", "1.0.0"}, {"Sounds/one.wav", "RIFF first take"}, {"Old/old.wav", "only in 1.0.0"},
                       {unusual, "the first odd one"}, {longName, "the first long one"}});
    makeArchive("v2a", {{"Read Me.txt", "2.0.0, the new notes"}, {"Sounds/one.wav", "RIFF final take"},
                        {"Sounds/New/two.wav", "only in 2.0.0"}, {unusual, "the final odd one"},
                        {longName, "the final long one"}});
    makeArchive("v2b", {{"Sounds/big.bin", noise(300 * 1024, 3)}});
    m_intact = DownloadStepTest::readText(m_nginx->servedFile("v2b.zip"));
    offer(1, "v1");
    offer(2, "v2a");
    offer(3, "v2b");
    startController();
  }

  // Installs 1.0.0 and starts the update, whose package 3 the server has damaged.
  EntityId installThenUpdate() {
    std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
    damageArchive(m_nginx->servedFile("v2b.zip"), "Sounds/big.bin");
    const EntityId entity = addTask(0, {1});
    EXPECT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));
    runOn<actions::CancelProductTask>(entity);
    host().tick();
    EXPECT_TRUE(storage().patch<model::LocalProductVariant>(entity, [](model::LocalProductVariant& local) {
      local.versionStr = "1.0.0";
    }));
    m_installed = *storage().get<model::LocalProductVariant>(entity)->value();
    model::ProductInstallData plan = planOf({2, 3}, m_installed.installPath, 2);
    plan.versionStr = "2.0.0";
    plan.previousLocalProductVariant = m_installed;
    model::LocalProductVariant updating = m_installed;
    updating.versionId = 2;
    updating.versionStr = "2.0.0";
    updating.isComplete = false;
    updating.extractionProtocolFileNames.clear();
    model::ProductTask task = taskOf(ProductTaskKind::kUpdate, 0, plan);
    task.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
    task.removePreviousVersionFiles = true;
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(plan)));
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(updating)));
    EXPECT_TRUE(storage().assignOrUpdate(entity, std::move(task)));
    return entity;
  }

  fs::path folderOf(EntityId) const { return fs::path(std::string(m_installed.installPath.text())); }
  TreeContent unzipped(const std::vector<std::string>& archives, const std::string& into) {
    TreeContent content;
    for (const std::string& archive : archives) {
      content = unzippedContent(m_nginx->servedFile(archive + ".zip"), m_folder.native(into));
    }
    return content;
  }
  std::optional<model::LocalProductVariant> local(EntityId entity) {
    auto component = storage().get<model::LocalProductVariant>(entity);
    return component && component->value() != nullptr ? std::optional(*component->value()) : std::nullopt;
  }
  // The task failed, and its rollback ended.
  bool rolledBack(EntityId entity) {
    return has<model::ProductTaskError>(entity) && !has<model::ProductTaskCleanupTag>(entity);
  }
  void expectTheInstalledVersion(EntityId entity) {
    EXPECT_EQ(contentOf(treeOf(folderOf(entity))), unzipped({"v1"}, "expected-v1")) << "1.0.0 byte for byte";
    const std::optional<model::LocalProductVariant> record = local(entity);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->versionId, m_installed.versionId);
    EXPECT_TRUE(record->isComplete);
    EXPECT_EQ(record->extractionProtocolFileNames, m_installed.extractionProtocolFileNames);
    std::vector<std::string> protocols;
    for (const std::string& name : m_folder.names("settings/protocol")) {
      if (name.starts_with(std::to_string(m_installed.variantId) + "_")) {
        protocols.push_back(name);
      }
    }
    EXPECT_EQ(protocols, std::vector<std::string>{m_installed.extractionProtocolFileNames.begin()->value});
  }

  void TearDown() override {
    actions::clearCleanupStepBoundaryHookForTesting();
    // The connection goes before the runner it is connected to.
    m_atTheFailure.release();
    TaskControllerTests::TearDown();
  }

  // Ends the online state the moment an extraction fails (or, with `evenDone`, ends), before a
  // tick could start anything.
  void stopAtTheFailure(bool evenDone = false) {
    m_stopEvenDone = evenDone;
    m_atTheFailure = host().runner().onActionFinished(fyrne::typeInfo<PerformProductTaskExtractStep>().id)
                         .connect<&FailedUpdateTest::onExtractionFinished>(*this);
  }
  void onExtractionFinished(const fyrne::Any&, const fyrne::ActionContext&, const fyrne::Result<fyrne::Any>& result) {
    if (!result || m_stopEvenDone) {
      setStatus(AppStatus::kStartup);
    }
  }

  // The next cleanup that reaches `boundary` is canceled there, as a status change or a quit
  // cancels it: through its queue, from the step's own thread.
  void cancelTheNextCleanupAt(actions::CleanupStepBoundary boundary) {
    m_cancelAt = boundary;
    m_cancelArmed = true;
    actions::setCleanupStepBoundaryHookForTesting([this](actions::CleanupStepBoundary reached) {
      if (reached == m_cancelAt && m_cancelArmed.exchange(false)) {
        host().runner().cancelQueue("extract", false);
      }
    });
  }
  // Files of the user's in `folder` that share names with package 2; their tree.
  static TreeContent placeTheUsersFiles(const fs::path& folder) {
    const std::map<std::string, std::string> mine{
        {"Read Me.txt", "the user's notes"}, {"Sounds/one.wav", "RIFF the user's take"}, {"Sounds/mine.wav", "only mine"}};
    for (const auto& [name, content] : mine) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name, std::ios::binary) << content;
    }
    return contentOf(treeOf(folder));
  }
  // A first download of packages 2 and 3 with "Overwrite existing files" into the next variant's
  // folder.
  EntityId addFirstDownloadOverThem() {
    const EntityId entity = addTask(0, {2, 3});
    EXPECT_TRUE(storage().patch<model::ProductTask>(
        entity, [](model::ProductTask& task) { task.existingFilesPolicy = ExistingFilesPolicy::kOverwrite; }));
    return entity;
  }
  // What the user data file's `content` holds of the variant's task.
  struct SavedTask {
    ProductTaskStage stage = ProductTaskStage::kProcess;
    long long versionId = 0;
    bool complete = false;
  };
  static std::optional<SavedTask> savedTask(const std::string& content, long long variantId) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    auto read = actions::detail::readDataFile(std::span(bytes, content.size()), makeUserDataSchema());
    auto* file = std::get_if<actions::detail::LoadedDataFile>(&read);
    if (file == nullptr) {
      return std::nullopt;
    }
    for (const fyrne::EntityHandle& item : file->storage->view<model::LocalProductVariant>(file->root)) {
      const auto local = file->storage->get<model::LocalProductVariant>(item.entity());
      const auto task = file->storage->get<model::ProductTask>(item.entity());
      if (local && task && local->value()->variantId == variantId) {
        return SavedTask{task->value()->stage, local->value()->versionId, local->value()->isComplete};
      }
    }
    return std::nullopt;
  }

  // The cleanup was canceled once and then ran to its end.
  void expectCanceledOnceThenFinished(EntityId entity) {
    EXPECT_FALSE(m_cancelArmed) << "no cleanup reached the boundary";
    const std::vector<std::string> log = taskLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), line("Cleanup on {} canceled ", entity)), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), line("Cleanup on {} started", entity)), 2);
  }

  model::LocalProductVariant m_installed;
  std::string m_intact;
  fyrne::ScopedConnection m_atTheFailure;
  bool m_stopEvenDone = false;
  std::atomic<bool> m_cancelArmed{false};
  std::atomic<actions::CleanupStepBoundary> m_cancelAt{actions::CleanupStepBoundary::kGathered};
};

// The second package arrived damaged after the first was extracted over 1.0.0: at the failure the
// task gives 1.0.0 back, bytes, record and protocols, and waits in Error for the user. A retry
// extracts 2.0.0 from the start; a cancel then changes nothing more.
TEST_F(FailedUpdateTest, AFailedUpdateRollsBackAtTheFailureAndWaitsForTheUser) {
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retried" : "cancelled");
    const EntityId entity = installThenUpdate();
    ASSERT_TRUE(tickUntil([&] { return rolledBack(entity); }));
    host().tick(2);
    const model::ProductTaskError error = *storage().get<model::ProductTaskError>(entity)->value();
    EXPECT_EQ(std::vector<ProductTaskIssue>(error.issues.begin(), error.issues.end()),
              std::vector<ProductTaskIssue>{ProductTaskIssue::kInvalidArchive});
    EXPECT_EQ(phase(entity), ProductTaskPhase::kError);
    EXPECT_EQ(task(entity)->stage, ProductTaskStage::kProcess);
    EXPECT_EQ(task(entity)->extractedPackageCount, 0);
    expectTheInstalledVersion(entity);
    EXPECT_TRUE(has<model::ProductInstalledTag>(entity));

    if (retry) {
      std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
      runOn<actions::StartProductTask>(entity);
      EXPECT_EQ(local(entity)->versionId, 2) << "the task takes its own record back";
      ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity) || has<model::ProductTaskError>(entity); }));
      ASSERT_TRUE(has<model::ProductTaskCompletedTag>(entity));
      EXPECT_EQ(contentOf(treeOf(folderOf(entity))), unzipped({"v2a", "v2b"}, "expected-v2")) << "2.0.0 byte for byte";
      EXPECT_EQ(local(entity)->versionId, 2);
      EXPECT_TRUE(local(entity)->isComplete);
    } else {
      runOn<actions::CancelProductTask>(entity);
      ASSERT_TRUE(tickUntil([&] { return !has<model::ProductInstallData>(entity); }));
      expectTheInstalledVersion(entity);
      EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
    }
    removeAllTasks();
  }
}

// A first download made with "Overwrite existing files" into a folder of the user's files that
// share the package's names fails at its second package: the folder holds the user's files
// again at once, the task keeps its own record (nothing is installed) and waits in Error; the
// cancel then forgets the product and leaves the folder as the user had it.
TEST_F(FailedUpdateTest, AFailedDownloadOverFilesInPlaceGivesThemBackAtTheFailure) {
  std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
  damageArchive(m_nginx->servedFile("v2b.zip"), "Sounds/big.bin");
  const fs::path folder = fs::path(std::string(installPath(m_variants + 1).text()));
  const TreeContent before = placeTheUsersFiles(folder);
  const EntityId entity = addFirstDownloadOverThem();

  ASSERT_TRUE(tickUntil([&] { return rolledBack(entity); }));
  EXPECT_EQ(contentOf(treeOf(folder)), before) << "the user's files, byte for byte, and nothing else";
  ASSERT_TRUE(local(entity));
  EXPECT_FALSE(local(entity)->isComplete);
  EXPECT_TRUE(local(entity)->extractionProtocolFileNames.empty());
  EXPECT_EQ(phase(entity), ProductTaskPhase::kError);

  runOn<actions::CancelProductTask>(entity);
  ASSERT_TRUE(tickUntil([&] { return !has<model::ProductInstallData>(entity); }));
  EXPECT_EQ(contentOf(treeOf(folder)), before);
  EXPECT_FALSE(local(entity));
}

// The application ended while the rollback ran: the saved task is in its cleanup stage with the
// update's record kept aside, and the folder half given back (one replaced file back and marked,
// the other still kept). The next start finishes the rollback before anything else happens to
// the folder, and the task then goes on from the start.
TEST_F(FailedUpdateTest, ARollbackCutShortIsFinishedAfterARestart) {
  stopAtTheFailure();
  const EntityId entity = installThenUpdate();
  m_log.clear();
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskError>(entity); }));
  host().tick();
  ASSERT_TRUE(has<model::ProductTaskCleanupTag>(entity));
  EXPECT_FALSE(m_log.contains({"app.tasks", fyrne::LogLevel::kInfo, line("Cleanup on {} started", entity)}));
  const fs::path folder = folderOf(entity);
  const fs::path kept = folder / ".replaced-files" / "kept";
  ASSERT_EQ(DownloadStepTest::readText(kept / "Read Me.txt"), "1.0.0");
  ASSERT_EQ(DownloadStepTest::readText(kept / "Sounds" / "one.wav"), "RIFF first take");
  // As far as the rollback came: one file back, marked as staying first.
  fs::create_directories(folder / ".replaced-files" / "stays");
  std::ofstream(folder / ".replaced-files" / "stays" / "Read Me.txt") << "";
  fs::rename(kept / "Read Me.txt", folder / "Read Me.txt");
  // What a restart keeps of the task: no error.
  ASSERT_TRUE(storage().remove(entity, fyrne::typeInfo<model::ProductTaskError>().id));

  // The tick that finds the new status starts the rollback under it; the status signal that comes
  // later in the same tick leaves it running.
  setStatus(AppStatus::kOffline);
  host().tick();
  EXPECT_TRUE(inQueue<PerformProductTaskCleanupStep>("extract", entity) ||
              m_log.contains({"app.tasks", fyrne::LogLevel::kInfo, line("Cleanup on {} completed", entity)}));
  ASSERT_TRUE(tickUntil([&] { return !has<model::ProductTaskCleanupTag>(entity); }));
  host().tick(2);
  const std::vector<std::string> log = taskLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), line("Cleanup on {} started", entity)), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), line("Cleanup on {} canceled ", entity)), 0);
  EXPECT_EQ(contentOf(treeOf(folder)), unzipped({"v1"}, "expected-v1")) << "1.0.0 byte for byte";
  EXPECT_EQ(local(entity)->versionId, 2) << "the task goes on: its own record";
  EXPECT_EQ(task(entity)->extractedPackageCount, 0);

  std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
  setStatus(AppStatus::kOnline);
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity) || has<model::ProductTaskError>(entity); }));
  ASSERT_TRUE(has<model::ProductTaskCompletedTag>(entity));
  EXPECT_EQ(contentOf(treeOf(folder)), unzipped({"v2a", "v2b"}, "expected-v2")) << "2.0.0 byte for byte";
}

// Something stands where a replaced file would go back (here a folder of the user's at the place
// of "Read Me.txt"): the rollback gives back what it can and keeps the rest aside, and the task
// keeps its own record rather than calling the installed version intact. Once the way is free,
// the cancel gives everything back.
TEST_F(FailedUpdateTest, ARollbackThatCannotGiveEverythingBackDoesNotCallTheVersionIntact) {
  stopAtTheFailure();
  const EntityId entity = installThenUpdate();
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskError>(entity); }));
  const fs::path folder = folderOf(entity);
  fs::remove(folder / "Read Me.txt");
  fs::create_directories(folder / "Read Me.txt");
  std::ofstream(folder / "Read Me.txt" / "theirs.txt") << "the user's";

  setStatus(AppStatus::kOffline);
  ASSERT_TRUE(tickUntil([&] { return rolledBack(entity); }));
  EXPECT_EQ(DownloadStepTest::readText(folder / ".replaced-files" / "kept" / "Read Me.txt"), "1.0.0");
  EXPECT_EQ(DownloadStepTest::readText(folder / "Sounds" / "one.wav"), "RIFF first take");
  EXPECT_EQ(local(entity)->versionId, 2);
  EXPECT_FALSE(local(entity)->isComplete);
  EXPECT_FALSE(has<model::ProductInstalledTag>(entity));
  EXPECT_TRUE(m_log.contains({"app.tasks", fyrne::LogLevel::kError,
                              line("Product task on {} rolled back only in part: the replaced files that could not go "
                                   "back stay in the install folder's \".replaced-files\"",
                                   entity)}));

  fs::remove_all(folder / "Read Me.txt");
  runOn<actions::CancelProductTask>(entity);
  ASSERT_TRUE(tickUntil([&] { return !has<model::ProductInstallData>(entity); }));
  expectTheInstalledVersion(entity);
}

// A completed update's cleanup removes nothing of 1.0.0 before the user data file says the update
// completed. While every save fails (a folder stands where the file goes), the task waits in its
// cleanup stage with 1.0.0's files in place; once a save is written the cleanup runs, and the
// file it finds at its first step holds 2.0.0, complete, in its cleanup stage.
TEST_F(FailedUpdateTest, ACompletedUpdateIsOnDiskBeforeItsCleanupRemovesAnything) {
  const EntityId entity = installThenUpdate();
  std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
  const fs::path file = m_folder.native("settings") / "doravin.conf";
  fs::remove(file);
  fs::create_directory(file);
  m_log.clear();
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCleanupTag>(entity); }));
  host().tick(5);
  EXPECT_FALSE(m_log.contains({"app.tasks", fyrne::LogLevel::kInfo, line("Cleanup on {} started", entity)}));
  EXPECT_EQ(DownloadStepTest::readText(folderOf(entity) / "Old" / "old.wav"), "only in 1.0.0");
  EXPECT_TRUE(fs::exists(m_folder.native("temp") / m_packages.at(3).archiveFileName()));
  EXPECT_EQ(phase(entity), ProductTaskPhase::kActive);

  std::mutex lock;
  std::string found;
  actions::setCleanupStepBoundaryHookForTesting([&](actions::CleanupStepBoundary boundary) {
    if (boundary == actions::CleanupStepBoundary::kGathered) {
      const std::scoped_lock guard(lock);
      found = DownloadStepTest::readText(file);
    }
  });
  fs::remove(file);
  // As the application controller's periodic save asks for it.
  runOn<actions::SaveUserData>(EntityId{0});
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));
  EXPECT_EQ(contentOf(treeOf(folderOf(entity))), unzipped({"v2a", "v2b"}, "expected-v2"));
  const std::scoped_lock guard(lock);
  const std::optional<SavedTask> saved = savedTask(found, m_installed.variantId);
  ASSERT_TRUE(saved) << "no task in the file the cleanup found (" << found.size() << " bytes)";
  EXPECT_EQ(saved->stage, ProductTaskStage::kCleanup);
  EXPECT_EQ(saved->versionId, 2);
  EXPECT_TRUE(saved->complete);
}

// A cleanup canceled at any boundary between its phases (as a status change or a quit cancels
// it) is finished by the next run: the folder then holds the version it must hold, byte for
// byte. For the rollback of a failed update, a first download over the user's files that the
// user cancels, and an update that completed.
TEST_F(FailedUpdateTest, ACleanupCanceledBetweenAnyTwoPhasesIsFinishedByTheNextRun) {
  using actions::CleanupStepBoundary;
  struct Boundary {
    const char* name;
    CleanupStepBoundary at;
  };
  const Boundary boundaries[] = {
      {"the protocols read", CleanupStepBoundary::kGathered},
      {"the replaced files given back", CleanupStepBoundary::kGivenBack},
      {"the files removed", CleanupStepBoundary::kFilesRemoved},
      {"the folders removed", CleanupStepBoundary::kFoldersRemoved},
      {"the protocols removed", CleanupStepBoundary::kProtocolsRemoved},
      {"the replaced files' folder removed", CleanupStepBoundary::kRecordsRemoved},
  };
  const TreeContent v1 = unzipped({"v1"}, "expected-v1");
  const TreeContent v2 = unzipped({"v2a", "v2b"}, "expected-v2");
  for (const Boundary& boundary : boundaries) {
    SCOPED_TRACE(boundary.name);
    {
      SCOPED_TRACE("the rollback of a failed update");
      const EntityId entity = installThenUpdate();
      m_log.clear();
      cancelTheNextCleanupAt(boundary.at);
      ASSERT_TRUE(tickUntil([&] { return rolledBack(entity); }));
      expectTheInstalledVersion(entity);
      EXPECT_EQ(contentOf(treeOf(folderOf(entity))), v1);
      expectCanceledOnceThenFinished(entity);
      removeAllTasks();
    }
    {
      SCOPED_TRACE("a completed update");
      const EntityId entity = installThenUpdate();
      std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
      m_log.clear();
      cancelTheNextCleanupAt(boundary.at);
      ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity) || has<model::ProductTaskError>(entity); }));
      ASSERT_TRUE(has<model::ProductTaskCompletedTag>(entity));
      EXPECT_EQ(contentOf(treeOf(folderOf(entity))), v2) << "2.0.0 byte for byte, nothing of 1.0.0 left";
      EXPECT_EQ(local(entity)->versionId, 2);
      EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
      expectCanceledOnceThenFinished(entity);
      removeAllTasks();
    }
  }
  // The first download stops once its first package is extracted over the user's files; the
  // user cancels it.
  stopAtTheFailure(true);
  for (const Boundary& boundary : boundaries) {
    SCOPED_TRACE(boundary.name);
    SCOPED_TRACE("a canceled first download");
    std::ofstream(m_nginx->servedFile("v2b.zip"), std::ios::binary | std::ios::trunc) << m_intact;
    const fs::path folder = fs::path(std::string(installPath(m_variants + 1).text()));
    const TreeContent before = placeTheUsersFiles(folder);
    setStatus(AppStatus::kOnline);
    const EntityId entity = addFirstDownloadOverThem();
    ASSERT_TRUE(tickUntil([&] { return task(entity)->extractedPackageCount == 1; }));
    ASSERT_TRUE(fs::exists(folder / "Sounds" / "New" / "two.wav"));
    m_log.clear();
    cancelTheNextCleanupAt(boundary.at);
    runOn<actions::CancelProductTask>(entity);
    setStatus(AppStatus::kOnline);
    ASSERT_TRUE(tickUntil([&] { return !has<model::ProductInstallData>(entity); }));
    EXPECT_EQ(contentOf(treeOf(folder)), before) << "the user's files, byte for byte, and nothing else";
    EXPECT_FALSE(local(entity));
    EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
    expectCanceledOnceThenFinished(entity);
    removeAllTasks();
  }
}

TEST_F(TaskControllerTests, AFileConflictStopsTheTaskUntilTheUserDecides) {
  makeArchive("small1", {{"a.txt", "from the package"}, {"dir/b.txt", "bravo"}});
  makeArchive("big1", {{"big1.bin", noise(8 * kMebibyte, 1)}});
  offer(11, "small1");
  offer(21, "big1", true);
  startController();
  // The user's own file stands where the package puts a.txt.
  fs::create_directories(m_folder.native("content/1"));
  std::ofstream(m_folder.native("content/1/a.txt")) << "mine";
  const EntityId entity = addTask(0, {11, 21});

  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskError>(entity); }));
  const model::ProductTaskError error = *storage().get<model::ProductTaskError>(entity)->value();
  EXPECT_EQ(std::vector<ProductTaskIssue>(error.issues.begin(), error.issues.end()),
            std::vector<ProductTaskIssue>{ProductTaskIssue::kDestinationFileConflict});
  EXPECT_EQ(phase(entity), ProductTaskPhase::kError);
  EXPECT_TRUE(m_log.contains({"app.tasks", fyrne::LogLevel::kError,
                              line("Package extraction on {} of {} failed with ProductTaskError: ", entity, 11) +
                                  model::formatProductTaskError(error)}));
  // The running download of the next package was stopped with it.
  ASSERT_TRUE(tickUntil([&] { return !inQueue<PerformProductTaskDownloadStep>("download", entity); }));
  host().tick(3);
  EXPECT_FALSE(inQueue<PerformProductTaskDownloadStep>("download", entity));
  EXPECT_EQ(task(entity)->extractedPackageCount, 0);

  runOn(entity, actions::SetConflictResolutionPolicyForFile{std::string(error.relatedPath.text()),
                                                            ExistingFilesPolicy::kOverwrite});
  m_log.clear();
  runOn<actions::StartProductTask>(entity);
  EXPECT_FALSE(has<model::ProductTaskError>(entity));
  ASSERT_TRUE(tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));
  EXPECT_EQ(DownloadStepTest::readText(m_folder.native("content/1/a.txt")), "from the package");
  EXPECT_TRUE(inOrder(taskLog(), {line("Package extraction on {} started", entity),
                                  line("Package extraction on {} completed", entity)}));
}

TEST_F(TaskControllerTests, CancellingAFirstDownloadRollsTheProductBack) {
  makeArchive("small1", {{"a.txt", "alpha"}, {"dir/b.txt", "bravo"}});
  makeArchive("big1", {{"big1.bin", noise(8 * kMebibyte, 1)}});
  offer(11, "small1");
  offer(21, "big1", true);
  startController();
  const EntityId entity = addTask(0, {11, 21});
  ASSERT_TRUE(tickUntil([&] { return task(entity)->extractedPackageCount == 1; }));
  ASSERT_TRUE(fs::exists(m_folder.native("content/1/a.txt")));

  runOn<actions::CancelProductTask>(entity);
  EXPECT_EQ(task(entity)->stage, ProductTaskStage::kCleanup);
  EXPECT_EQ(phase(entity), ProductTaskPhase::kActive);
  ASSERT_TRUE(tickUntil([&] { return !has<model::ProductInstallData>(entity); }));
  EXPECT_FALSE(has<model::ProductTask>(entity));
  EXPECT_FALSE(fs::exists(m_folder.native("content/1")) && !fs::is_empty(m_folder.native("content/1")));
  EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
  EXPECT_TRUE(!fs::exists(m_folder.native("settings/protocol")) || fs::is_empty(m_folder.native("settings/protocol")));
  EXPECT_TRUE(inOrder(taskLog(), {line("Cleanup on {} started", entity), line("Cleanup on {} completed", entity),
                                  line("Product task removed on {}", entity)}));
}

TEST_F(TaskControllerTests, TaskActionsChangeTheTasksTheyMayChange) {
  startWithArchives();
  setStatus(AppStatus::kStartup);  // no step starts meanwhile
  const EntityId cleaning = addTask(0, {11});
  const EntityId unknownKind = addTask(1, {11}, ProductTaskKind::kUnknown);
  const EntityId download = addTask(2, {11});
  host().tick();
  // Saving is allowed while offline; nothing ticks meanwhile, so no step starts.
  setStatus(AppStatus::kOffline);
  runOn<actions::CancelProductTask>(cleaning);
  ASSERT_TRUE(has<model::ProductTaskCleanupTag>(cleaning));

  // Pause and cancel refuse a task in its cleanup stage.
  m_log.clear();
  runOn<actions::PauseProductTask>(cleaning);
  runOn<actions::CancelProductTask>(cleaning);
  EXPECT_FALSE(has<model::ProductTaskSuspendedTag>(cleaning));
  EXPECT_EQ(phase(cleaning), ProductTaskPhase::kActive);
  EXPECT_EQ(m_log.linesOf("app.tasks"),
            (std::vector<LogLine>{
                {"app.tasks", fyrne::LogLevel::kDebug, "AppAction: PauseProductTask"},
                {"app.tasks", fyrne::LogLevel::kWarning, line("Attempted to suspend task in cleanup stage on {}", cleaning)},
                {"app.tasks", fyrne::LogLevel::kDebug, "AppAction: CancelProductTask"},
                {"app.tasks", fyrne::LogLevel::kWarning,
                 line("Attempted to cancel/dismiss task in cleanup stage on {}", cleaning)}}));

  // Resuming with nothing paused or failed saves nothing.
  int saves = m_saves;
  runOn<actions::ResumeAllProductTasks>(EntityId{0});
  EXPECT_EQ(m_saves, saves);

  runOn<actions::PauseAllProductTasks>(EntityId{0});
  EXPECT_TRUE(has<model::ProductTaskSuspendedTag>(download));
  EXPECT_TRUE(has<model::ProductTaskSuspendedTag>(unknownKind));
  EXPECT_FALSE(has<model::ProductTaskSuspendedTag>(cleaning));
  EXPECT_EQ(phase(download), ProductTaskPhase::kSuspended);
  EXPECT_EQ(m_saves, saves + 1);

  saves = m_saves;
  runOn<actions::ResumeAllProductTasks>(EntityId{0});
  EXPECT_FALSE(has<model::ProductTaskSuspendedTag>(download));
  EXPECT_EQ(phase(download), ProductTaskPhase::kPending);
  EXPECT_EQ(m_saves, saves + 1);

  runOn(EntityId{0}, actions::CancelUnfinishedProductTasks{true});
  EXPECT_TRUE(has<model::ProductTaskCleanupTag>(download));
  EXPECT_FALSE(has<model::ProductTaskCleanupTag>(unknownKind));
  runOn(EntityId{0}, actions::CancelUnfinishedProductTasks{false});
  EXPECT_TRUE(has<model::ProductTaskCleanupTag>(unknownKind));
  EXPECT_EQ(task(unknownKind)->stage, ProductTaskStage::kCleanup);

  // Clearing removes only completed tasks.
  ASSERT_TRUE(storage().assignOrUpdate<model::ProductTaskCompletedTag>(cleaning));
  controller().updateTaskPhase(cleaning);
  runOn<actions::ClearCompletedProductTasks>(EntityId{0});
  EXPECT_FALSE(has<model::ProductTask>(cleaning));
  EXPECT_TRUE(has<model::ProductTask>(download));
}

// Progress of the steps in flight, read as each report arrives (after the controller's handler).
TEST_F(TaskControllerTests, ProgressCombinesFinishedPackagesWithThePackageInFlight) {
  makeArchive("small1", {{"a.txt", "alpha"}});
  makeArchive("big1", {{"big1.bin", noise(6 * kMebibyte, 1)}});
  std::map<std::string, std::string> many;
  for (int index = 0; index < 400; ++index) {
    many["f" + std::to_string(index) + ".bin"] = noise(64 * 1024, static_cast<unsigned>(index));
  }
  makeArchive("many", many);
  offer(11, "small1");
  offer(21, "big1", true);
  offer(31, "many");
  startController();
  setStatus(AppStatus::kStartup);
  const EntityId entity = addTask(0, {11, 21, 31});
  host().tick();
  setCounts(entity, 1, 1);  // the first package counts as done
  ASSERT_TRUE(storage().patch<model::ProductTask>(
      entity, [&](model::ProductTask& record) { record.finishedDownloadedSize = fyrne::ByteSize(m_packages.at(11).size); }));
  const double total = static_cast<double>(m_packages.at(11).size + m_packages.at(21).size + m_packages.at(31).size);
  setStatus(AppStatus::kOnline);

  int downloadReports = 0;
  bool watchingDownload = false;
  // The handles stay connected while they live.
  std::optional<fyrne::AsyncHandle<fyrne::Any>> downloadHandle;
  std::optional<fyrne::AsyncHandle<fyrne::Any>> extractionHandle;
  int extractionReports = 0;
  bool watchingExtraction = false;
  ASSERT_TRUE(tickUntil([&] {
    if (!watchingDownload) {
      if (auto handle = host().runner().findInQueue("download", fyrne::typeInfo<PerformProductTaskDownloadStep>().id, entity)) {
        watchingDownload = true;
        downloadHandle = std::move(*handle);
        downloadHandle->setProgressCallback([&](float, const fyrne::Any& payload) {
          const auto* progress = payload.tryGet<actions::PackageDownloadProgress>();
          if (progress == nullptr) {
            return;
          }
          ++downloadReports;
          const model::ProductTask now = *task(entity);
          EXPECT_EQ(now.downloadedSize.value,
                    progress->downloadedSize.value + static_cast<unsigned long long>(m_packages.at(11).size));
          EXPECT_FLOAT_EQ(now.downloadProgress, static_cast<float>(static_cast<double>(now.downloadedSize.value) / total));
          EXPECT_EQ(now.downloadBps, progress->momentaryBps);
        });
      }
    }
    return task(entity)->downloadedPackageCount >= 2;
  }));
  // A finished package counts whole: the share of packages, not of bytes.
  EXPECT_FLOAT_EQ(task(entity)->downloadProgress, 2.0F / 3.0F);
  EXPECT_NE(static_cast<float>(static_cast<double>(task(entity)->downloadedSize.value) / total), 2.0F / 3.0F);
  EXPECT_GT(downloadReports, 0);
  ASSERT_TRUE(tickUntil([&] {
    if (!watchingExtraction && task(entity)->extractedPackageCount == 2) {
      if (auto handle = host().runner().findInQueue("extract", fyrne::typeInfo<PerformProductTaskExtractStep>().id, entity)) {
        watchingExtraction = true;
        extractionHandle = std::move(*handle);
        extractionHandle->setProgressCallback([&](float fraction, const fyrne::Any& payload) {
          if (payload.tryGet<actions::PackageExtractProgress>() != nullptr) {
            ++extractionReports;
            EXPECT_FLOAT_EQ(task(entity)->extractionProgress, (2.0F + fraction) / 3.0F);
          }
        });
      }
    }
    return task(entity)->extractedPackageCount == 3;
  }));
  EXPECT_FLOAT_EQ(task(entity)->extractionProgress, 1.0F);
  EXPECT_TRUE(watchingExtraction);
}

}  // namespace
}  // namespace qeth::app::testing

namespace qeth::app::testing {
namespace {

// The controller in a driver process over the user data file, killed with SIGKILL at seeded
// random moments once each run shows progress (its temporary and product folders changed), and
// started again: it ends where an undisturbed run ends, and a task cancelled after such
// restarts leaves nothing behind. Most kills must leave a partial download or product behind.
TEST_F(TaskControllerTests, KilledAndRestartedItEndsWithTheUndisturbedTree) {
  const unsigned seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  std::string packages;
  unsigned long long productBytes = 0;
  for (int index = 1; index <= 3; ++index) {
    std::map<std::string, std::string> files{{"big" + std::to_string(index) + ".bin", noise(3 * kMebibyte, static_cast<unsigned>(index))}};
    for (int file = 0; file < 40; ++file) {
      files["p" + std::to_string(index) + "/f" + std::to_string(file) + ".txt"] = std::string(100 + file, 'a' + static_cast<char>(index));
    }
    for (const auto& [name, content] : files) {
      productBytes += content.size();
    }
    const std::string name = "r" + std::to_string(index);
    makeArchive(name, files);
    offer(40 + index, name, true);
    packages += (packages.empty() ? "" : ",") + std::to_string(40 + index) + ":" + std::to_string(m_packages.at(40 + index).size);
  }
  startController();
  const auto arguments = [&](std::string_view run, bool cancel) {
    for (std::string_view folder : {"settings", "temp", "content"}) {
      fs::create_directories(m_folder.native(std::string(run) + "/" + std::string(folder)));
    }
    std::vector<std::string> args{QETH_TASK_CONTROLLER_DRIVER, m_folder.native(std::string(run) + "/settings").string(),
                                  m_folder.native(std::string(run) + "/temp").string(),
                                  m_folder.native(std::string(run) + "/content/product").string(), packages};
    if (cancel) {
      args.emplace_back("cancel");
    }
    return args;
  };
  // What a run's temporary and product folders hold: bytes and entries of each.
  using Progress = std::array<unsigned long long, 4>;
  const auto progressOf = [&](std::string_view run) {
    Progress progress{};
    for (std::size_t side = 0; side < 2; ++side) {
      const fs::path root = m_folder.native(std::string(run) + (side == 0 ? "/temp" : "/content"));
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error)) {
        std::error_code sizeError;
        const std::uintmax_t size = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
        progress[2 * side] += sizeError ? 0 : size;
        progress[2 * side + 1] += 1;
      }
    }
    return progress;
  };
  std::mt19937 random(seed);
  // Kills the driver `kills` times, each a random delay after its run changed the folders; the
  // kills that left a partial state behind: the folders changed, the product not complete.
  const auto killRepeatedly = [&](std::string_view run, int kills, int maxDelayMs) {
    const std::vector<std::string> args = arguments(run, false);
    std::uniform_int_distribution<int> delayMs(0, maxDelayMs);
    int partial = 0;
    for (int kill = 0; kill < kills; ++kill) {
      const Progress before = progressOf(run);
      const bool killed = killDriverWhileItWorks(
          args, [&] { return progressOf(run) != before; }, std::chrono::milliseconds(delayMs(random)),
          std::chrono::milliseconds(1));
      const Progress after = progressOf(run);
      const bool complete = after[0] == 0 && after[2] == productBytes;
      partial += killed && after != before && !complete ? 1 : 0;
    }
    return partial;
  };

  EXPECT_GE(killRepeatedly("killed", 12, 600), 8) << "kills that left a partial download or product";
  ASSERT_EQ(runDriverUntilDone(arguments("killed", false), 1, std::chrono::seconds(120)), "OK");

  // The three archives unzipped into one folder.
  TreeContent expected;
  for (int index = 1; index <= 3; ++index) {
    expected = unzippedContent(m_nginx->servedFile("r" + std::to_string(index) + ".zip"), m_folder.native("expected"));
  }
  EXPECT_EQ(contentOf(treeOf(m_folder.native("killed/content/product"))), expected);
  EXPECT_TRUE(fs::is_empty(m_folder.native("killed/temp")));

  // Cancelled after restarts: rolled back to nothing.
  EXPECT_GE(killRepeatedly("cancelled", 3, 400), 2) << "kills that left a partial download or product";
  ASSERT_EQ(runDriverUntilDone(arguments("cancelled", true), 1, std::chrono::seconds(120)), "OK");
  const fs::path product = m_folder.native("cancelled/content/product");
  EXPECT_TRUE(!fs::exists(product) || fs::is_empty(product));
  EXPECT_TRUE(fs::is_empty(m_folder.native("cancelled/temp")));
  const fs::path protocols = m_folder.native("cancelled/settings/protocol");
  EXPECT_TRUE(!fs::exists(protocols) || fs::is_empty(protocols));
}

}  // namespace
}  // namespace qeth::app::testing

namespace qeth::app::testing {
namespace {

// Signed in at the sign-in server, a product that the catalog sync lists is installed through the
// task creation that a Download starts, updated to version 2 over a file the user edited, and
// forgotten.
using TaskControllerRoadTest = AppRoadTest;

TEST_F(TaskControllerRoadTest, AProductIsInstalledUpdatedAndForgotten) {
  startSignedOut({{1, "1.0.0", 51, "v1",
                   {{"keep.txt", "same"},
                    {"changed.txt", "first"},
                    {"removed.txt", "bye"},
                    {"sub/same-size.txt", "AAAA"},
                    {"edited.txt", "as shipped"}},
                   30},
                  {2, "2.0.0", 52, "v2",
                   {{"keep.txt", "same"},
                    {"changed.txt", "second, longer"},
                    {"added.txt", "new"},
                    {"sub/same-size.txt", "BBBB"},
                    {"edited.txt", "as shipped again"}}}});
  const auto unzipped = [&](std::string_view archive) {
    return unzippedContent(m_nginx.servedFile(std::string(archive) + ".zip"), m_folder.native("unzipped") / archive);
  };
  signIn();
  const std::vector<std::string> grants = m_server.log();
  ASSERT_EQ(grants.size(), 1U);
  EXPECT_EQ(nlohmann::json::parse(grants[0]).value("grant_type", ""), "authorization_code");
  EXPECT_EQ(nlohmann::json::parse(grants[0]).value("outcome", ""), "success");
  const auto listed = offeredProduct();
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->second, "1.0.0");
  const EntityId entity = listed->first;

  const std::optional<fs::path> installed = download(entity);
  ASSERT_TRUE(installed);
  const fs::path product = *installed;
  EXPECT_EQ(contentOf(treeOf(product)), unzipped("v1"));
  EXPECT_TRUE(fs::is_empty(m_folder.native("temp")));
  ASSERT_TRUE(runner().run(fyrne::Any(actions::CancelProductTask{}), entity));
  host().tick();
  ASSERT_FALSE(has<model::ProductInstallData>(entity));

  // The user edits a file; the catalog, synced again, offers version 2, which overwrites
  // existing files except that one.
  std::ofstream(product / "edited.txt") << "the user's own text";
  ASSERT_TRUE(runner().run(fyrne::Any(actions::SyncCatalog{}), m_root));
  waitForCatalog();
  ASSERT_EQ(offeredProduct()->second, "2.0.0");
  EXPECT_TRUE(has<model::ProductUpdateAvailableTag>(entity));
  actions::CreateProductTask update;
  update.taskKind = ProductTaskKind::kUpdate;
  update.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
  update.removePreviousVersionFiles = true;
  // The user confirms the update into the product's folder, which is not empty.
  update.ignoreDestinationNotEmpty = true;
  update.doCreateTask = true;
  fyrne::Result<fyrne::Any> created = runner().run(fyrne::Any(update), entity);
  ASSERT_TRUE(created) << outcome(created);
  ASSERT_TRUE(runner().run(
      fyrne::Any(actions::SetConflictResolutionPolicyForFile{(product / "edited.txt").string(), ExistingFilesPolicy::kSkip}),
      entity));
  ASSERT_TRUE(host().tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));

  auto expected = unzipped("v2");
  expected["edited.txt"].second = "the user's own text";
  EXPECT_EQ(contentOf(treeOf(product)), expected);
  const model::LocalProductVariant updated = *component<model::LocalProductVariant>(entity);
  EXPECT_EQ(updated.versionStr, "2.0.0");
  ASSERT_TRUE(updated.extractionProtocolFileNames.contains("52"));
  auto protocol = runner().run(actions::LoadExtractionProtocol{updated.extractionProtocolFileNames.find("52")->value});
  ASSERT_TRUE(protocol) << protocol.error().message();
  const Items items = itemsOf(protocol->filePaths);
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& item) { return item.first.ends_with("edited.txt"); }));
  // Each task asked for the packages of the version it installs; the update also for those of
  // the installed version, whose protocols it checked.
  const std::vector<nlohmann::json> lists = m_api->requestsTo(apiPath("/packages"));
  ASSERT_EQ(lists.size(), 3U);
  EXPECT_NE(lists[0].at("query").get<std::string>().find("productvariantversionid=1"), std::string::npos);
  EXPECT_NE(lists[1].at("query").get<std::string>().find("productvariantversionid=2"), std::string::npos);
  EXPECT_NE(lists[2].at("query").get<std::string>().find("productvariantversionid=1"), std::string::npos);

  // Forgetting keeps the files and drops every protocol of the variant.
  ASSERT_TRUE(runner().run(fyrne::Any(actions::CancelProductTask{}), entity));
  host().tick();
  const fyrne::Result<fyrne::Any> forgotten = runner().run(fyrne::Any(actions::ForgetLocalProductVariant{}), entity);
  ASSERT_TRUE(forgotten) << outcome(forgotten);
  EXPECT_EQ(contentOf(treeOf(product)), expected);
  const std::string prefix = std::to_string(kVariantId) + "_";
  for (const auto& item : fs::directory_iterator(m_folder.native("settings/protocol"))) {
    EXPECT_FALSE(item.path().filename().string().starts_with(prefix)) << item.path();
  }
}

// What comes between the installation and the update's creation.
enum class BeforeUpdate {
  kCheck,             // the download dialog checks the update (without creating it) first
  kLoseProtocolNames  // the installed record no longer names its protocols: the update restores them
};

struct UpdateCase {
  const char* name;
  BeforeUpdate before;

  friend void PrintTo(const UpdateCase& item, std::ostream* out) { *out << item.name; }
};

class TaskControllerUpdateTest : public AppRoadTest, public ::testing::WithParamInterface<UpdateCase> {};

// An update that completes leaves the new version's files and the files the user added: the
// previous version's files and folders that the new version lacks are gone, and so is the
// previous version's protocol.
TEST_P(TaskControllerUpdateTest, TheUpdatedFolderHoldsTheNewVersionAndTheUsersFiles) {
  startSignedOut({{1, "1.0.0", 51, "v1",
                   {{"keep.txt", "same"}, {"changed.txt", "first"}, {"dropped.txt", "bye"}, {"sub/dropped.txt", "bye"}},
                   30},
                  {2, "2.0.0", 52, "v2",
                   {{"keep.txt", "same"}, {"changed.txt", "second"}, {"added.txt", "new"}, {"sub/added.txt", "new"}}}});
  signIn();
  const EntityId entity = offeredProduct()->first;
  const std::optional<fs::path> installed = download(entity);
  ASSERT_TRUE(installed);
  const fs::path product = *installed;
  ASSERT_TRUE(runner().run(fyrne::Any(actions::CancelProductTask{}), entity));
  host().tick();
  const fs::path oldProtocol = m_folder.native("settings/protocol") / (std::to_string(kVariantId) + "_51.protocol");
  ASSERT_TRUE(fs::is_regular_file(oldProtocol));
  std::ofstream(product / "mine.txt") << "the user's file";
  ASSERT_TRUE(runner().run(fyrne::Any(actions::SyncCatalog{}), m_root));
  waitForCatalog();
  ASSERT_EQ(offeredProduct()->second, "2.0.0");

  actions::CreateProductTask update;
  update.taskKind = ProductTaskKind::kUpdate;
  update.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
  update.ignoreDestinationNotEmpty = true;
  if (GetParam().before == BeforeUpdate::kCheck) {
    const fyrne::Result<fyrne::Any> checked = runner().run(fyrne::Any(update), entity);
    ASSERT_TRUE(checked) << outcome(checked);
  } else {
    model::LocalProductVariant local = *component<model::LocalProductVariant>(entity);
    local.extractionProtocolFileNames = {};
    ASSERT_TRUE(storage().assignOrUpdate(entity, local));
  }
  update.doCreateTask = true;
  const fyrne::Result<fyrne::Any> created = runner().run(fyrne::Any(update), entity);
  ASSERT_TRUE(created) << outcome(created);
  ASSERT_TRUE(host().tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); }));

  TreeContent expected = unzippedContent(m_nginx.servedFile("v2.zip"), m_folder.native("unzipped"));
  expected["mine.txt"] = {false, "the user's file"};
  EXPECT_EQ(contentOf(treeOf(product)), expected);
  EXPECT_FALSE(fs::exists(oldProtocol));
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskControllerUpdateTest,
                         ::testing::Values(UpdateCase{"CheckedFirst", BeforeUpdate::kCheck},
                                           UpdateCase{"ProtocolNamesLost", BeforeUpdate::kLoseProtocolNames}),
                         [](const ::testing::TestParamInfo<UpdateCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace qeth::app::testing
