#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/actions/tasks/PartialFilePath.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/model/ProductInstallData.h"
#include "support/ExtractStepFixture.h"
#include "support/KilledDriver.h"
#include "support/LogCapture.h"
#include "support/TaskStepChecks.h"
#include "support/ZippedFiles.h"

namespace qeth::app {
namespace {

using actions::PerformProductTaskCleanupStep;
using actions::ProductTaskCleanupProgress;
namespace fs = std::filesystem;

using CleanupReport = testing::StepReport<ProductTaskCleanupProgress>;

// The entries removed from the watched folders, in the order the file system removed them (one
// inotify queue holds the events of every watch in the order they happened).
class RemovalOrder {
public:
  explicit RemovalOrder(const std::vector<fs::path>& folders) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const fs::path& folder : folders) {
      const int watch = inotify_add_watch(m_fd, folder.c_str(), IN_DELETE);
      EXPECT_GE(watch, 0) << folder;
      m_folders[watch] = folder;
    }
  }
  RemovalOrder(const RemovalOrder&) = delete;
  RemovalOrder& operator=(const RemovalOrder&) = delete;
  ~RemovalOrder() { close(m_fd); }

  // The removed entries so far, in their order.
  std::vector<fs::path> removed() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = read(m_fd, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        EXPECT_EQ(event->mask & IN_Q_OVERFLOW, 0U) << "events were lost";
        if ((event->mask & IN_DELETE) != 0) {
          m_removed.push_back(m_folders[event->wd] / event->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return m_removed;
  }

private:
  int m_fd;
  std::map<int, fs::path> m_folders;
  std::vector<fs::path> m_removed;
};

// The flags the task controller starts the step with (with or without the previous version's
// removal).
PerformProductTaskCleanupStep controllerFlags(bool deletePrevious) {
  PerformProductTaskCleanupStep step;
  step.deletePreviousVersionData = deletePrevious;
  step.deleteIncompleteData = true;
  step.deleteTemporaryData = true;
  return step;
}

class CleanupStepTest : public testing::ExtractStepTest {
protected:
  static constexpr long long kPrevious = 8;

  fyrne::Path installPath() const { return m_folder.path("content/P"); }
  fs::path installed(std::string_view relative = {}) const { return content("P") / relative; }

  // Files below the install folder, each holding its own name.
  void place(const std::vector<std::string>& files) const {
    for (const std::string& file : files) {
      m_folder.write("content/P/" + file, file);
    }
  }

  void saveProtocol(long long packageId, bool temporary, const std::vector<std::string>& files,
                    const std::vector<std::string>& dirs, long long variantId = kVariant) {
    model::ExtractionProtocol protocol;
    protocol.variantId = variantId;
    protocol.packageId = packageId;
    protocol.destPath = installPath();
    for (const std::string& file : files) {
      protocol.filePaths.push_back({fyrne::Path(file), 1});
    }
    for (const std::string& dir : dirs) {
      protocol.dirPaths.push_back({fyrne::Path(dir), 0});
    }
    ASSERT_TRUE(host().runner().run(actions::SaveExtractionProtocol{std::move(protocol), temporary}));
  }

  static fyrne::Dictionary<std::string> protocolNames(const std::vector<long long>& packages) {
    fyrne::Dictionary<std::string> names;
    for (long long package : packages) {
      names[std::to_string(package)] = model::makeExtractionProtocolFileName(kVariant, package, false);
    }
    return names;
  }

  model::LocalProductVariant localRecord(long long versionId, bool complete, const std::vector<long long>& packages) {
    model::LocalProductVariant local;
    local.variantId = kVariant;
    local.partnerId = kPartner;
    local.versionId = versionId;
    local.installPath = installPath();
    local.isComplete = complete;
    local.extractionProtocolFileNames = protocolNames(packages);
    return local;
  }

  void setLocal(const model::LocalProductVariant& local) { ASSERT_TRUE(storage().assignOrUpdate(m_task, local)); }

  // The install plan of packages `packages` with their archives in "temp"; for an update the
  // previous record installed packages `previous`.
  void setInstallData(const std::vector<long long>& packages,
                      std::optional<model::LocalProductVariant> previous = std::nullopt) {
    model::ProductInstallData data;
    data.versionId = kVersion;
    data.tempPath = m_folder.path("temp");
    data.installPath = installPath();
    for (long long id : packages) {
      data.packages.push_back(package(id));
    }
    data.previousLocalProductVariant = std::move(previous);
    ASSERT_TRUE(storage().assignOrUpdate(m_task, std::move(data)));
  }

  static cloud::model::Package package(long long id) {
    cloud::model::Package record;
    record.id = id;
    record.size = 10;
    record.extractedSize = 20;
    return record;
  }

  fs::path archive(long long packageId) const {
    return m_folder.native("temp") / package(packageId).archiveFileName();
  }
  void placeArchives(const std::vector<long long>& packages) const {
    for (long long id : packages) {
      m_folder.write("temp/" + archive(id).filename().string(), "zip");
    }
  }

  fyrne::Result<bool> runCleanup(const PerformProductTaskCleanupStep& step, std::vector<CleanupReport>* reports = nullptr) {
    fyrne::detail::ActionState state;
    return runCleanupWith(state, step, reports);
  }

  // Runs the step in a context whose run flag `state` holds, collecting its reports.
  fyrne::Result<bool> runCleanupWith(fyrne::detail::ActionState& state, const PerformProductTaskCleanupStep& step,
                                     std::vector<CleanupReport>* reports = nullptr) {
    state.runner = &host().runner();
    const auto collect = [reports](float fraction, const fyrne::Any& payload) {
      if (const auto* progress = payload.tryGet<ProductTaskCleanupProgress>(); progress && reports) {
        reports->push_back({fraction, *progress, std::chrono::steady_clock::now()});
      }
    };
    fyrne::ActionContext context(&state, &storage(), nullptr, m_task, nullptr, collect);
    return step(context);
  }

  std::vector<std::string> protocolFiles() const { return m_folder.names("settings/protocol"); }

  std::optional<model::LocalProductVariant> local() {
    auto component = storage().get<model::LocalProductVariant>(m_task);
    return component && component->value() != nullptr ? std::optional(*component->value()) : std::nullopt;
  }

  // The files and folders below the install folder.
  std::vector<std::string> remaining() const {
    std::vector<std::string> names;
    for (const auto& [name, node] : testing::treeOf(installed())) {
      names.push_back(name);
    }
    return names;
  }
};

using Names = std::vector<std::string>;

// An unfinished first installation: the task's protocols list what it wrote, the user's own
// folder "P" existed before and is removed with it once empty.
TEST_F(CleanupStepTest, UnfinishedFirstInstallIsRolledBack) {
  place({"a.wav", "Sub/b.wav", "Sub/Deep/c.wav"});
  fs::create_directories(installed("Sub/Empty"));
  saveProtocol(1, true, {"a.wav", "Sub/b.wav", "Sub/Deep/c.wav"}, {"Sub", "Sub/Deep"});
  placeArchives({1, 2});
  setInstallData({1, 2});
  setLocal(localRecord(kVersion, false, {}));
  std::vector<CleanupReport> reports;
  const fyrne::Result<bool> result = runCleanup(controllerFlags(false), &reports);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_FALSE(fs::exists(installed()));
  EXPECT_FALSE(fs::exists(archive(1)));
  EXPECT_FALSE(fs::exists(archive(2)));
  EXPECT_EQ(protocolFiles(), Names{});
  EXPECT_FALSE(local().has_value());
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().fraction, 1.0f);
  EXPECT_EQ(reports.back().progress.totalItemCount, 6);  // three files, two folders, the install folder
  EXPECT_EQ(reports.back().progress.processedItemCount, 6);
}

// A file of the user in the install folder keeps it, and the folders that hold it, in place.
TEST_F(CleanupStepTest, FolderWithForeignFileStays) {
  place({"a.wav", "Sub/b.wav", "Sub/mine.txt", "Other/Empty/x.wav"});
  saveProtocol(1, true, {"a.wav", "Sub/b.wav", "Other/Empty/x.wav"}, {"Sub", "Other", "Other/Empty"});
  setLocal(localRecord(kVersion, false, {}));
  ASSERT_TRUE(runCleanup(controllerFlags(false)));
  EXPECT_EQ(remaining(), (Names{"Sub", "Sub/mine.txt"}));
}

// An update: the previous version's protocols and the new one's; shared files are listed by
// both.
class UpdateCleanupTest : public CleanupStepTest {
protected:
  void SetUp() override {
    CleanupStepTest::SetUp();
    place({"shared.wav", "old.wav", "Old/o.wav", "new.wav", "New/n.wav"});
    // The previous version's package 1 and the new version's package 2.
    saveProtocol(1, false, {"shared.wav", "old.wav", "Old/o.wav"}, {"Old"});
    saveProtocol(2, false, {"shared.wav", "new.wav", "New/n.wav"}, {"New"});
    m_previous = localRecord(kPrevious, true, {1});
    setInstallData({2}, m_previous);
  }

