// The application module on the headless host: binding, loading, the start steps, the ordered
// shutdown and the JSON-lines log with its telemetry sink.
#include "app/AppModule.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LogSetup.h"
#include "app/actions/Startup.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/data/LoadAppData.h"
#include "app/model/AppState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/CloudModule.h"
#include "common/CommonModule.h"
#include "db/DbModule.h"
#include "fyrne/ActionContext.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/Attributes.h"
#include "fyrne/Logger.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Signal.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/HttpCachedFileAdapter.h"
#include "fyrne/net/NetModule.h"
#include <algorithm>
#include <optional>
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/AppTestHost.h"
#include "support/AudioTypesFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/GuiTestHooks.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace qeth::app {
namespace {

using namespace std::chrono_literals;
using testing::LogLine;

// Runs on a worker until it is cancelled, then takes a while to end.
struct SlowStep {
  // Shared rather than plain, because queuing the step copies it into a fyrne::Any: the test's
  // object and the one the worker runs then see the same flag.
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  void operator()(fyrne::ActionContext& context) const {
    // Set before the loop, so a test that waits for the flag knows the step is on a worker and no
    // longer queued.
    running->store(true);
    while (context.shouldRun()) {
      std::this_thread::sleep_for(1ms);
    }
    // The end lags the cancellation by 150 ms. A shutdown that did not wait for the running step
    // would save its data well before the step's finalizer could log.
    std::this_thread::sleep_for(150ms);
  }
};
// An empty type that only gives SlowStep a module to be registered under; startApp binds it as
// "appProbe".
struct StartProbeModule {};

// Calls `onStart` each time an action of the type it is connected to starts.
struct StartProbe {
  std::function<void()> onStart;
  void started(const fyrne::Any&, const fyrne::ActionContext&) { onStart(); }
};

// Follows links, so for a link it reports the target's mode. A failed stat gives 0, which no test
// here expects, so a missing path fails the comparison. A regular file of st_mode 0100644 gives
// 0644.
unsigned permissionBitsOf(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// Binary mode keeps a '\r' in the line; getline drops only the '\n'. A final line end adds no
// empty entry, and a file that cannot be opened gives an empty list.
std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// A missing file and an empty one both give an empty string, so callers that need the file check
// for emptiness or for expected text.
std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class AppModuleTest : public fyrne::testing::RuntimeTest {
protected:
  // The variable is set before the base creates the host, so that whatever looks up the local
  // application data folder lands in the temporary folder. The telemetry backup tests read their
  // file from there.
  void SetUp() override {
    m_environment.set("LOCALAPPDATA", m_folder.native("local").string());
    RuntimeTest::SetUp();
    m_settingsPath = m_folder.path("settings");
  }
  // The distributing sink is reached through a free function, not through the host, so the sinks
  // this test's app added are taken out by hand; records of a later test would otherwise still go
  // to them. The pointers kept since startApp make this possible even when a test has already
  // reset the host.
  void TearDown() override {
    if (m_fileSink) {
      fyrne::detail::distributingSink()->remove_sink(m_fileSink);
    }
    if (m_telemetrySink) {
      fyrne::detail::distributingSink()->remove_sink(m_telemetrySink);
    }
    m_log.reset();
    RuntimeTest::TearDown();
    testing::GuiTestHooks::resetHooks();
  }

  fyrne::System& system() { return host().system(); }

  // Loads the GUI module (headless) and "app", calls `beforeStart` and starts the System.
  AppModule& startApp(const std::function<void()>& beforeStart = {}) {
    // The capture is made before the modules load, so that what they log while loading and
    // starting is recorded too. It listens to these two loggers, and a line from another one would
    // not show up in it.
    m_log = std::make_unique<testing::LogCapture>(std::vector<std::string>{"app", "app.tasks"});
    EXPECT_TRUE(testing::GuiTestHooks::load(system()).hasValue());
    // A test that wants another settings folder, or none, must change m_settingsPath before it
    // calls startApp; the value is handed over here, ahead of loading the app.
    testing::GuiTestHooks::setAppSettingsPath(m_settingsPath);
    fyrne::audio::testing::bindAudioTypes(db());
    // The step is registered as worker-safe because the shutdown test runs it asynchronously on
    // the "download" queue.
    db().bindModule<StartProbeModule>("appProbe", [](fyrne::TypeDb& typeDb) {
      typeDb.registerAction<SlowStep>("SlowStep", fyrne::TypeOptions::kWorkerSafe);
    });
    auto app = system().loadModule<AppModule>();
    // EXPECT and not ASSERT, here and below: a failing ASSERT returns without a value, which a
    // function that returns a reference cannot do.
    EXPECT_TRUE(app.hasValue()) << app.error().message();
    // Registered after the load and before start(), since Startup runs during the start and a
    // later hook would miss it. The entity it ran on is kept for a test to compare with the data
    // root.
    EXPECT_TRUE(host().runner().registerActionHook<actions::Startup>(
        [this](fyrne::ActionContext* context, const actions::Startup&) {
          m_startupEntity = context->entity().entity();
        }));
    // Kept for TearDown, which needs the very same sink objects to remove them. Both stay empty
    // when the module has no log setup.
    if (LogSetup* logs = (*app)->logSetup()) {
      m_fileSink = logs->fileSink();
      m_telemetrySink = logs->telemetrySink();
    }
    // At this point the modules are loaded but not started, the moment to connect probes to
    // actions that run within start().
    if (beforeStart) {
      beforeStart();
    }
    auto started = system().start();
    EXPECT_TRUE(started.hasValue()) << started.error().message();
    return **app;
  }

  // Ticks until the start's sign-in attempt (no cloud here) has settled the status.
  void waitUntilTheStartSettled() {
    // A failing ASSERT leaves only this helper; the calling test goes on after it.
    ASSERT_TRUE(host().tickUntil([&] { return testing::startSettled(system()); }));
  }

  // The empty name is handled apart because appending an empty path would add a trailing
  // separator: settings() is ".../settings" and not ".../settings/".
  std::filesystem::path settings(std::string_view relative = {}) const {
    return relative.empty() ? m_folder.native("settings") : m_folder.native("settings") / relative;
  }
  // Built from the temporary folder and not from m_settingsPath, so it still names the place where
  // no file may appear when a test runs without a settings folder.
  std::filesystem::path errorLog() const { return settings("logs/error.jsonl"); }
  std::shared_ptr<fyrne::vfs::VirtualFileSystem> vfs() {
    return (*system().getModule<fyrne::vfs::VfsModule>())->getVirtualFileSystem();
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
  fyrne::vfs::test::TempFolder m_folder;
  std::unique_ptr<testing::LogCapture> m_log;
  std::shared_ptr<spdlog::sinks::sink> m_fileSink;
  std::shared_ptr<spdlog::sinks::sink> m_telemetrySink;
  // Stays empty until Startup has run, so comparing it with an entity also fails when the action
  // never started.
  std::optional<fyrne::EntityId> m_startupEntity;
  // What the GUI module (headless) answers for the settings folder; invalid for none.
  fyrne::Path m_settingsPath;
};

// A missing key and a value that is not a string both give the empty string, so one comparison
// covers both. The text is copied out because the pointer leads into the local value.
std::string metadataText(const fyrne::Attributes& group, std::uint32_t key) {
  const std::optional<fyrne::Any> value = group.get(key);
  const auto* text = value ? value->tryGet<std::string>() : nullptr;
  return text != nullptr ? *text : std::string();
}

TEST_F(AppModuleTest, BindingSetsTheMetadataAndRegistersTheTypesOnce) {
  // Only the type descriptions are bound here; no module is loaded or started, and the test reads
  // what the type database recorded.
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
  fyrne::detail::bindModuleTypes<AppModule>();
  const fyrne::ModuleInfo* module = db().getModule(AppModule::kId);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->meta, nullptr);
  EXPECT_EQ(metadataText(*module->meta, fyrne::kAppCreatorString), "Brenthaval");
  EXPECT_EQ(metadataText(*module->meta, fyrne::kAppNameString), "Doravin");
  EXPECT_EQ(metadataText(*module->meta, fyrne::kAppVersionString), "2.0.2");
  for (std::uint32_t key : {fyrne::kAppBundleString, fyrne::kAppCopyrightString, fyrne::kAppUrlString}) {
    EXPECT_FALSE(metadataText(*module->meta, key).empty()) << key;
  }
  // Remembered before the module is bound a second time below. A binding that registered its types
  // again would make these lists longer.
  const std::size_t models = module->models.size();
  const std::size_t actions = module->actions.size();
  std::size_t workerActions = 0;
  for (const fyrne::TypeInfo* action : module->actions) {
    workerActions += action->hasFlag(fyrne::TypeFlags::kWorkerSafe) ? 1 : 0;
  }
  // These totals change with the module's registrations: adding an action, or changing whether one
  // is worker-safe, means changing them here. As they stand, 67 - 43 = 24 actions lack the
  // worker-safe flag.
  EXPECT_EQ(actions, 67u);
  EXPECT_EQ(workerActions, 43u);

  fyrne::detail::bindModuleTypes<AppModule>();
  EXPECT_EQ(module->models.size(), models);
  EXPECT_EQ(module->actions.size(), actions);
}

TEST_F(AppModuleTest, DbLoadsVfsAndCommonStaysOneModule) {
  ASSERT_TRUE(system().loadModule<qeth::db::DbModule>().hasValue());
  // Nothing in this test has loaded the file system module by itself; loading the database module
  // must have brought it in.
  EXPECT_TRUE(system().getModule<fyrne::vfs::VfsModule>().hasValue());

  ASSERT_TRUE(testing::GuiTestHooks::load(system()).hasValue());
  ASSERT_TRUE(system().loadModule<cloud::CloudModule>().hasValue());
  auto common = system().getModule<common::CommonModule>();
  ASSERT_TRUE(common.hasValue());
  startApp();
  // Both sides are module pointers, so this compares identity: startApp loads the app on top of
  // the modules already there and must not end up with a second common module.
  EXPECT_EQ(*system().getModule<common::CommonModule>(), *common);
}

// A module whose load step fails, counting its attempts; and one that loads it.
template <fyrne::StringId Name>
struct FailingModule : fyrne::Module<Name> {
  // A static member exists once for each instantiation, so the modules named "broken" and "db"
  // count apart. It outlives a test, which is why the test that reads it sets it to 0 first.
  static inline int attempts = 0;
  // Counts before it fails, so the number tells how often the load step was entered, not how often
  // it succeeded.
  fyrne::Result<fyrne::Nothing> prepare() override {
    ++attempts;
    return fyrne::Error("broken");
  }
};
// The name is a parameter so that a test can have two distinct modules with the same dependency.
// The dependency's error is passed on unchanged, which lets the test see the text "broken" at the
// outer load.
template <fyrne::StringId Name, typename Dependency>
struct LoadsModule : fyrne::Module<Name> {
  fyrne::Result<fyrne::Nothing> prepare() override {
    // The base class depends on a template parameter, so "this->template" is needed; without it
    // the '<' would be read as a comparison.
    if (auto loaded = this->template loadModule<Dependency>(); !loaded) {
      return loaded.error();
    }
    return fyrne::Nothing{};
  }
};

TEST_F(AppModuleTest, AModuleWhoseLoadFailedIsNotTriedAgain) {
  using Broken = FailingModule<fyrne::StringId{"broken"}>;
  Broken::attempts = 0;
  struct Case {
    const char* step;
    fyrne::Result<fyrne::Nothing> outcome;
    const char* expected;
  };
  // The three calls return results of different value types. This reduces each to success or its
  // error, so that they fit in one table.
  const auto outcome = [](auto loaded) -> fyrne::Result<fyrne::Nothing> {
    if (!loaded) {
      return loaded.error();
    }
    return fyrne::Nothing{};
  };
  // Elements of a braced list are evaluated from left to right, so the first load has failed
  // before the second load and the look-up are tried. Reordering the rows changes what they test.
  const Case cases[] = {
      {"first load", outcome(system().loadModule<LoadsModule<fyrne::StringId{"first"}, Broken>>()), "broken"},
      {"second load", outcome(system().loadModule<LoadsModule<fyrne::StringId{"second"}, Broken>>()),
       "Module not available"},
      {"look-up", outcome(system().getModule<Broken>()), "Module not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_FALSE(c.outcome.hasValue());
    EXPECT_EQ(c.outcome.error().message(), c.expected);
  }
  // Three requests reached for the module, but its load step ran only for the first; the other two
  // were answered without calling it.
  EXPECT_EQ(Broken::attempts, 1);
}

TEST_F(AppModuleTest, LoadingTheAppAfterItsLoadFailedIsRefused) {
  // A module named "db" that fails takes the place of the real one.
  ASSERT_FALSE(system().loadModule<FailingModule<fyrne::StringId{"db"}>>().hasValue());
  ASSERT_TRUE(testing::GuiTestHooks::load(system()).hasValue());
  auto first = system().loadModule<AppModule>();
  ASSERT_FALSE(first.hasValue());
  // The text after the colon is the refusal for a module that failed before, not "broken": the
  // app's load asked for "db" but did not run its load step again.
  EXPECT_EQ(first.error().message(), "Failed to load Db module: Module not available");
  auto second = system().loadModule<AppModule>();
  ASSERT_FALSE(second.hasValue());
  // Without the prefix about the Db module, because this time the app itself is refused and its
  // load does not get as far as asking for "db".
  EXPECT_EQ(second.error().message(), "Module not available");
}

TEST_F(AppModuleTest, AfterTheSystemStopsANewModuleCanBeBound) {
  startApp();
  system().stop();
  struct LaterModule {};
  EXPECT_TRUE(db().bindModule<LaterModule>("later", [](fyrne::TypeDb&) {}));
}

TEST_F(AppModuleTest, StartMountsTheFileSystemsAndCreatesTheFoldersOwnerOnly) {
  AppModule& app = startApp();
  EXPECT_TRUE(vfs()->getFile(fyrne::Path("res:/README.md")).isFile());
  // Resolving sends no request: no server needs to answer.
  const fyrne::vfs::File remote = vfs()->getFile(fyrne::Path("https://127.0.0.1:9/archive.zip"));
  // The type of the adapter shows which mount took the path: an https address has to end at the
  // cached HTTP adapter.
  EXPECT_NE(dynamic_cast<fyrne::net::HttpCachedFileAdapter*>(&remote.adapter()), nullptr);
  EXPECT_TRUE(vfs()->getFile(m_folder.path("settings")).isDirectory());
  // The empty name stands for the settings folder itself, see settings().
  for (const char* folder : {"", "logs", "cache"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(permissionBitsOf(settings(folder)), 0700u);
  }
  // A queue whose limit is changed in the module has to be changed here as well.
  const std::vector<std::pair<std::string, int>> limits = {
      {"resource.https", 2}, {"app", 1}, {"asset", 1}, {"download", 2}, {"extract", 1}};
  for (const auto& [queue, limit] : limits) {
    EXPECT_EQ(host().runner().getQueue(queue).limit(), limit) << queue;
  }
  EXPECT_NE(app.appController(), nullptr);
  EXPECT_NE(app.taskController(), nullptr);
  EXPECT_FALSE(m_log->mentions("app", "download cache"));
  EXPECT_EQ(m_startupEntity, system().storage().assure<fyrne::core::SingletonTag>().first);
}

// What an earlier version left open in the settings folder is narrowed at start, at every depth:
// folders to 0700, regular files to 0600. A link is neither followed nor changed (what it leads
// to outside keeps its mode), and what another user owns (only the root user can plant that) is
// left as it is.
TEST_F(AppModuleTest, WhatAnEarlierVersionLeftOpenInTheSettingsFolderIsNarrowedAtStart) {
  namespace fs = std::filesystem;
  struct Entry {
    const char* path;  // in the settings folder; "" is the folder itself
    bool folder;
    unsigned mode;
    unsigned narrowed;
    // The last kind is a file that still belongs to the user running the test but lies in a
    // foreign folder. It is expected to keep 0644, so the narrowing must not descend into folders
    // of other users.
    enum Owner { kMe, kAnotherUser, kMeInAnotherUsersFolder } owner;
  };
  // Folders come before what they contain, which the creation loop needs and the reversed mode
  // loop relies on. For the user's own entries the expected mode is the old one masked with 0700
  // or 0600: 0604 becomes 0600, while 0400 stays 0400 and gains no write bit.
  const Entry entries[] = {
      {"", true, 0777, 0700, Entry::kMe},
      {"notes.txt", false, 0644, 0600, Entry::kMe},
      {"kept.txt", false, 0400, 0400, Entry::kMe},
      {"logs", true, 0755, 0700, Entry::kMe},
      {"logs/tlm.bak", false, 0666, 0600, Entry::kMe},
      {"cache", true, 0775, 0700, Entry::kMe},
      {"cache/old", true, 0755, 0700, Entry::kMe},
      {"cache/old/entry.png", false, 0644, 0600, Entry::kMe},
      {"protocol", true, 0755, 0700, Entry::kMe},
      {"protocol/1_2.protocol", false, 0604, 0600, Entry::kMe},
      {"another user's.txt", false, 0644, 0644, Entry::kAnotherUser},
      {"another user's folder", true, 0755, 0755, Entry::kAnotherUser},
      {"another user's folder/mine.txt", false, 0644, 0644, Entry::kMeInAnotherUsersFolder},
  };
  const bool root = ::geteuid() == 0;
  for (const Entry& entry : entries) {
    const fs::path path = settings(entry.path);
    if (entry.folder) {
      fs::create_directories(path);
    } else {
      // The temporary stream closes at the end of the statement, so the file is complete before
      // its mode is changed.
      std::ofstream(path) << "earlier";
    }
  }
  // Modes are set deepest first, so that each entry can still be made.
  for (auto entry = std::rbegin(entries); entry != std::rend(entries); ++entry) {
    const fs::path path = settings(entry->path);
    // Set with chmod because the mode at creation is cut by the process's umask and would differ
    // between machines.
    ASSERT_EQ(::chmod(path.c_str(), entry->mode), 0) << path;
    if (entry->owner == Entry::kAnotherUser && root) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  // Links to a file and a folder outside, both open to others.
  const fs::path outsideFile = m_folder.native("outside.txt");
  const fs::path outsideFolder = m_folder.native("outside");
  std::ofstream(outsideFile) << "not the program's";
  fs::create_directories(outsideFolder);
  std::ofstream(outsideFolder / "inside.txt") << "not the program's";
  for (const fs::path& path : {outsideFile, outsideFolder, outsideFolder / "inside.txt"}) {
    // Both modes are open to others, so that a narrowing that went through a link would show up as
    // 0600 or 0700 in the checks at the end.
    ASSERT_EQ(::chmod(path.c_str(), fs::is_directory(path) ? 0755 : 0644), 0) << path;
  }
  // The links are kept out of the table because chmod and stat follow them: the loops would change
  // and check the targets instead.
  fs::create_symlink(outsideFile, settings("file link"));
  fs::create_directory_symlink(outsideFolder, settings("folder link"));

  startApp();
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.path);
    // Without root nothing was given away above, so these entries are the user's own and get
    // narrowed like the rest; their expected values hold only for the root user.
    if (entry.owner != Entry::kMe && !root) {
      continue;
    }
    EXPECT_EQ(permissionBitsOf(settings(entry.path)), entry.narrowed);
  }
  EXPECT_EQ(permissionBitsOf(outsideFile), 0644u);
  EXPECT_EQ(permissionBitsOf(outsideFolder), 0755u);
  EXPECT_EQ(permissionBitsOf(outsideFolder / "inside.txt"), 0644u);
  // is_symlink looks at the entry itself, unlike permissionBitsOf, so it would notice a link
  // replaced by a file or folder.
  EXPECT_TRUE(fs::is_symlink(settings("file link")));
  EXPECT_TRUE(fs::is_symlink(settings("folder link")));
}

// A missing settings folder, or a file where "cache" or "logs" belongs.
struct MissingFolderCase {
  // Becomes the last part of the test's name, so it may hold only letters and digits.
  const char* name;
  bool settingsFolder;
  // Name of a plain file created in the settings folder where the app wants a folder; null for
  // none.
  const char* fileInTheWay;
  bool cacheWarning;
  // Whether an error logged after the start ends up in error.jsonl. A blocked "cache" leaves the
  // log working; a blocked "logs" does not.
  bool logFile;
};

class AppModuleFolderTest : public AppModuleTest, public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(AppModuleFolderTest, StartGoesOnWithoutWhatIsMissing) {
  const MissingFolderCase& c = GetParam();
  if (!c.settingsFolder) {
    m_settingsPath = fyrne::Path();
  }
  if (c.fileInTheWay != nullptr) {
    m_folder.write(std::string("settings/") + c.fileInTheWay, "in the way");
  }
  AppModule& app = startApp();
  EXPECT_NE(app.taskController(), nullptr);
  // Compares two booleans, so the test fails both when the warning is missing and when it appears
  // in a case that should not have it.
  EXPECT_EQ(m_log->contains({"app", fyrne::LogLevel::kWarning, "Failed to enable download cache: Invalid cache directory"}),
            c.cacheWarning);
  // Stricter than the comparison above: in these cases no record about the download cache may
  // appear, whatever its wording or level.
  if (!c.cacheWarning) {
    EXPECT_FALSE(m_log->mentions("app", "download cache"));
  }
  fyrne::getLogger("app.tasks")->error("after start");
  // With a plain file named "logs" the path leads through something that is no folder. The
  // standard library reports that as not found, so the check gives false and does not throw.
  EXPECT_EQ(std::filesystem::is_regular_file(errorLog()), c.logFile);
  if (!c.settingsFolder) {
    // The buffer may be read only under its lock, since records can arrive from other threads. The
    // error logged just above must not have been collected.
    const std::scoped_lock lock(app.telemetry().lock());
    EXPECT_TRUE(app.telemetry().buffered().logs.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppModuleFolderTest,
                         ::testing::Values(MissingFolderCase{"NoSettingsFolder", false, nullptr, false, false},
                                           MissingFolderCase{"FileNamedCache", true, "cache", true, true},
                                           MissingFolderCase{"FileNamedLogs", true, "logs", false, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AppModuleTest, TheAppControllerComesFirstAtCreationAndInEachTick) {
  // What the module holds when the application controller's start loads the saved data.
  std::optional<std::pair<bool, bool>> controllersAtLoad;
  // Only the first LoadAppData counts, because later ones would find both controllers in place.
  // The module is fetched from the System since startApp has not yet returned its reference.
  StartProbe load{[&] {
    if (!controllersAtLoad) {
      AppModule* app = *system().getModule<AppModule>();
      controllersAtLoad = {app->appController() != nullptr, app->taskController() != nullptr};
    }
  }};
  // Declared outside the lambda, as a scoped connection ends with its scope: inside, it would be
  // gone before start() runs. Being declared after the probe, it is also destroyed before it.
  fyrne::ScopedConnection loadConnection;
  AppModule& app = startApp([&] {
    loadConnection =
        host().runner().onActionStarted(fyrne::typeInfo<actions::LoadAppData>().id).connect<&StartProbe::started>(load);
  });
  ASSERT_TRUE(controllersAtLoad.has_value());
  // The application controller existed when the saved data was loaded and the task controller did
  // not yet, which fixes the order of creation.
  EXPECT_EQ(*controllersAtLoad, std::make_pair(true, false));
  EXPECT_NE(app.taskController(), nullptr);
  waitUntilTheStartSettled();

  // In one tick each controller has work that shows: the application controller sorts the
  // product list whose order changed, the task controller writes the phase of a task it sees
  // for the first time. The sort looks at the task's phase when it starts.
  fyrne::Storage& storage = system().storage();
  const fyrne::EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  // The status is set, and the tick after it spent, before the task exists, so the tick under test
  // has only the new task and the changed sort order to deal with.
  ASSERT_TRUE(storage.assignOrUpdate(root, model::AppState{AppStatus::kOffline}));
  host().tick();
  const fyrne::EntityId task = storage.create();
  ASSERT_TRUE(storage.setParent(task, root));
  ASSERT_TRUE(storage.assignOrUpdate(task, model::ProductTask{}));
  ASSERT_TRUE(storage.assignOrUpdate(task, model::ProductTaskCleanupTag{}));
  const auto phase = [&] { return storage.get<model::ProductTask>(task)->value()->phase; };
  const auto shown = storage.get<model::ProductListViewState>(root);
  model::ProductListViewState list = shown ? *shown->value() : model::ProductListViewState{};
  // Flips whatever order is stored, so the assignment is a real change; writing a fixed value
  // could equal the stored one and start no sort.
  list.sortOrder = list.sortOrder == ListSortOrder::kAsc ? ListSortOrder::kDesc : ListSortOrder::kAsc;
  ASSERT_TRUE(storage.assignOrUpdate(root, list));
  // A list and not a single value, so that a second sort in the same tick would be noticed as
  // well.
  std::vector<ProductTaskPhase> phasesAtSort;
  StartProbe sort{[&] { phasesAtSort.push_back(phase()); }};
  const fyrne::ScopedConnection sortConnection =
      host().runner()
          .onActionStarted(fyrne::typeInfo<actions::SortProductVariants>().id)
          .connect<&StartProbe::started>(sort);
  ASSERT_EQ(phase(), ProductTaskPhase::kPending);

  host().tick();
  // One entry, still pending: the sort started once and before the task controller touched the
  // task. With the controllers the other way round the entry would be kActive.
  EXPECT_EQ(phasesAtSort, std::vector<ProductTaskPhase>{ProductTaskPhase::kPending});
  EXPECT_EQ(phase(), ProductTaskPhase::kActive);
}

TEST_F(AppModuleTest, ShutdownCollectsTheStepsBeforeSavingAndSavesInOrder) {
  startApp();
  // The start's sign-in attempt (no cloud here) ends first: a status change while the step runs
  // would make the task controller stop the transfer queues under the test.
  waitUntilTheStartSettled();
  // Logs through a captured logger, so that its place among the app's own shutdown records can be
  // compared.
  ASSERT_TRUE(host().runner().registerActionFinalizer<SlowStep>(
      [&](const fyrne::ActionContext*, const SlowStep&, const fyrne::Result<fyrne::Any>&) {
        fyrne::getLogger("app.tasks")->info("step finalized");
      }));
  SlowStep step;
  ASSERT_TRUE(host().runner().runAsync("download", fyrne::Any(step), fyrne::EntityId{0}).hasValue());
  // The step must really be running when the System stops; one that was still queued would not
  // show whether the shutdown waits.
  ASSERT_TRUE(host().tickUntil([&] { return step.running->load(); }));
  // Drops the records of the start, so the positions compared below belong to the shutdown alone.
  m_log->clear();

  system().stop();
  std::vector<std::string> texts;
  for (const LogLine& line : m_log->lines()) {
    texts.push_back(line.text);
  }
  // Gives the position of the first match, or the number of texts when there is none. With 5 texts
  // a missing one gives 5, which would still count as "after" the others, so both are first
  // asserted to be present.
  const auto at = [&](std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) - texts.begin();
  };
  ASSERT_LT(at("step finalized"), static_cast<long>(texts.size()));
  ASSERT_LT(at("Saved user data"), static_cast<long>(texts.size()));
  EXPECT_LT(at("step finalized"), at("Saved user data"));
  EXPECT_TRUE(m_log->contains({"app", fyrne::LogLevel::kTrace, "Saved fs cache"}));
  EXPECT_EQ(host().runner().queueSize("download"), 0u);
  EXPECT_TRUE(std::filesystem::is_regular_file(settings("doravin.conf")));
  EXPECT_TRUE(std::filesystem::is_regular_file(settings("cache/.httpcache")));
}

TEST_F(AppModuleTest, WarningsAndErrorsBecomeJsonLines) {
  AppModule& app = startApp();
  // Both switches are on before the first record, so that the buffer check at the end can tell an
  // error that was collected from lower levels that were left out.
  app.telemetry().configured().store(true);
  app.telemetry().includeLogs().store(true);
  fyrne::getLogger("app.tasks")->info("only on the console");
  fyrne::getLogger("app.tasks")->warn("a warning");
  fyrne::getLogger("app.tasks")->error("an error");
  app.logSetup()->flush();

  const std::string content = contentOf(errorLog());
  // Can find a '\r' only because the file is read in binary mode.
  EXPECT_EQ(content.find('\r'), std::string::npos);
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(content.back(), '\n');
  const std::vector<std::string> lines = linesOf(errorLog());
  ASSERT_EQ(lines.size(), 2u);

  // The filter turns each JSON object into one row of eight tab-separated fields. Values that vary
  // between runs and machines become a test result or a type: the time is matched by its shape,
  // with an offset such as +0200 or +02:00, and the platform text by its beginning. The output
  // goes to a file because std::system returns only a status.
  const std::string query = "jq -r '[(.tm|test(\"^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:?[0-9]{2}$\")),"
                            ".vs,.h,(.pl|startswith(\"kLinux \")),(.tr|type),.ch,.lv,.ms]|@tsv' " +
                            errorLog().string() + " > " + settings("jq.out").string();
  // Needs jq on the path. It also ends with an error when a line is not valid JSON, so this checks
  // the syntax of the whole log.
  ASSERT_EQ(std::system(query.c_str()), 0);
  EXPECT_EQ(linesOf(settings("jq.out")),
            (std::vector<std::string>{"true\t2.0.2\tPROD92W-2-2\ttrue\tnumber\tapp.tasks\twarning\ta warning",
                                      "true\t2.0.2\tPROD92W-2-2\ttrue\tnumber\tapp.tasks\terror\tan error"}));

  // Only the error reaches telemetry, its message without a line end.
  const std::scoped_lock lock(app.telemetry().lock());
  std::vector<std::pair<std::string, std::string>> events;
  for (const auto& item : app.telemetry().buffered().logs) {
    // Picks out the test's own three records, as the app may have logged others. The info and the
    // warning are matched on purpose: had they been collected, they would show in the comparison.
    if (item.message.find(" error") != std::string::npos || item.message.find(" warning") != std::string::npos ||
        item.message.find("console") != std::string::npos) {
      events.emplace_back(item.level, item.message);
    }
  }
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"Error", "an error"}}));
}

TEST_F(AppModuleTest, TheMessageIsEscapedAsAJsonString) {
  struct Case {
    std::string message;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"say \"hi\" \\ now\tand\nthen", R"(say \"hi\" \\ now\tand\nthen)"},
      {std::string("a\x01z"), R"(a\u0001z)"},
      {"gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f"},
      {"bad \xff\xfe end", "bad \xef\xbf\xbd\xef\xbf\xbd end"},
  };
  AppModule& app = startApp();
  for (const Case& c : cases) {
    fyrne::getLogger("app")->warn(c.message);
  }
  app.logSetup()->flush();
  const std::vector<std::string> lines = linesOf(errorLog());
  // One line for each message, although the first message contains a line break: an unescaped one
  // would give five lines.
  ASSERT_EQ(lines.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // The closing quote and brace belong to the search text, so the whole value is compared and
    // not just its beginning; they also fix the message as the last field.
    EXPECT_NE(lines[i].find("\"ms\":\"" + cases[i].written + "\"}"), std::string::npos) << lines[i];
  }
}

TEST_F(AppModuleTest, TheFileRotatesAndKeepsAtMostEightFiles) {
  AppModule& app = startApp();
  // 1500 messages of 1000 characters are at least 1.5 million bytes, which has to fill eight
  // files. A larger LogSetup::kMaxFileSize may need more records here.
  const std::string filler(1000, 'x');
  for (int i = 0; i < 1500; ++i) {
    fyrne::getLogger("app")->warn(filler);
  }
  app.logSetup()->flush();
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(settings("logs"))) {
    // Rotated files are recognized by keeping the .jsonl extension. The size limit below is
    // checked for every entry of the folder.
    files += entry.path().extension() == ".jsonl" ? 1 : 0;
    EXPECT_LE(entry.file_size(), LogSetup::kMaxFileSize);
  }
  EXPECT_EQ(files, 8u);
}

// What stands at the log file's name at start is never written through: a link (one that leads
// nowhere yet too), a second name of one of the user's files, a pipe and another user's file
// (only the root user can plant that) are removed and the log made anew as the program's own
// file, 0600; what they lead to keeps its content and mode (but for the second name, which the
// narrowing of the settings folder at start gives 0600 as every regular file there).
enum class Planted { kLink, kDanglingLink, kSecondName, kPipe, kAnotherUsersFile };

class AppModuleLogFileTest : public AppModuleTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(AppModuleLogFileTest, ThePlantedEntryIsReplacedByTheProgramsOwnFile) {
  namespace fs = std::filesystem;
  const Planted planted = GetParam();
  if (planted == Planted::kAnotherUsersFile && ::geteuid() != 0) {
    GTEST_SKIP() << "only the root user can give a file to another user";
  }
  fs::create_directories(settings("logs"));
  const fs::path elsewhere = m_folder.native("elsewhere.txt");
  std::ofstream(elsewhere) << "not the program's";
  // Open to others, so that a change of mode made through the planted link would be visible.
  ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
  const fs::path nowhere = m_folder.native("not yet there.txt");
  switch (planted) {
    case Planted::kLink: fs::create_symlink(elsewhere, errorLog()); break;
    case Planted::kDanglingLink: fs::create_symlink(nowhere, errorLog()); break;
    // A hard link is the same file under a second name, so narrowing the mode in the log folder
    // changes elsewhere.txt as well. That is why this case is exempt from the mode check at the
    // end.
    case Planted::kSecondName: fs::create_hard_link(elsewhere, errorLog()); break;
    // Opening a pipe for writing normally blocks until someone reads from it, so an app that
    // opened it as its log could hang here instead of failing a check.
    case Planted::kPipe: ASSERT_EQ(::mkfifo(errorLog().c_str(), 0600), 0); break;
    case Planted::kAnotherUsersFile:
      std::ofstream(errorLog()) << "theirs";
      ASSERT_EQ(::chown(errorLog().c_str(), 65534, 65534), 0);
      break;
  }