  model::LocalProductVariant m_previous;
};

TEST_F(UpdateCleanupTest, UnfinishedUpdateReturnsToThePreviousVersion) {
  // The extraction of package 2 stopped: its protocol is the temporary one.
  fs::rename(protocolFile(2, false), protocolFile(2, true));
  // It was writing the new content of the shared file, and of a file the previous version has and
  // the new one lists nowhere yet (it was in place): the partial files beside them go too.
  place({".shared.wav.part", ".old.wav.part"});
  setLocal(localRecord(kVersion, false, {}));
  const fyrne::Result<bool> result = runCleanup(controllerFlags(true));
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_EQ(remaining(), (Names{"Old", "Old/o.wav", "old.wav", "shared.wav"}));
  EXPECT_EQ(protocolFiles(), Names{"5_1.protocol"});
  const std::optional<model::LocalProductVariant> restored = local();
  ASSERT_TRUE(restored.has_value());
  EXPECT_EQ(restored->versionId, kPrevious);
  EXPECT_TRUE(restored->isComplete);
  EXPECT_EQ(restored->extractionProtocolFileNames, m_previous.extractionProtocolFileNames);
}

// The extraction kept aside what it replaced: the previous version's shared file and a file of
// the user that the new version also has. The rollback gives both back, also when it runs again
// after an interruption that came once they were back (their markers tell it to leave them).
TEST_F(UpdateCleanupTest, AnUnfinishedUpdateGivesBackWhatItReplaced) {
  struct Case {
    const char* trace;
    bool restoredBefore;
  };
  const Case cases[] = {{"the first run", false}, {"run again after an interruption", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    place({"shared.wav", "old.wav", "Old/o.wav", "new.wav", "New/n.wav"});
    saveProtocol(1, false, {"shared.wav", "old.wav", "Old/o.wav"}, {"Old"});
    saveProtocol(2, true, {"shared.wav", "new.wav", "New/n.wav", "mine.txt"}, {"New"});
    if (c.restoredBefore) {
      m_folder.write("content/P/shared.wav", "the previous shared.wav");
      m_folder.write("content/P/mine.txt", "the user's notes");
      m_folder.write("content/P/.replaced-files/stays/shared.wav", "");
      m_folder.write("content/P/.replaced-files/stays/mine.txt", "");
    } else {
      m_folder.write("content/P/mine.txt", "the new version's mine.txt");
      m_folder.write("content/P/.replaced-files/kept/shared.wav", "the previous shared.wav");
      m_folder.write("content/P/.replaced-files/kept/mine.txt", "the user's notes");
    }
    setLocal(localRecord(kVersion, false, {}));
    ASSERT_TRUE(runCleanup(controllerFlags(true)));
    EXPECT_EQ(remaining(), (Names{"Old", "Old/o.wav", "mine.txt", "old.wav", "shared.wav"}));
    EXPECT_EQ(m_folder.read("content/P/shared.wav"), "the previous shared.wav");
    EXPECT_EQ(m_folder.read("content/P/mine.txt"), "the user's notes");
    EXPECT_EQ(m_folder.read("content/P/old.wav"), "old.wav");
    EXPECT_EQ(local()->versionId, kPrevious);
  }
}

// The rollback removes its records in an order that a kill cannot turn against the user: every
// protocol of the task, which lists the files it put in place, goes before anything of
// ".replaced-files", whose markers tell which of those files were in place before it. A run after
// a kill between the two would otherwise take the files given back for the task's own.
TEST_F(UpdateCleanupTest, ItsProtocolsGoBeforeTheReplacedFiles) {
  // As far as an interrupted rollback came: the shared file back and marked, the user's file
  // still kept.
  place({"new.wav", "New/n.wav"});
  saveProtocol(2, true, {"shared.wav", "new.wav", "New/n.wav", "mine.txt"}, {"New"});
  saveProtocol(2, false, {"shared.wav", "new.wav", "New/n.wav", "mine.txt"}, {"New"});
  m_folder.write("content/P/shared.wav", "the previous shared.wav");
  m_folder.write("content/P/.replaced-files/stays/shared.wav", "");
  m_folder.write("content/P/mine.txt", "the new version's mine.txt");
  m_folder.write("content/P/.replaced-files/kept/mine.txt", "the user's notes");
  setLocal(localRecord(kVersion, false, {}));
  const fs::path replaced = installed(".replaced-files");
  RemovalOrder order({m_folder.native("settings/protocol"), installed(), replaced, replaced / "stays", replaced / "kept"});

  ASSERT_TRUE(runCleanup(controllerFlags(true)));
  EXPECT_EQ(m_folder.read("content/P/shared.wav"), "the previous shared.wav");
  EXPECT_EQ(m_folder.read("content/P/mine.txt"), "the user's notes");
  EXPECT_EQ(protocolFiles(), Names{"5_1.protocol"});
  EXPECT_FALSE(fs::exists(replaced));
  std::vector<std::string> records;
  for (const fs::path& path : order.removed()) {
    if (path.parent_path() == m_folder.native("settings/protocol")) {
      records.push_back("protocol " + path.filename().string());
    } else if (path == replaced || path.parent_path().string().starts_with(replaced.string())) {
      records.push_back("replaced " + path.lexically_relative(installed()).string());
    }
  }
  // The protocols, in either order, then ".replaced-files" from its markers up.
  const auto firstReplaced = std::find_if(records.begin(), records.end(),
                                          [](const std::string& record) { return record.starts_with("replaced "); });
  EXPECT_EQ(std::set<std::string>(records.begin(), firstReplaced),
            (std::set<std::string>{"protocol 5_2.protocol", "protocol 5_2.temp.protocol"}))
      << ::testing::PrintToString(records);
  EXPECT_TRUE(std::all_of(firstReplaced, records.end(), [](const std::string& record) {
    return record.starts_with("replaced ");
  })) << ::testing::PrintToString(records);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "replaced .replaced-files");
}

// A kept file that cannot go back (a file now stands where its folder was, a folder holding the
// user's files stands at its place) stays kept: the rollback says it is not done, leaves the
// record to its caller and keeps the place's content, and a later run gives the file back once
// the way is free.
TEST_F(UpdateCleanupTest, WhatCannotGoBackStaysKept) {
  struct Case {
    const char* trace;
    std::string kept;     // relative to the install folder
    std::string blocker;  // what stands in the way: a file, or a folder with a file in it
    std::string blockerFile;
  };
  const Case cases[] = {
      {"its folder is a file now", "Sub/mine.txt", "Sub", "Sub"},
      {"a folder stands at its place", "shared.wav", "shared.wav", "shared.wav/theirs.txt"},
  };
  const std::string keptFolder = "content/P/.replaced-files/kept/";
  PerformProductTaskCleanupStep rollBack;
  rollBack.deleteIncompleteData = true;
  rollBack.rollBackOnly = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    fs::remove_all(installed());
    place({"old.wav", "Old/o.wav", "new.wav"});
    saveProtocol(1, false, {"shared.wav", "old.wav", "Old/o.wav"}, {"Old"});
    saveProtocol(2, true, {"shared.wav", "new.wav", c.kept}, {});
    m_folder.write(keptFolder + c.kept, "the content before the task");
    m_folder.write("content/P/" + c.blockerFile, "in the way");
    placeArchives({2});
    setLocal(localRecord(kVersion, false, {}));

    const fyrne::Result<bool> result = runCleanup(rollBack);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result) << "not everything is back";
    EXPECT_EQ(m_folder.read(keptFolder + c.kept), "the content before the task");
    EXPECT_EQ(m_folder.read("content/P/" + c.blockerFile), "in the way");
    EXPECT_FALSE(fs::exists(installed("new.wav")));
    EXPECT_FALSE(fs::exists(installed(".replaced-files/stays")));
    EXPECT_EQ(local()->versionId, kVersion) << "the record is left to the caller";
    EXPECT_TRUE(fs::exists(archive(2)));

    // The way is free again: a cancel's cleanup gives the file back.
    fs::remove_all(installed(c.blocker));
    ASSERT_TRUE(runCleanup(controllerFlags(true)));
    EXPECT_EQ(m_folder.read("content/P/" + c.kept), "the content before the task");
    EXPECT_FALSE(fs::exists(installed(".replaced-files")));
    EXPECT_EQ(local()->versionId, kPrevious);
  }
}

TEST_F(UpdateCleanupTest, FinishedUpdate) {
  struct Case {
    const char* trace;
    bool deletePrevious;
    Names files;
  };
  const Case cases[] = {
      {"previous version's files removed", true, {"New", "New/n.wav", "new.wav", "shared.wav"}},
      {"only incomplete data", false,
       {"New", "New/n.wav", "Old", "Old/o.wav", "new.wav", "old.wav", "shared.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    place({"shared.wav", "old.wav", "Old/o.wav"});
    // What the extraction replaced is superseded once the update completed.
    m_folder.write("content/P/.replaced-files/kept/shared.wav", "the previous shared.wav");
    saveProtocol(1, false, {"shared.wav", "old.wav", "Old/o.wav"}, {"Old"});
    saveProtocol(3, true, {"gone.wav"}, {});
    const model::LocalProductVariant current = localRecord(kVersion, true, {2});
    setLocal(current);
    const fyrne::Result<bool> result = runCleanup(controllerFlags(c.deletePrevious));
    ASSERT_TRUE(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(remaining(), c.files);
    EXPECT_EQ(protocolFiles(), Names{"5_2.protocol"});
    EXPECT_EQ(local()->versionId, kVersion);
  }
}

// Without either version flag the local product and every file stay, and nothing is reported.
TEST_F(UpdateCleanupTest, WithoutVersionFlagsOnlyArchivesGo) {
  setLocal(localRecord(kVersion, false, {}));
  placeArchives({2});
  std::vector<CleanupReport> reports;
  PerformProductTaskCleanupStep step;
  step.deleteTemporaryData = true;
  ASSERT_TRUE(runCleanup(step, &reports));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(local()->versionId, kVersion);
  EXPECT_EQ(remaining().size(), 7U);
  EXPECT_FALSE(fs::exists(archive(2)));
  EXPECT_EQ(protocolFiles(), (Names{"5_1.protocol", "5_2.protocol"}));
}

TEST_F(CleanupStepTest, NothingHappensWithoutWhatTheStepNeeds) {
  place({"a.wav"});
  saveProtocol(1, true, {"a.wav"}, {});
  placeArchives({1});
  PerformProductTaskCleanupStep all = controllerFlags(true);
  all.deleteProtocols = true;

  // No local product: false, whatever the flags.
  setInstallData({1});
  storage().remove(m_task, fyrne::typeInfo<model::LocalProductVariant>().id);
  fyrne::Result<bool> result = runCleanup(all);
  ASSERT_TRUE(result);
  EXPECT_FALSE(*result);
  EXPECT_TRUE(fs::exists(archive(1)));
  EXPECT_EQ(remaining(), Names{"a.wav"});
  EXPECT_EQ(protocolFiles(), Names{"5_1.temp.protocol"});

  // No install plan: the archives stay.
  storage().remove(m_task, fyrne::typeInfo<model::ProductInstallData>().id);
  setLocal(localRecord(kVersion, true, {}));
  PerformProductTaskCleanupStep temporary;
  temporary.deleteTemporaryData = true;
  ASSERT_TRUE(runCleanup(temporary));
  EXPECT_TRUE(fs::exists(archive(1)));

  // A run canceled before it starts removes no archive and still yields the completion state.
  setInstallData({1});
  fyrne::detail::ActionState canceled;
  canceled.running = 0;
  result = runCleanupWith(canceled, all);
  ASSERT_TRUE(result);
  EXPECT_TRUE(*result);
  EXPECT_TRUE(fs::exists(archive(1)));
  EXPECT_EQ(remaining(), Names{"a.wav"});
  EXPECT_EQ(protocolFiles(), Names{"5_1.temp.protocol"});
}

TEST_F(CleanupStepTest, ProtocolsOfOtherVariantsAreLeftAlone) {
  place({"a.wav", "b.wav"});
  saveProtocol(1, true, {"a.wav"}, {});
  // A protocol under this variant's name that another variant wrote.
  saveProtocol(2, true, {"b.wav"}, {}, 77);
  fs::rename(m_folder.native("settings/protocol/77_2.temp.protocol"), protocolFile(2, true));
  saveProtocol(100, false, {}, {}, 52);
  saveProtocol(100, true, {}, {}, 52);
  setLocal(localRecord(kVersion, false, {}));
  ASSERT_TRUE(runCleanup(controllerFlags(false)));
  EXPECT_EQ(remaining(), Names{"b.wav"});

  // Every protocol of variant 5 goes; the underscore keeps those of variant 52 out.
  saveProtocol(100, false, {}, {});
  saveProtocol(100, true, {}, {});
  PerformProductTaskCleanupStep forget;
  forget.deleteProtocols = true;
  setLocal(localRecord(kVersion, true, {}));
  ASSERT_TRUE(runCleanup(forget));
  EXPECT_EQ(protocolFiles(), (Names{"52_100.protocol", "52_100.temp.protocol"}));
}

// A task of three packages canceled while the third was extracted: the first two have their
// final protocols, which the rollback covers as well.
TEST_F(CleanupStepTest, RollbackCoversCompletedPackages) {
  place({"A/1.wav", "A/2.wav", "B/1.wav", "C/1.wav", "C/.2.wav.part"});
  saveProtocol(1, false, {"A/1.wav", "A/2.wav"}, {"A"});
  saveProtocol(2, false, {"B/1.wav"}, {"B"});
  saveProtocol(3, true, {"C/1.wav", "C/2.wav", "C/3.wav"}, {"C"});
  setInstallData({1, 2, 3});
  setLocal(localRecord(kVersion, false, {}));
  ASSERT_TRUE(runCleanup(controllerFlags(false)));
  EXPECT_FALSE(fs::exists(installed()));
  EXPECT_EQ(protocolFiles(), Names{});
  EXPECT_FALSE(local().has_value());
}

// Protocol items and install paths come from files on disk: what leads elsewhere is passed over.
TEST_F(CleanupStepTest, NothingOutsideTheInstallFolderIsRemoved) {
  m_folder.write("content/outside/x", "x");
  fyrne::vfs::test::TempFolder other;
  other.write("outside.txt", "o");
  place({"a.wav"});
  saveProtocol(1, true, {std::string(other.path("outside.txt").text()), "../outside/x", "a.wav"}, {"..", "../outside"});
  setLocal(localRecord(kVersion, false, {}));
  ASSERT_TRUE(runCleanup(controllerFlags(false)));
  EXPECT_TRUE(fs::exists(other.native("outside.txt")));
  EXPECT_TRUE(fs::exists(m_folder.native("content/outside/x")));
  EXPECT_FALSE(fs::exists(installed()));

  struct Case {
    const char* trace;
    fyrne::Path localPath;
    fyrne::Path planPath;
    const char* logged;
  };
  const Case cases[] = {
      {"plan elsewhere", installPath(), m_folder.path("content"), "differs from"},
      {"relative install path", fyrne::Path("content/P"), fyrne::Path("content/P"), "is not absolute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    place({"a.wav"});
    saveProtocol(1, true, {"a.wav"}, {});
    model::LocalProductVariant record = localRecord(kVersion, false, {});
    record.installPath = c.localPath;
    setLocal(record);
    model::ProductInstallData data;
    data.installPath = c.planPath;
    ASSERT_TRUE(storage().assignOrUpdate(m_task, data));
    testing::LogCapture log;
    const fyrne::Result<bool> result = runCleanup(controllerFlags(true));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(remaining(), Names{"a.wav"});
    EXPECT_EQ(protocolFiles(), Names{"5_1.temp.protocol"});
    EXPECT_TRUE(local().has_value());
    EXPECT_TRUE(log.mentions("app", c.logged));
  }
}

// A folder of the product, the install folder itself, or the folder of the replaced files that
// became a symbolic link since the task wrote leads elsewhere: nothing is removed, or taken
// back, through it.
TEST_F(CleanupStepTest, NothingIsRemovedOrMovedThroughALink) {
  struct Case {
    const char* trace;
    std::string link;  // made a link to "elsewhere/<n>", relative to the install folder ("": itself)
    std::vector<std::string> elsewhere;  // files there, each holding its own name
    std::vector<std::string> listed;     // what the task's protocol lists
  };
  const Case cases[] = {
      {"a folder of the product", "New", {"n.wav"}, {"a.wav", "New/n.wav"}},
      {"the install folder", "", {"a.wav"}, {"a.wav"}},
      {"the replaced files' folder", ".replaced-files", {"kept/a.wav"}, {"a.wav"}},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    fs::remove_all(m_folder.native("content/P"));
    const std::string target = "elsewhere/" + std::to_string(index++);
    for (const std::string& file : c.elsewhere) {
      m_folder.write(target + "/" + file, file);
    }
    const fs::path link = c.link.empty() ? m_folder.native("content/P") : installed(c.link);
    if (c.link.empty()) {
      fs::create_directories(link.parent_path());
      fs::create_directory_symlink(m_folder.native(target), link);
    } else {
      place({"a.wav"});
      fs::create_directory_symlink(m_folder.native(target), link);
    }
    saveProtocol(1, true, c.listed, {});
    setLocal(localRecord(kVersion, false, {}));
    ASSERT_TRUE(runCleanup(controllerFlags(false)));
    for (const std::string& file : c.elsewhere) {
      EXPECT_EQ(m_folder.read(target + "/" + file), file) << file;
    }
    fs::remove(link);
  }
}

// A large rollback: reports at least 0.25 s apart, the last one complete; a run canceled while
// it removes stops there, leaves the record and the protocols, and the next run finishes.
TEST_F(CleanupStepTest, LargeRollbackReportsAndResumesAfterCancellation) {
  std::vector<std::string> files;
  for (int i = 0; i < 20000; ++i) {
    files.push_back("D" + std::to_string(i % 50) + "/f" + std::to_string(i) + ".wav");
  }
  place(files);
  std::vector<std::string> dirs;
  for (int i = 0; i < 50; ++i) {
    dirs.push_back("D" + std::to_string(i));
  }
  saveProtocol(1, true, files, dirs);
  setLocal(localRecord(kVersion, false, {}));

  // The candidates are removed from the last item listed; the run is canceled once it is gone.
  fyrne::detail::ActionState state;
  std::atomic<bool> done{false};
  std::thread canceler([&] {
    while (!done && fs::exists(installed(files.back()))) {
    }
    state.running = 0;
  });
  const fyrne::Result<bool> canceled = runCleanupWith(state, controllerFlags(false));
  done = true;
  canceler.join();
  ASSERT_TRUE(canceled);
  EXPECT_FALSE(*canceled);
  EXPECT_TRUE(fs::exists(installed(files.front())));
  EXPECT_TRUE(local().has_value());
  EXPECT_EQ(protocolFiles(), Names{"5_1.temp.protocol"});

  std::vector<CleanupReport> reports;
  ASSERT_TRUE(runCleanup(controllerFlags(false), &reports));
  EXPECT_FALSE(fs::exists(installed()));
  EXPECT_FALSE(local().has_value());
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 1; i + 1 < reports.size(); ++i) {
    EXPECT_GE(reports[i].time - reports[i - 1].time, std::chrono::milliseconds(240)) << i;
  }
  EXPECT_EQ(reports.back().fraction, 1.0f);
  EXPECT_EQ(reports.back().progress.totalItemCount, 20051);
  EXPECT_EQ(reports.back().progress.processedItemCount, 20051);

  // Nothing to remove: only the final report, with both counts 0.
  reports.clear();
  setLocal(localRecord(kVersion, true, {}));
  ASSERT_TRUE(runCleanup(controllerFlags(true), &reports));
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_EQ(reports[0].fraction, 1.0f);
  EXPECT_EQ(reports[0].progress.totalItemCount, 0);
  EXPECT_EQ(reports[0].progress.processedItemCount, 0);
}

// The driver extracts a 2,000-file archive in a process of its own and is killed at a random
// point of the work (after a number of written files drawn for each run); the rollback that
// follows, in a new process, leaves nothing of the product behind.
TEST_F(CleanupStepTest, RollbackAfterKilledExtractionLeavesNothing) {
  const char* fixed = std::getenv("QETH_TEST_SEED");
  const unsigned seed = fixed != nullptr && *fixed != '\0' ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10))
                                                         : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  std::mt19937 random(seed);
  for (int i = 0; i < 2000; ++i) {
    const std::size_t size = i % 100 == 0 ? 256 * 1024 : 200 + static_cast<std::size_t>(i) * 7 % 4000;
    m_folder.write("src/killed/Top/d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".wav",
                   std::string(size, static_cast<char>('a' + i % 26)));
  }
  const fs::path archive = zipTree(29, "killed", "-r -0", "Top");
  const std::string settings = "settingsPath=" + m_folder.native("settings").string();
  const std::string variant = "variantId=" + std::to_string(kVariant);
  const std::vector<std::string> extract = {
      QETH_TASK_STEP_DRIVER, "PerformProductTaskExtractStep", "packageId=29", "archivePath=" + archive.string(),
      "archiveRootPath=/Top", "destinationPath=" + installed().string(),
      "expectedArchiveSize=" + std::to_string(fs::file_size(archive)), settings, "kind=1", variant, "versionId=9"};
  const std::vector<std::string> cleanup = {QETH_TASK_STEP_DRIVER,
                                            "PerformProductTaskCleanupStep",
                                            "deleteIncompleteData=1",
                                            "deleteTemporaryData=1",
                                            settings,
                                            variant,
                                            "installPath=" + installed().string(),
                                            "isComplete=0",
                                            "packageIds=29"};
  std::uniform_int_distribution<int> killAfter(1, 300);
  std::uniform_int_distribution<int> leeway(0, 8);
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const int after = killAfter(random);
    ASSERT_GE(testing::killExtractionAfterFiles(extract, after, after + leeway(random)), after);
    // Killed during the extraction: files stand, and only the temporary protocol covers them.
    ASSERT_TRUE(fs::exists(installed()) && !fs::is_empty(installed()));
    EXPECT_EQ(protocolFiles(), Names{"5_29.temp.protocol"});
    ASSERT_EQ(testing::runDriverUntilDone(cleanup, 1, std::chrono::seconds(60)), "OK");
    ASSERT_FALSE(fs::exists(installed())) << testing::treeOf(installed()).size() << " entries remain";
    ASSERT_EQ(protocolFiles(), Names{});
  }
}