  AppModule& app = startApp();
  fyrne::getLogger("app")->warn("the program's own line");
  app.logSetup()->flush();
  struct stat info {};
  // lstat does not follow links: a link left in place is reported as a link and fails the next
  // check, even if it leads to a regular file.
  ASSERT_EQ(::lstat(errorLog().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The wider mask also covers the set-user, set-group and sticky bits, which permissionBitsOf
  // leaves out.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_nlink, 1u);
  const std::vector<std::string> lines = linesOf(errorLog());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("the program's own line"), std::string::npos) << lines.back();
  EXPECT_EQ(contentOf(elsewhere), "not the program's");
  if (planted != Planted::kSecondName) {
    EXPECT_EQ(permissionBitsOf(elsewhere), 0644u);
  }
  // Logging through the dangling link would have created its target.
  EXPECT_FALSE(fs::exists(nowhere));
}

// The names are picked by the enumerator's number, so they must stand in the order of Planted:
// kPipe is 3 and gives "Pipe". A new enumerator needs its name at the same position.
std::string plantedName(const ::testing::TestParamInfo<Planted>& info) {
  constexpr const char* kPlantedNames[] = {"Link", "DanglingLink", "SecondName", "Pipe", "AnotherUsersFile"};
  return kPlantedNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Cases, AppModuleLogFileTest,
                         ::testing::Values(Planted::kLink, Planted::kDanglingLink, Planted::kSecondName, Planted::kPipe,
                                           Planted::kAnotherUsersFile),
                         plantedName);

TEST_F(AppModuleTest, ACriticalRecordSavesTheBackupAndLateRecordsReachOnlyTheFile) {
  AppModule& app = startApp();
  app.telemetry().configured().store(true);
  app.telemetry().includeLogs().store(true);
  fyrne::getLogger("app")->critical("first");
  fyrne::detail::distributingSink()->flush();
  // The backup lies below the folder that SetUp put into LOCALAPPDATA, not in the settings folder
  // that holds error.jsonl.
  const std::filesystem::path backup = m_folder.native("local/Brenthaval/Doravin/logs/tlm.bak");
  ASSERT_TRUE(std::filesystem::is_regular_file(backup));
  // The next error is logged after this save, so the backup can grow only if it is written once
  // more while the host is taken down.
  const auto firstSize = std::filesystem::file_size(backup);
  fyrne::getLogger("app")->error("second");

  // From here on the reference to the app must not be used. The log file's sink is still held by
  // the fixture, so a record logged afterwards can reach the file.
  host().reset();
  ASSERT_TRUE(std::filesystem::is_regular_file(backup));
  EXPECT_GT(std::filesystem::file_size(backup), firstSize);
  fyrne::getLogger("app")->error("after the system");
  fyrne::detail::distributingSink()->flush();
  const std::string content = contentOf(errorLog());
  EXPECT_NE(content.find("after the system"), std::string::npos);
}

// The flush at shutdown (LogSetup::flush) calls the telemetry sink itself, not through the
// distributing sink that hands the records over one at a time: records logged meanwhile on
// another thread neither race with it (the thread sanitizer's builds see that) nor lose their
// save.
TEST_F(AppModuleTest, AFlushOfTheLogsWhileAnotherThreadLogsCriticalRecordsSavesThemAll) {
  AppModule& app = startApp();
  app.telemetry().configured().store(true);
  app.telemetry().includeLogs().store(true);
  constexpr int kRecords = 50;
  std::atomic<bool> logged{false};
  std::thread logging([&] {
    for (int i = 0; i < kRecords; ++i) {
      fyrne::getLogger("app")->critical("critical {}", i);
    }
    logged = true;
  });
  // Flushes without a pause for as long as the other thread logs, to make the two overlap as often
  // as possible.
  while (!logged.load()) {
    app.logSetup()->flush();
  }
  logging.join();
  // The last flush in the loop may have begun before the final record, so one more follows once
  // the thread has ended.
  app.logSetup()->flush();

  // A second service reads the backup from disk, so the count below covers what was saved and not
  // what the running app still holds in memory.
  TelemetryService next("tlm.bak");
  next.loadBackup();
  const std::scoped_lock lock(next.lock());
  int saved = 0;
  for (const auto& item : next.buffered().logs) {
    // The prefix leaves out other records the app may have saved; the thread's messages run from
    // "critical 0" to "critical 49".
    saved += item.message.starts_with("critical ") ? 1 : 0;
  }
  EXPECT_EQ(saved, kRecords);
}

}  // namespace
}  // namespace qeth::app