// A download with "Overwrite existing files" into a folder of 2,000 files of the user replaced
// them all, keeping each aside. Its rollback runs in the driver, killed at random moments, and
// once more to its end: the folder holds the user's files again, byte for byte, and nothing else.
TEST_F(CleanupStepTest, ARollbackKilledAnywhereLosesNoByte) {
  const unsigned seed = testing::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  std::mt19937 random(seed);
  std::vector<std::string> names;
  for (int i = 0; i < 2000; ++i) {
    names.push_back("d" + std::to_string(i % 40) + "/f" + std::to_string(i) + ".wav");
    m_folder.write("src/over/" + names.back(), "the package's take " + std::to_string(i));
    m_folder.write("content/P/" + names.back(), "the user's take " + std::to_string(i) + std::string(i % 7, '!'));
  }
  const testing::Tree before = testing::treeOf(installed());
  const fs::path archive = zipTree(31, "over", "-r -0");
  actions::PerformProductTaskExtractStep extract = makeStep(31, archive, "P");
  extract.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
  ASSERT_TRUE(runStep(extract));
  ASSERT_EQ(m_folder.read("content/P/" + names.front()), "the package's take 0");

  const std::vector<std::string> rollBack = {QETH_TASK_STEP_DRIVER,
                                             "PerformProductTaskCleanupStep",
                                             "deleteIncompleteData=1",
                                             "rollBackOnly=1",
                                             "settingsPath=" + m_folder.native("settings").string(),
                                             "variantId=" + std::to_string(kVariant),
                                             "installPath=" + installed().string(),
                                             "isComplete=0",
                                             "packageIds=31"};
  const fs::path kept = installed(".replaced-files/kept");
  for (int kill = 0; kill < 8; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Killed a moment after this run has given a first file back (most kills land among the
    // renames), or, once all are back, while it removes what it no longer needs.
    std::vector<fs::path> stillKept;
    for (const std::string& name : names) {
      if (fs::exists(kept / name)) {
        stillKept.push_back(kept / name);
      }
    }
    const auto givenBack = [&] {
      return stillKept.empty() || std::any_of(stillKept.begin(), stillKept.end(), [](const fs::path& path) {
               return !fs::exists(path);
             });
    };
    std::uniform_int_distribution<int> delay(0, kill < 6 ? 20'000 : 300'000);
    testing::killDriverWhileItWorks(rollBack, givenBack, std::chrono::microseconds(delay(random)),
                                    std::chrono::microseconds(100));
  }
  ASSERT_EQ(testing::runDriverUntilDone(rollBack, 1, std::chrono::seconds(60)), "OK");
  const testing::Tree after = testing::treeOf(installed());
  EXPECT_EQ(testing::contentOf(after), testing::contentOf(before));
  EXPECT_EQ(protocolFiles(), Names{});
}

}  // namespace
}  // namespace qeth::app
