// The application controller on a started System with the modules its actions need: loading the
// saved data at start, error classification, privacy switches, sign-in redirects, the per-tick
// work and shutdown. Do actions and facade actions are observed and steered through test hooks.
#include "app/AppController.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/actions/Startup.h"
#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/catalog/FilterProductAssets.h"
#include "app/actions/catalog/FilterProductVariants.h"
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/DoSaveUserTokens.h"
#include "app/actions/data/RestoreAppData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/actions/signin/DoLoginAndSync.h"
#include "app/actions/signin/DoLogout.h"
#include "app/actions/signin/DoSwitchToOfflineMode.h"
#include "app/actions/signin/LoginAndSync.h"
#include "app/actions/signin/Logout.h"
#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/actions/signin/SwitchToOnlineMode.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DataSchemas.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductFolderMissingTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/RestoreAppDataResult.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/CloudModule.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/EventListener.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/detail/AsyncActionQueue.h"
#include "fyrne/detail/AsyncActionThread.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/net/actions/HttpGet.h"
#include "support/AudioTypesFixture.h"
#include "support/BasicAppTestModule.h"
#include "support/EnvironmentGuard.h"
#include "support/GuiTestHooks.h"
#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace qeth::app {
namespace {

using common::model::BackendError;
using common::model::InternalError;
using fyrne::Any;
using fyrne::EntityId;
using fyrne::LogLevel;
using fyrne::typeInfo;
using testing::LogLine;
using namespace std::chrono_literals;

// A registered record that a failure may carry.
struct ProbeError {
  // Bound as a model field during set-up, so a failure that carries this record can be kept on the
  // data root and named in the log by its type.
  std::string reason;
};
// A payload whose type is never registered.
struct UnregisteredError {
  // Without a type registration the controller can neither name nor store this record; the log
  // then says "Unknown error" and the root keeps its set of types.
  int code = 0;
};

// Runs on a worker until it is cancelled, then takes a while to end, so that whoever waits for it
// can be told from whoever does not.
struct Blocker {
  // The flags sit behind shared pointers because the queue runs a copy of the action. The copy
  // that a test holds sees the worker's changes through the same two atomics.
  std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  // The loop ends when shouldRun() turns false, so a test that queues a blocker has to cancel it,
  // or let the code under test do so, or its queue stays busy.
  void operator()(fyrne::ActionContext& context) const {
    running->store(true);
    while (context.shouldRun()) {
      std::this_thread::sleep_for(1ms);
    }
    // This is the gap between the request to stop and the real end. Code that waits for the action
    // sees ended as true afterwards; code that merely asks it to stop still reads false, as the
    // sign-out test does.
    std::this_thread::sleep_for(200ms);
    ended->store(true);
  }
};

// Succeeds at once; a test hook decides its outcome.
struct Probe {
  // The empty body yields a plain success, which makes the action useful in two ways: as something
  // waiting in a queue that may be cancelled or overtaken, and as a carrier for the error that a
  // hook returns in its place.
  void operator()(fyrne::ActionContext&) const {}
};

// Serves as the module's identity for bindModule and carries no data.
struct ControllerProbeModule {};

// One action a test hook saw, with the entity it ran on.
struct HookCall {
  std::string action;
  // Zero stands for an action that was run without an entity, as the periodic save is; the
  // expected lists spell it out as EntityId{0}.
  EntityId entity{0};
  // Both members take part, so comparing two lists checks the order of the runs, their number and
  // the entity of each.
  friend bool operator==(const HookCall&, const HookCall&) = default;
  friend std::ostream& operator<<(std::ostream& out, const HookCall& call) {
    return out << call.action << " on " << static_cast<std::uint32_t>(call.entity);
  }
};

// Members are public: the case tables below prepare the settings folders through them.
class AppControllerTest : public fyrne::testing::RuntimeTest {
public:
  // The environment variable is set before the runtime starts, so that the telemetry backup lands
  // in the test's temporary folder. One of the privacy tests builds its path from the same "local"
  // folder and would look in the wrong place otherwise.
  void SetUp() override {
    m_environment.set("LOCALAPPDATA", m_folder.native("local").string());
    RuntimeTest::SetUp();
    ASSERT_TRUE(testing::GuiTestHooks::load(system()).hasValue());
    auto app = system().loadModule<testing::BasicAppTestModule<cloud::CloudModule>>();
    ASSERT_TRUE(app.hasValue()) << app.error().message();
    // ProbeError, Blocker and Probe become known to the type database here. UnregisteredError is
    // left out on purpose of the error table: its case depends on the type staying unknown.
    db().bindModule<ControllerProbeModule>("appProbe", [](fyrne::TypeDb& typeDb) {
      typeDb.registerModel<ProbeError>(
          "ProbeError", [](fyrne::TypeBuilder<ProbeError>& t) { t.bindField<&ProbeError::reason>("reason"); });
      // Worker-safe matters for the blocker above all: it loops until cancelled while the test
      // keeps ticking the main thread, so the two must run on different threads.
      typeDb.registerAction<Blocker>("Blocker", fyrne::TypeOptions::kWorkerSafe);
      typeDb.registerAction<Probe>("Probe", fyrne::TypeOptions::kWorkerSafe);
    });
    fyrne::audio::testing::bindAudioTypes(db());
    ASSERT_TRUE(system().start());
    useSettings("settings");
    // The singleton's entity serves as the data root. storage().clear() takes it away, so a test
    // that clears the storage has to fetch m_root again before it uses it.
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    m_log = std::make_unique<testing::LogCapture>(std::vector<std::string>{"app"});
    m_telemetry = std::make_unique<TelemetryService>("tlm.bak");
  }
  // The controller goes first: it holds a raw pointer to the telemetry service, the system's
  // context and a clock function that reads this fixture. The runtime is torn down last, when
  // nothing of the controller can still call into it.
  void TearDown() override {
    m_controller.reset();
    m_log.reset();
    testing::GuiTestHooks::resetHooks();
    RuntimeTest::TearDown();
  }

  fyrne::System& system() { return host().system(); }
  fyrne::Storage& storage() { return system().storage(); }
  fyrne::ActionRunner& runner() { return host().runner(); }
  // Both dereferences are unchecked and rely on SetUp having loaded the module.
  cloud::CloudModule& cloudModule() { return **system().getModule<cloud::CloudModule>(); }

  // The folder lies below the test's temporary folder, and a different name gives a start that
  // finds none of the data saved under another one.
  void useSettings(std::string_view folder) { testing::GuiTestHooks::setAppSettingsPath(m_folder.path(folder)); }
  std::filesystem::path settingsFile(std::string_view folder, std::string_view name) const {
    return m_folder.native(folder) / name;
  }

  // A new controller (the previous one goes first), started.
  AppController& startController() {
    // Without this reset, make_unique would build the new controller while the old one still
    // lives, since the assignment destroys the old one last. Hooks and observers of both would
    // then exist side by side.
    m_controller.reset();
    // The controller reads its time through this function, so the tests move m_now by hand and
    // check intervals of a minute or of half an hour without waiting for them.
    m_controller = std::make_unique<AppController>(system().context(), fyrne::getLogger("app"), m_telemetry.get(),
                                                   [this] { return m_now; });
    // An EXPECT is used because an ASSERT returns without a value and cannot stand in a function
    // that returns a reference.
    EXPECT_TRUE(m_controller->start().hasValue());
    return *m_controller;
  }
  AppController& controller() { return *m_controller; }

  // A status that cannot be read comes back as kUnknown, so the test fails on a comparison instead
  // of dereferencing a failed read.
  AppStatus status() {
    auto read = storage().getField<&model::AppState::status>(m_root);
    return read ? *read : AppStatus::kUnknown;
  }
  // Writes the whole AppState record, not one field of it. A failed ASSERT leaves this helper but
  // not the test that called it.
  void setStatus(AppStatus status) { ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{status})); }
  template <typename T>
  bool has(EntityId entity) {
    return storage().has(entity, typeInfo<T>().id);
  }
  template <typename T>
  std::optional<T> get(EntityId entity) {
    // The value is copied out, so the result stays valid when the storage changes later. A failed
    // read and a null value both give an empty optional, which lets the tests use it for "not
    // there" too.
    auto read = storage().get<T>(entity);
    return read && read->value() != nullptr ? std::optional<T>(*read->value()) : std::nullopt;
  }
  template <typename Owner, typename V>
  void setField(EntityId entity, std::string_view field, V value) {
    // Changes one field by its name, so the controller's observers see a field change and not a
    // replaced record. V becomes the type inside the Any and has to match the field, which is why
    // callers pass std::string("kick") and not a bare literal.
    ASSERT_TRUE(storage().setField(entity, typeInfo<Owner>().getField(field), Any(std::move(value))));
  }

  // The unfinished actions of a queue, in queue order.
  std::vector<const fyrne::detail::AsyncActionThread*> pending(std::string_view queue) {
    // The list holds the running action as well as those waiting, so a busy queue shows its
    // blocker first. The pointers are taken from the queue's own list: use them at once, before
    // the next tick or cancellation.
    std::vector<const fyrne::detail::AsyncActionThread*> found;
    for (const fyrne::detail::AsyncActionThread* action : runner().getQueue(queue).actions()) {
      if (!action->hasEnded()) {
        found.push_back(action);
      }
    }
    return found;
  }
  // The sign-ins queued or running on "app", by their (authCode, referrerId).
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> queuedSignIns() {
    // Other actions on the queue are passed over, because tryGet yields null for a different type.
    // Both values stay optional in the result, which keeps "no code given" apart from an empty
    // string.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> found;
    for (const fyrne::detail::AsyncActionThread* action : pending("app")) {
      if (const auto* login = action->action().tryGet<actions::DoLoginAndSync>()) {
        found.emplace_back(login->authCode, login->referrerId);
      }
    }
    return found;
  }

  // Records each run of the facade action T that gets past its body.
  template <typename T>
  void recordRuns(std::string name) {
    // The name is captured by value, since the hook outlives this call. The runs go to m_calls in
    // the order in which the hooks fire, whichever action they belong to, so one list can show how
    // several facade actions follow each other.
    ASSERT_TRUE(runner().registerActionHook<T>([this, name](fyrne::ActionContext* context, const T&) {
      m_calls.push_back({name, context->entity().entity()});
    }));
  }
  fyrne::vfs::test::TempFolder m_folder;
  fyrne::vfs::test::EnvironmentGuard m_environment;
  EntityId m_root{0};
  std::unique_ptr<testing::LogCapture> m_log;
  std::unique_ptr<TelemetryService> m_telemetry;
  // Declared after m_telemetry, so even without TearDown it would be destroyed before the service
  // it points to.
  std::unique_ptr<AppController> m_controller;
  // The controller's notion of now. It moves when a test adds to it and at no other time, so
  // "m_now += 60s" after a start means exactly 60 s to the controller, however long the test
  // really takes.
  std::chrono::steady_clock::time_point m_now{std::chrono::hours(1)};
  std::vector<HookCall> m_calls;
};

// ---- start ------------------------------------------------------------------------------------

struct StartCase {
  // Names the settings folder too, so each case needs a name of its own or it would find what
  // another case saved.
  const char* name;
  // Prepares the settings folder "<name>" (the test's settings folder) before the start.
  std::function<void(AppControllerTest&)> prepare;
  LogLine line;
  // Set where the message ends in the parser's own words: then just the beginning of the text and
  // the level are compared.
  bool lineIsPrefix;
  AppStatus status;
  // One flag for two tags, the required import and the required sync: a start adds both or
  // neither. They belong to a start without data, except when the data was refused for its
  // version.
  bool tagsAdded;
  // Expected on the root and in the telemetry flags alike. The good file was saved with the
  // reverse of what the other cases expect, so loaded settings cannot be mistaken for those of a
  // fresh start.
  model::PrivacySettings privacy;
};

// Writes the user data file of the current settings folder from the given root components.
void saveUserData(fyrne::Storage& storage, fyrne::ActionRunner& runner, const model::AppData& data,
                  const model::PrivacySettings& privacy) {
  const EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  // The status is set for the save alone. The case that loads this file expects kStartup
  // afterwards, so kOnline must not come back with the data.
  ASSERT_TRUE(storage.assignOrUpdate(root, model::AppState{AppStatus::kOnline}));
  ASSERT_TRUE(storage.assignOrUpdate(root, data));
  ASSERT_TRUE(storage.assignOrUpdate(root, privacy));
  // Runs the Do action directly and to its end, without a queue, so the file is complete when the
  // next line empties the storage.
  ASSERT_TRUE(runner.run(actions::DoSaveUserData{}).hasValue());
  // What the controller finds afterwards can then come from the file alone. This removes the root
  // entity as well, and the caller has to fetch it again.
  storage.clear();
}

TEST_F(AppControllerTest, StartLoadsTheSavedDataAndSettlesTheStatus) {
  model::AppData newer;
  // Both numbers are ahead of the running application, which reports data version 2 and program
  // version 2.0.2 in the checks below; the log line names the saved program version, 2.1.0.
  newer.dataVersion = 3;
  newer.versionMajor = 2;
  newer.versionMinor = 1;
  newer.versionPatch = 0;
  // The five ways a start can go. A version mismatch is the one failure that leaves the tags off
  // and asks for an update: importing or syncing over newer data would be wrong. Its privacy
  // settings are those of a fresh start, {true, false}, although the file holds {false, true}, so
  // a refused file hands over nothing.
  const StartCase cases[] = {
      {"no data file", nullptr, {"app", LogLevel::kInfo, "Starting afresh: No saved data yet (the user data file does not exist)"}, false,
       AppStatus::kStartup, true, {true, false}},
      {"newer version",
       [&](AppControllerTest& t) { saveUserData(t.storage(), t.runner(), newer, {false, true}); },
       {"app", LogLevel::kWarning, "Failed to load app data due to version mismatch error: version of saved data is 2.1.0"},
       false, AppStatus::kUpdateRequired, false, {true, false}},
      {"unreadable file", [](AppControllerTest& t) { t.m_folder.write("unreadable file/doravin.conf", "\xc1 garbage"); },
       {"app", LogLevel::kError, "Failed to load app data: Failed to unserialize user data: "}, true,
       AppStatus::kStartup, true, {true, false}},
      {"no settings folder",
       [](AppControllerTest&) { testing::GuiTestHooks::setAppSettingsPath(fyrne::Path()); },
       {"app", LogLevel::kWarning, "Failed to load app data - starting with initial state"}, false,
       AppStatus::kStartup, true, {true, false}},
      {"good file",
       [](AppControllerTest& t) {
         saveUserData(t.storage(), t.runner(), model::AppData{}, {false, true});
       },
       {"app", LogLevel::kTrace, "Successfully loaded app data"}, false, AppStatus::kStartup, false, {false, true}},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The controller of the previous case goes before the storage is emptied; otherwise its
    // observers would take the clearing for changes to act on.
    m_controller.reset();
    storage().clear();
    useSettings(c.name);
    // Comes after useSettings because a preparation may override the path, as "no settings folder"
    // does with an empty one, or write into the folder just chosen.
    if (c.prepare) {
      c.prepare(*this);
    }
    // Clearing the storage, here and at the end of saveUserData, has removed the former root.
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    m_log->clear();
    startController();

    // The text and the level have to match on the same line. mentions() looks at the text alone,
    // so the loop below adds the level.
    if (c.lineIsPrefix) {
      EXPECT_TRUE(m_log->mentions("app", c.line.text));
      bool leveled = false;
      for (const LogLine& line : m_log->linesOf("app")) {
        leveled = leveled || (line.text.starts_with(c.line.text) && line.level == c.line.level);
      }
      EXPECT_TRUE(leveled) << c.line;
    } else {
      EXPECT_TRUE(m_log->contains(c.line)) << c.line;
    }
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(has<model::RequireDataImportTag>(m_root), c.tagsAdded);
    EXPECT_EQ(has<model::RequireSyncTag>(m_root), c.tagsAdded);
    const auto privacy = get<model::PrivacySettings>(m_root);
    ASSERT_TRUE(privacy.has_value());
    EXPECT_EQ(privacy->enableDiagnostics, c.privacy.enableDiagnostics);
    EXPECT_EQ(privacy->enableUsageStatistics, c.privacy.enableUsageStatistics);
    EXPECT_TRUE(m_telemetry->configured().load());
    // The start has to hand the settings to telemetry by itself, without a later change to trigger
    // it: in the good-file case logs end up off and metrics on.
    EXPECT_EQ(m_telemetry->includeLogs().load(), c.privacy.enableDiagnostics) << "the settings reach telemetry";
    EXPECT_EQ(m_telemetry->includeMetrics().load(), c.privacy.enableUsageStatistics);

    const auto data = get<model::AppData>(m_root);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->projectName, "Doravin");
    // The version and build fields describe the running program and not the file. After the case
    // with data of 2.1.0 the record still says 2.0.2 with data version 2.
    EXPECT_EQ(std::tie(data->versionMajor, data->versionMinor, data->versionPatch, data->dataVersion),
              std::make_tuple(2, 0, 2, 2));
    EXPECT_EQ(data->versionName, "Morvessa");
    EXPECT_FALSE(data->isDebugVersion || data->isBetaVersion || data->isDeveloperVersion);
    EXPECT_EQ(data->buildNumber, 92);
    EXPECT_EQ(data->buildTime, "2026-06-01 13-23");
    EXPECT_EQ(data->buildHash, "PROD92W-2-2");
    EXPECT_EQ(data->environment, "PROD");
    EXPECT_EQ(data->userSavedAt.has_value(), std::string_view(c.name) == "good file")
        << "only a loaded file brings a save time";
    EXPECT_FALSE(data->partnerSavedAt.has_value());
  }
}

// The saved installations carry their tags from the start, before any sync has merged the
// catalog: installed, and folder missing for the one whose folder is gone.
TEST_F(AppControllerTest, StartTagsTheLoadedInstallations) {
  useSettings("installed");
  // One of the two folders used below exists and the other, "content/Gone", is never created; this
  // difference is what the folder-missing tag reports.
  std::filesystem::create_directories(m_folder.native("content/Here"));
  {
    const EntityId root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().assignOrUpdate(root, model::AppState{AppStatus::kOnline}));
    ASSERT_TRUE(storage().assignOrUpdate(root, model::AppData{}));
    for (const auto& [variantId, folder] : {std::pair<long long, const char*>{41, "content/Here"}, {42, "content/Gone"}}) {
      model::LocalProductVariant local;
      local.variantId = variantId;
      local.versionStr = "1.0.0";
      local.isComplete = true;
      local.installPath = m_folder.path(folder);
      const EntityId product = storage().create();
      // The check further down views the products below the root, and the saved file starts from
      // the root too, so a product without this parent would be lost to both.
      ASSERT_TRUE(storage().setParent(product, root));
      ASSERT_TRUE(storage().assignOrUpdate(product, local));
    }
    const auto saved = runner().run(actions::DoSaveUserData{});
    ASSERT_TRUE(saved.hasValue()) << saved.error().message();
    // Removes the records and any tags, so the tags seen after the start were set by the start
    // itself.
    storage().clear();
  }
  m_root = storage().assure<fyrne::core::SingletonTag>().first;
  startController();

  // Keyed by variant id, because the loaded products have new entities and the view's order says
  // nothing about which is which.
  std::map<long long, std::pair<bool, bool>> tags;  // variant id: installed, folder missing
  for (const fyrne::EntityHandle& product : storage().view<model::LocalProductVariant>(m_root)) {
    tags[get<model::LocalProductVariant>(product.entity())->variantId] = {
        has<model::ProductInstalledTag>(product.entity()), has<model::ProductFolderMissingTag>(product.entity())};
  }
  // Both products count as installed. A folder that is gone adds a second tag and does not take
  // the first away.
  EXPECT_EQ(tags, (std::map<long long, std::pair<bool, bool>>{{41, {true, false}}, {42, {true, true}}}));
}

TEST_F(AppControllerTest, StartCreatesTheQueuesWithOneActionAtATime) {
  startController();
  // With a limit of one, actions on a queue run strictly one after another. The tests that place
  // actions "right behind the running one" depend on it: whatever is queued behind a blocker stays
  // put until the blocker ends.
  EXPECT_EQ(runner().getQueue("app").limit(), 1);
  EXPECT_EQ(runner().getQueue("asset").limit(), 1);
}

// ---- handleActionError ------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  fyrne::Error error;
  AppStatus status;
  // The BackendError on the data root afterwards ("earlier" when none replaced it) and the type
  // of record added, if any.
  std::string_view backendDetails;
  // The type that joins the root's types through this error. Empty for the backend case as well,
  // since there the record replaces one of the same type.
  std::optional<fyrne::TypeId> stored;
  LogLine line;
};

// Wraps a record as the error's payload. The "text" case builds its Error from a string instead,
// to cover failures without a record.
fyrne::Error withPayload(Any payload) { return fyrne::Error(std::move(payload)); }

// An AuthError of a server's answer with this status.
common::model::AuthError refusal(int status, std::string details) {
  // The cast lets a case write the plain number, such as 400. An AuthError without such a status,
  // as AuthError{} gives, is treated differently by the end callbacks: it is not kept on the root.
  return common::model::AuthError(static_cast<fyrne::net::HttpStatusCode>(status), std::move(details));
}

TEST_F(AppControllerTest, ActionErrorsBecomeStatesByTheirPayload) {
  startController();
  BackendError backend;
  // Chosen to appear in the log as "500 / 1234 - boom": HTTP status, then the API's own status,
  // then the details.
  backend.httpStatusCode = fyrne::net::HttpStatusCode::kInternalServerError;
  backend.apiStatusCode = 1234;
  backend.details = "boom";
  // Authentication, network and version errors have a status of their own; the other payloads make
  // the application unstable. Network and internal errors and registered records are stored by
  // type. The unregistered record cannot be, and falls back to a general text.
  const ErrorCase cases[] = {
      {"auth", withPayload(Any(common::model::AuthError{})), AppStatus::kAuthError, "earlier", std::nullopt,
       {"app", LogLevel::kDebug, "App state change due to auth error instigated by loginAndSync: AuthError"}},
      {"network", withPayload(Any(common::model::NetworkError{})), AppStatus::kConnectionError, "earlier",
       typeInfo<common::model::NetworkError>().id,
       {"app", LogLevel::kDebug, "App state change due to network error instigated by loginAndSync: NetworkError"}},
      {"version", withPayload(Any(common::model::VersionMismatchError{})), AppStatus::kUpdateRequired, "earlier",
       std::nullopt,
       {"app", LogLevel::kWarning,
        "App requires update due to version mismatch error instigated by loginAndSync: VersionMismatchError"}},
      {"backend", withPayload(Any(backend)), AppStatus::kUnstable, "boom", std::nullopt,
       {"app", LogLevel::kError, "App became unstable due to backend error instigated by loginAndSync: 500 / 1234 - boom"}},
      {"internal", withPayload(Any(InternalError(LogLevel::kError, "broken"))), AppStatus::kUnstable, "earlier",
       typeInfo<InternalError>().id,
       {"app", LogLevel::kError, "App became unstable due to internal error instigated by loginAndSync: broken"}},
      {"registered record", withPayload(Any(ProbeError{"odd"})), AppStatus::kUnstable, "earlier",
       typeInfo<ProbeError>().id,
       {"app", LogLevel::kError, "App became unstable due to unknown error instigated by loginAndSync: ProbeError"}},
      {"unregistered payload", withPayload(Any(UnregisteredError{7})), AppStatus::kUnstable, "earlier", std::nullopt,
       {"app", LogLevel::kError, "App became unstable due to unknown error instigated by loginAndSync: Unknown error"}},
      {"text", fyrne::Error("no route"), AppStatus::kUnstable, "earlier", std::nullopt,
       {"app", LogLevel::kError, "App became unstable due to unknown error instigated by loginAndSync: no route"}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in each round, because an application that is already unstable takes no further state
    // change and the next case would see nothing happen.
    setStatus(AppStatus::kOnline);
    // Removes what the earlier rounds stored, so that the type counts as newly added again. A
    // NetworkError left by its case may stay: typesBefore is read after this point and then
    // contains it on both sides of the comparison.
    storage().remove(m_root, typeInfo<InternalError>().id);
    storage().remove(m_root, typeInfo<ProbeError>().id);
    BackendError earlier;
    earlier.details = "earlier";
    ASSERT_TRUE(storage().assignOrUpdate(m_root, earlier));
    const std::vector<fyrne::TypeId> typesBefore = storage().getTypes(m_root);
    // Stands for whatever waits on the queue when an error strikes. Its cancellation is checked in
    // all eight cases, whichever status the payload leads to.
    auto prepared = runner().runAsync("app", Probe{});
    ASSERT_TRUE(prepared);
    m_log->clear();

    controller().handleActionError("loginAndSync", c.error);

    EXPECT_TRUE(prepared->isCanceled());
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(get<BackendError>(m_root)->details, c.backendDetails);
    std::vector<fyrne::TypeId> typesAfter = storage().getTypes(m_root);
    std::vector<fyrne::TypeId> expectedTypes = typesBefore;
    if (c.stored) {
      expectedTypes.push_back(*c.stored);
      // The new type was appended at the end, while the storage reports its types in order of
      // their ids; sorting makes the two lists comparable.
      std::sort(expectedTypes.begin(), expectedTypes.end());
    }
    EXPECT_EQ(typesAfter, expectedTypes);
    // Compares the full list, so a second message about the same error fails the test as much as a
    // wrong one does.
    EXPECT_EQ(m_log->linesOf("app"), std::vector<LogLine>{c.line});
  }
}

TEST_F(AppControllerTest, AnUnstableApplicationStaysAsItIs) {
  startController();
  controller().handleActionError("syncUserCatalog", withPayload(Any(InternalError(LogLevel::kError, "first"))));
  ASSERT_EQ(status(), AppStatus::kUnstable);
  // Queued after the first error, because handling that one would have cancelled it already.
  auto prepared = runner().runAsync("app", Probe{});
  ASSERT_TRUE(prepared);
  m_log->clear();

  controller().handleActionError("loginAndSync", withPayload(Any(common::model::AuthError{})));
  controller().handleActionError("loginAndSync", withPayload(Any(InternalError(LogLevel::kError, "second"))));

  EXPECT_TRUE(prepared->isCanceled()) << "the queues are cancelled all the same";
  EXPECT_EQ(status(), AppStatus::kUnstable);
  // The first cause is the one worth keeping: the later internal error neither replaces the record
  // nor adds a line to the log.
  EXPECT_EQ(get<InternalError>(m_root)->details, "first");
  EXPECT_TRUE(m_log->linesOf("app").empty());
}

// ---- error handlers ---------------------------------------------------------------------------

TEST_F(AppControllerTest, ErrorHandlersOfFailedQueuedActions) {
  // The severity decides for internal errors: a fatal one goes through handleActionError and makes
  // the application unstable, while one at error level is logged and leaves the status at kOnline.
  // A backend error from a queued action is just logged as well, unlike the same error given to
  // handleActionError directly.
  const struct {
    const char* name;
    Any record;
    AppStatus status;
    LogLine line;
  } cases[] = {
      {"fatal internal error", Any(InternalError(LogLevel::kFatal, "gone")), AppStatus::kUnstable,
       {"app", LogLevel::kError, "App became unstable due to internal error instigated by Probe: gone"}},
      {"internal error", Any(InternalError(LogLevel::kError, "refused")), AppStatus::kOnline,
       {"app", LogLevel::kError, "Internal error caused by Probe: refused"}},
      {"backend error", Any(BackendError("bad answer")), AppStatus::kOnline,
       {"app", LogLevel::kError, "Backend error caused by Probe: bad answer"}},
  };
  startController();
  // Shared with the hook, so one hook serves the whole table: each round puts its error here
  // before it queues the next Probe.
  auto outcome = std::make_shared<fyrne::Error>("unset");
  // Returning an error from the hook turns Probe's success into a failure, which then takes the
  // usual way through the registered error handlers.
  ASSERT_TRUE(runner().registerActionHook<Probe>(
      [outcome](fyrne::ActionContext*, const Probe&) -> fyrne::Result<fyrne::Nothing> { return *outcome; }));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setStatus(AppStatus::kOnline);
    *outcome = fyrne::Error(Any(c.record));
    auto handle = runner().runAsync("app", Probe{});
    ASSERT_TRUE(handle);
    m_log->clear();
    // The outcome of a queued action reaches its handlers through the ticks of the host, so the
    // checks below have to wait for the handle to finish.
    ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));

    EXPECT_EQ(status(), c.status);
    EXPECT_TRUE(m_log->contains(c.line)) << c.line;
    if (c.status == AppStatus::kUnstable) {
      EXPECT_EQ(get<InternalError>(m_root)->details, "gone");
    }
  }
}

// ---- privacy ----------------------------------------------------------------------------------

TEST_F(AppControllerTest, PrivacySettingsReachTheTelemetryService) {
  startController();
  EXPECT_TRUE(m_log->contains(
      {"app", LogLevel::kInfo,
       "Handling change of privacy settings... was already configured: false - diag: true - usage: false"}));
  EXPECT_TRUE(m_telemetry->configured().load());
  EXPECT_TRUE(m_telemetry->includeLogs().load());
  EXPECT_FALSE(m_telemetry->includeMetrics().load());
  // takeBuffered empties the buffer, so each call shows what was added since the last one. An
  // event is reduced to its channel and "level message", as in ("app.telemetry", "Information
  // Diagnostics enabled").
  const auto events = [&] {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& item : m_telemetry->takeBuffered().logs) {
      const std::string* channel = item.context->find("logChannel")->value.tryGet<std::string>();
      found.emplace_back(channel != nullptr ? *channel : "", item.level + " " + item.message);
    }
    return found;
  };
  EXPECT_TRUE(events().empty()) << "the first report only applies the flags";

  using Events = std::vector<std::pair<std::string, std::string>>;
  // The flag goes off before the message could be kept, and the message is itself a log event, so
  // switching diagnostics off leaves no trace of it.
  setField<model::PrivacySettings>(m_root, "enableDiagnostics", false);
  EXPECT_FALSE(m_telemetry->includeLogs().load());
  EXPECT_EQ(events(), Events{}) << "\"Diagnostics disabled\" is not kept";

  setField<model::PrivacySettings>(m_root, "enableDiagnostics", true);
  EXPECT_EQ(events(), (Events{{"app.telemetry", "Information Diagnostics enabled"}}));

  // The notice about usage statistics is a log event too and follows the diagnostics switch. That
  // is on here, so both this notice and the one for switching off below are kept.
  setField<model::PrivacySettings>(m_root, "enableUsageStatistics", true);
  EXPECT_TRUE(m_telemetry->includeMetrics().load());
  EXPECT_EQ(events(), (Events{{"app.telemetry", "Information Usage statistics enabled"}}));

  setField<model::PrivacySettings>(m_root, "enableUsageStatistics", false);
  EXPECT_EQ(events(), (Events{{"app.telemetry", "Information Usage statistics disabled"}}));
}

// A save of the run (as after a critical record) has written records to the backup, and more
// wait in the buffer. One switch turned off keeps both, and what is handed over or saved drops
// the kind that is off; both turned off forget them and the backup at once, and after switching
// on again only what follows is handed over and saved.
TEST_F(AppControllerTest, BothSwitchesOffForgetWhatWasKeptAndOneSwitchOffKeepsIt) {
  using Texts = std::vector<std::string>;
  // Puts log messages first and metric names after them, so one list can describe a whole set of
  // records. The metric names carry the prefix that the service adds: "earlier_total" comes back
  // as "quillomere_earlier_total".
  const auto texts = [](const cloud::actions::ApiSendTelemetry& records) {
    Texts found;
    for (const auto& item : records.logs) {
      found.push_back(item.message);
    }
    for (const auto& item : records.metrics) {
      found.push_back(item.name);
    }
    return found;
  };
  const std::filesystem::path backup = m_folder.native("local") / "Brenthaval/Doravin/logs/tlm.bak";
  // The backup's records as the next run loads them; none when there is no file.
  const auto saved = [&]() -> std::optional<Texts> {
    // An empty optional means that no file exists, while an empty list means a file without usable
    // records. "Both off" expects the first right after the switches and the second after the last
    // save.
    if (!std::filesystem::exists(backup)) {
      return std::nullopt;
    }
    // A second service reads the file just as the next run would, so looking at the backup leaves
    // the buffer of m_telemetry alone.
    TelemetryService next("tlm.bak");
    next.loadBackup();
    // Held until the texts have been copied out, since the return value is built before the lock
    // is released.
    const std::scoped_lock lock(next.lock());
    return texts(next.buffered());
  };
  struct Case {
    // One row describes the same records at four moments: in the buffer and in the file after the
    // switches, then as handed over, then in the file after a further save. A record may survive
    // the first two and still be dropped at the third.
    const char* name;
    bool diagnostics, usage;
    Texts buffered;                  // after the switches
    std::optional<Texts> backup;     // after the switches
    Texts handedOver;                // with both on again when both were off
    Texts savedAtTheEnd;
  };
  // With one switch off, "this run" and its counter both stay in the buffer, and the kind that is
  // off is left out on the way out. Example with diagnostics off: the buffer holds a log and a
  // counter, the hand-over gives just the counter, and the last save keeps just the earlier
  // counter in the file.
  const Case cases[] = {
      {"diagnostics off", false, true,
       {"this run", "quillomere_thisRun_total"},
       Texts{"earlier", "quillomere_earlier_total"},
       {"quillomere_thisRun_total"},
       {"quillomere_earlier_total"}},
      {"usage statistics off", true, false,
       {"this run", "Usage statistics disabled", "quillomere_thisRun_total"},
       Texts{"earlier", "quillomere_earlier_total"},
       {"this run", "Usage statistics disabled"},
       {"earlier"}},
      {"both off", false, false, {}, std::nullopt,
       {"Diagnostics enabled", "Usage statistics enabled", "later"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file of the previous case would otherwise be taken for this one's.
    std::filesystem::remove(backup);
    // The controller points to the telemetry service replaced in the next line, so it has to go
    // before that.
    m_controller.reset();
    m_telemetry = std::make_unique<TelemetryService>("tlm.bak");
    startController();
    // The storage keeps the settings of the previous case, so both switches are turned on
    // explicitly. The notices this may produce are then thrown away, and the buffer starts empty.
    setField<model::PrivacySettings>(m_root, "enableDiagnostics", true);
    setField<model::PrivacySettings>(m_root, "enableUsageStatistics", true);
    (void)m_telemetry->takeBuffered();
    m_telemetry->addLogEvent(0, "app", 2, "earlier");
    m_telemetry->addCounter("earlier_total", 1.0);
    // Moves the two "earlier" records to the file. They are no longer expected in the buffer
    // afterwards, which is how the test tells the two places apart.
    m_telemetry->saveBackup();
    m_telemetry->addLogEvent(0, "app", 2, "this run");
    m_telemetry->addCounter("thisRun_total", 1.0);
    ASSERT_EQ(saved(), (Texts{"earlier", "quillomere_earlier_total"}));

    // Diagnostics change first. In the case with both off, the notice about usage statistics
    // therefore finds logs already switched off and is not kept either.
    setField<model::PrivacySettings>(m_root, "enableDiagnostics", c.diagnostics);
    setField<model::PrivacySettings>(m_root, "enableUsageStatistics", c.usage);
    {
      const std::scoped_lock lock(m_telemetry->lock());
      EXPECT_EQ(texts(m_telemetry->buffered()), c.buffered);
    }
    // The backup is left alone while one kind is still allowed. When the second switch goes off
    // the file disappears at once, without waiting for another save.
    EXPECT_EQ(saved(), c.backup);

    // Switching on again must not bring back what was forgotten: the hand-over then holds the two
    // notices and "later", and nothing of "earlier" or "this run".
    if (!c.diagnostics && !c.usage) {
      setField<model::PrivacySettings>(m_root, "enableDiagnostics", true);
      setField<model::PrivacySettings>(m_root, "enableUsageStatistics", true);
      m_telemetry->addLogEvent(0, "app", 2, "later");
    }
    EXPECT_EQ(texts(m_telemetry->takeBuffered()), c.handedOver);
    // The buffer was emptied by the hand-over just before, so this save can bring nothing but the
    // records already in the backup, less the kind that is off now. After "usage statistics off"
    // that leaves the log "earlier" without its counter.
    m_telemetry->saveBackup();
    EXPECT_EQ(saved(), std::optional<Texts>(c.savedAtTheEnd));
  }
}

// ---- sign-in redirects ------------------------------------------------------------------------

// A forwarded command line (flag set) or the application's own (flag clear), or a dropped path.
struct Arrival {
  // The kind decides whether an address counts: a forwarded start and a drop are taken, the
  // application's own command line is not.
  enum Kind { kForwarded, kOwnStart, kDropped } kind;
  std::vector<std::string> args;  // for a drop: the path
};

struct RedirectCase {
  const char* name;
  std::string alias;  // of the case's pending sign-in, whose state the addresses call "S"
  std::vector<Arrival> arrivals;
  // The expected sign-ins as (authCode, referrerId). The code comes from the address, the referrer
  // from the pending sign-in that the state belongs to.
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> queued;
  // The full text of the one line expected at error level or above; empty means that no such line
  // may appear.
  std::optional<std::string> errorLine;
};

constexpr std::string_view kProgram = "/opt/doravin/doravin";
// The code is percent-encoded, so the sign-in is expected with "a b". The state is a placeholder
// that the loop replaces with the state of its own case.
const std::string kValid = "Brenthaval-Doravin://authentication?code=a%20b&state=S";

TEST_F(AppControllerTest, SignInRedirectsCountOnlyForSignInsThisInstanceStarted) {
  using Queued = std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>;
  const Queued signedIn{{"a b", ""}};
  // What the rows separate: a state works once, so a repeated address is refused as malformed; an
  // unknown or absent state, or an absent code, starts nothing; the address has to be the second
  // argument, after the program. Refused addresses are logged with code and state masked but with
  // other parameters, such as "x=1", left readable. A provider hint in the address does not
  // override the alias kept with the pending sign-in.
  const RedirectCase cases[] = {
      {"own start", "", {{Arrival::kOwnStart, {std::string(kProgram), kValid}}}, {}, std::nullopt},
      {"forwarded", "", {{Arrival::kForwarded, {std::string(kProgram), kValid}}}, signedIn, std::nullopt},
      {"twice",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), kValid}}, {Arrival::kForwarded, {std::string(kProgram), kValid}}},
       signedIn,
       "Malformed login redirect query: \"Brenthaval-Doravin://authentication?code=***&state=***\""},
      {"another state",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "Brenthaval-Doravin://authentication?code=secret&state=T"}}},
       {},
       "Malformed login redirect query: \"Brenthaval-Doravin://authentication?code=***&state=***\""},
      {"no code",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "Brenthaval-Doravin://authentication?state=S&x=1"}}},
       {},
       "Malformed login redirect query: \"Brenthaval-Doravin://authentication?state=***&x=1\""},
      {"no state",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "Brenthaval-Doravin://authentication?code=secret"}}},
       {},
       "Malformed login redirect query: \"Brenthaval-Doravin://authentication?code=***\""},
      {"no query",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "Brenthaval-Doravin://authentication&code=secret"}}},
       {},
       "Malformed login redirect query: \"Brenthaval-Doravin://authentication&code=***\""},
      {"lower-case scheme",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "brenthaval-doravin://authentication?code=c&state=S"}}},
       {{"c", ""}},
       std::nullopt},
      {"partner sign-in keeps its own alias",
       "acme",
       {{Arrival::kForwarded,
         {std::string(kProgram), "Brenthaval-Doravin://authentication?code=c&state=S&kc_idp_hint=other"}}},
       {{"c", "acme"}},
       std::nullopt},
      {"only the second element",
       "",
       {{Arrival::kForwarded, {std::string(kProgram), "--verbose", kValid}},
        {Arrival::kForwarded, {std::string(kProgram)}},
        {Arrival::kForwarded, {kValid}}},
       {},
       std::nullopt},
      {"dropped link", "", {{Arrival::kDropped, {kValid}}}, signedIn, std::nullopt},
      {"other drop", "", {{Arrival::kDropped, {"/home/user/kick.wav"}}}, {}, std::nullopt},
  };
  startController();
  int announced = 0;
  fyrne::EventHandler<events::LoginRedirectReceivedEvent> announcements(
      [&](const events::LoginRedirectReceivedEvent&) { ++announced; });
  host().events().connect<events::LoginRedirectReceivedEvent>(&announcements);

  int index = 0;
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the sign-in that the previous case queued, so queuedSignIns() shows this case's
    // alone.
    runner().cancelQueue("app", true);
    // Each case has a sign-in of its own pending; the addresses name it as "S".
    const std::string state = "S" + std::to_string(++index);
    const auto withState = [&](std::string text) {
      // Seven is the length of "state=S". In the fifth case "state=S&x=1" becomes "state=S5&x=1",
      // while "state=T" is not found and stays a state that nobody began.
      if (const std::size_t at = text.find("state=S"); at != std::string::npos) {
        text.replace(at, 7, "state=" + state);
      }
      return text;
    };
    // Stands for the browser sign-in that this instance has started. The alias kept here comes
    // back as the referrer of the queued sign-in.
    cloudModule().pendingSignIns().begin(cloudModule().endpoints().signIn, c.alias, std::nullopt, state);
    announced = 0;
    m_log->clear();
    for (const Arrival& arrival : c.arrivals) {
      fyrne::Array<std::string> args;
      for (const std::string& arg : arrival.args) {
        args.push_back(withState(arg));
      }
      if (arrival.kind == Arrival::kDropped) {
        host().events().queueEvent(fyrne::gui::events::DropFileEvent{{}, fyrne::Path(args[0]), {}});
      } else {
        host().events().queueEvent(fyrne::gui::events::AppStartEvent{arrival.kind == Arrival::kForwarded, args});
      }
      // Flushed for each arrival and not once at the end, so in "twice" the first address has used
      // up the state before the second one is looked at.
      host().events().flush();
    }

    EXPECT_EQ(queuedSignIns(), c.queued);
    // One announcement even for the case with two arrivals, since the second one is refused. The
    // event belongs to an accepted redirect, not to an address that merely arrived.
    EXPECT_EQ(announced, c.queued.empty() ? 0 : 1);
    EXPECT_EQ(m_log->contains({"app", LogLevel::kInfo, "Handling login redirect..."}), !c.queued.empty());
    std::vector<LogLine> errors;
    for (const LogLine& line : m_log->linesOf("app")) {
      if (line.level >= LogLevel::kError) {
        errors.push_back(line);
      }
    }
    const std::vector<LogLine> expectedErrors =
        c.errorLine ? std::vector<LogLine>{{"app", LogLevel::kError, *c.errorLine}} : std::vector<LogLine>{};
    EXPECT_EQ(errors, expectedErrors);
    // The refused addresses carry the word "secret" as their code, so finding it in the log would
    // mean that the masking failed.
    EXPECT_FALSE(m_log->mentions("app", "secret") || m_log->mentions("cloud", "secret")) << "no code is logged";
  }
}

// The browser's sign-in ended with the sign-in server's error (the user cancelled): nothing is
// asked of the server, and the error is kept for the sign-in view to say.
TEST_F(AppControllerTest, ARedirectWithTheSignInServersErrorIsKeptForTheSignInView) {
  startController();
  cloudModule().pendingSignIns().begin(cloudModule().endpoints().signIn, "", std::nullopt, "S1");
  // Remembered because the status is not set by this test: what counts is that an aborted sign-in
  // leaves it unchanged.
  const AppStatus before = status();
  m_log->clear();
  host().events().queueEvent(fyrne::gui::events::AppStartEvent{
      true, fyrne::Array<std::string>{std::string(kProgram),
                                      "Brenthaval-Doravin://authentication?error=access_denied&error_description="
                                      "End-User%20aborted%20interaction&state=S1"}});
  host().events().flush();

  EXPECT_TRUE(queuedSignIns().empty());
  const std::optional<common::model::AuthError> kept = get<common::model::AuthError>(m_root);
  ASSERT_TRUE(kept);
  // No HTTP answer stands behind this error, since it came with the redirect; the status code says
  // so.
  EXPECT_EQ(kept->statusCode, fyrne::net::HttpStatusCode::kInvalid);
  // The error's code comes first and its description follows in brackets, with "%20" decoded to a
  // space.
  EXPECT_EQ(kept->details, "access_denied (End-User aborted interaction)");
  EXPECT_TRUE(m_log->contains({"app", LogLevel::kInfo,
                               "The sign-in was not completed in the browser: access_denied (End-User aborted interaction)"}));
  // A user who cancels in the browser has not caused a fault, so the log must stay below error
  // level.
  for (const LogLine& line : m_log->linesOf("app")) {
    EXPECT_LT(line.level, LogLevel::kError) << line.text;
  }
  EXPECT_EQ(status(), before) << "the status stays";
}

TEST_F(AppControllerTest, ANewRedirectReplacesTheQueuedSignInRightBehindTheRunningAction) {
  startController();
  Blocker blocker;
  auto running = runner().runAsync("app", blocker);
  ASSERT_TRUE(running);
  // The blocker has to be running and not merely queued, or the redirect would not have a running
  // action to line up behind.
  ASSERT_TRUE(host().tickUntil([&] { return blocker.running->load(); }));
  ASSERT_TRUE(runner().runAsync("app", Probe{}));
  const std::string endpoint = cloudModule().endpoints().signIn;
  // Two sign-ins pending at the same time: beginning the second does not invalidate the first, and
  // both states are accepted below.
  cloudModule().pendingSignIns().begin(endpoint, "", std::nullopt, "S1");
  cloudModule().pendingSignIns().begin(endpoint, "", std::nullopt, "S2");

  const auto forward = [&](std::string_view address) {
    host().events().queueEvent(fyrne::gui::events::AppStartEvent{true, {std::string(kProgram), std::string(address)}});
    host().events().flush();
  };
  // Describes the queue by type name, with the code added for a sign-in, so that a replaced
  // sign-in can be told from one left in place.
  const auto order = [&] {
    std::vector<std::string> names;
    for (const fyrne::detail::AsyncActionThread* action : pending("app")) {
      const auto* login = action->action().tryGet<actions::DoLoginAndSync>();
      names.push_back(login != nullptr ? "DoLoginAndSync " + login->authCode.value_or("")
                                       : std::string(action->action().type().name));
    }
    return names;
  };
  forward("Brenthaval-Doravin://authentication?code=one&state=S1");
  EXPECT_EQ(order(), (std::vector<std::string>{"Blocker", "DoLoginAndSync one", "Probe"}));
  // The waiting sign-in with the older code is dropped and the new one takes its place between the
  // running action and Probe. Simply adding it would run two sign-ins in a row, the first with an
  // outdated code.
  forward("Brenthaval-Doravin://authentication?code=two&state=S2");
  EXPECT_EQ(order(), (std::vector<std::string>{"Blocker", "DoLoginAndSync two", "Probe"}));
  // Ends the blocker, which would otherwise loop on beyond the test.
  running->cancel(true);
}

// ---- tick -------------------------------------------------------------------------------------

TEST_F(AppControllerTest, TickWorksOnlyOfflineOrOnline) {
  startController();
  recordRuns<actions::SortProductVariants>("sort");
  recordRuns<actions::FilterProductVariants>("filter");
  recordRuns<actions::SaveUserData>("save");
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::ProductListViewState{}));
  const EntityId product = storage().create();
  ASSERT_TRUE(storage().setParent(product, m_root));
  // Makes the periodic save overdue from the start, so it is the status alone that holds it back
  // in the loop.
  m_now += 2min;

  for (const AppStatus waiting : {AppStatus::kStartup, AppStatus::kAuthError, AppStatus::kUnstable}) {
    SCOPED_TRACE(static_cast<int>(waiting));
    setStatus(waiting);
    // These changes are noted while the application waits and are not acted on yet. The expected
    // list further down shows that they are not lost: the sort and the filter come with the first
    // tick that may work.
    setField<model::ProductListViewState>(m_root, "sortBy", ProductListSortBy::kBrand);
    setField<model::ProductListViewState>(m_root, "textFilter", std::string("kick"));
    controller().tick();
    EXPECT_TRUE(m_calls.empty());
  }
  // The new state of a product below the root asks for another filter run, in addition to the one
  // for the changed text filter.
  ASSERT_TRUE(storage().assignOrUpdate(product, model::AvailableProductVariantVersion{}));

  setStatus(AppStatus::kOffline);
  controller().tick();
  // The order is part of the rule: lists first, the save last. The sort and the two filter runs
  // name the root, where the view state lives; the save runs without an entity.
  EXPECT_EQ(m_calls, (std::vector<HookCall>{{"sort", m_root}, {"filter", m_root}, {"filter", m_root}, {"save", EntityId{0}}}))
      << "the changes made meanwhile, the product's new state, then the save";
  EXPECT_FALSE(runner().findInQueue<actions::FlushTelemetry>(actions::kTelemetryUploadQueue))
      << "offline, no telemetry is sent";
}

TEST_F(AppControllerTest, UserDataIsSavedWhenMoreThanTheIntervalHasPassed) {
  startController();
  recordRuns<actions::SaveUserData>("save");
  setStatus(AppStatus::kOffline);
  // The controller took its start time from m_now, so exactly 60 s have passed here and the save
  // is not due. One nanosecond more makes it due, which shows the comparison to be strict.
  m_now += 60s;
  controller().tick();
  EXPECT_TRUE(m_calls.empty()) << "exactly 60 s is not more than the interval";
  m_now += 1ns;
  controller().tick();
  EXPECT_EQ(m_calls, (std::vector<HookCall>{{"save", EntityId{0}}}));
}

// The upload runs on a queue of its own: while one runs (a slow endpoint), the periodic saves on
// "app" go on, and the upload is neither restarted nor queued twice.
TEST_F(AppControllerTest, ARunningTelemetryUploadHoldsUpNothingAndIsNeverRestarted) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto release = std::make_shared<std::atomic<bool>>(false);
  // Counts the upload and then holds it open until the test releases it. The loop also ends on
  // cancellation, so a test that fails early does not leave a worker spinning.
  ASSERT_TRUE(runner().registerActionHook<actions::FlushTelemetry>(
      [runs, release](fyrne::ActionContext* context, const actions::FlushTelemetry&) {
        ++*runs;
        while (!release->load() && context->shouldRun()) {
          std::this_thread::sleep_for(1ms);
        }
        return true;
      }));
  recordRuns<actions::SaveUserData>("save");
  startController();
  setStatus(AppStatus::kOnline);
  // Past the minute, so this one tick starts both the periodic save and the upload. They sit on
  // separate queues, and the save can end while the upload hangs.
  m_now += 61s;
  controller().tick();
  ASSERT_TRUE(host().tickUntil([&] { return runs->load() == 1 && pending("app").empty(); }))
      << "the save on \"app\" ends while the upload runs";
  // Two more intervals go by with the upload still open. Together with the first tick that makes
  // three saves, but still one upload, both on its queue and in the counter.
  for (int turn = 0; turn < 2; ++turn) {
    m_now += 61s;
    controller().tick();
    ASSERT_TRUE(host().tickUntil([&] { return pending("app").empty(); }));
  }
  EXPECT_EQ(m_calls.size(), 3U);
  ASSERT_EQ(pending(actions::kTelemetryUploadQueue).size(), 1U);
  EXPECT_EQ(runs->load(), 1) << "the running upload was not restarted";

  release->store(true);
  ASSERT_TRUE(host().tickUntil([&] { return pending(actions::kTelemetryUploadQueue).empty(); }));
  host().tick();  // the outcome reaches the controller
  // Time stood still while the upload ended, so the wait counts from the last m_now: 59 s are too
  // short and the next second completes it. Unlike the save, the upload is due at exactly 60 s.
  m_now += 59s;
  controller().tick();
  host().tick();
  EXPECT_EQ(runs->load(), 1) << "the next upload comes the interval after the last one ended";
  m_now += 1s;
  controller().tick();
  ASSERT_TRUE(host().tickUntil([&] { return runs->load() == 2; }));
}

// An upload that fails makes the next wait twice the last, up to the cap, so that an endpoint
// that keeps failing is not asked every minute with the same records; one that sends brings the
// interval back.
TEST_F(AppControllerTest, FailedTelemetryUploadsWaitLongerEachTimeUpToTheCap) {
  // One outcome for each attempt: seven failures, then two that send. The first success comes at a
  // wait that has already reached the cap, which shows that it is the success that resets the
  // wait.
  auto outcomes = std::make_shared<std::vector<bool>>(
      std::vector<bool>{false, false, false, false, false, false, false, true, true});
  auto runs = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(runner().registerActionHook<actions::FlushTelemetry>(
      [outcomes, runs](fyrne::ActionContext*, const actions::FlushTelemetry&) -> bool {
        // The counter is also the index, so the hook may run nine times at the most; the loop
        // makes exactly that many attempts due.
        return (*outcomes)[static_cast<std::size_t>((*runs)++)];
      }));
  startController();
  setStatus(AppStatus::kOnline);
  // The wait before each attempt. It doubles from 60 s to 960 s; the next step would be 1920 s and
  // is cut to 1800 s, where it stays through further failures. After the success of the eighth
  // attempt the ninth comes after 60 s again.
  const std::chrono::seconds waits[] = {60s, 120s, 240s, 480s, 960s, 1800s, 1800s, 1800s, 60s};
  for (std::size_t i = 0; i < std::size(waits); ++i) {
    SCOPED_TRACE(i);
    // Stops one second short of the wait and ticks, to show that no attempt is made early; the
    // second added below makes it due on the dot.
    m_now += waits[i] - 1s;
    controller().tick();
    host().tick();
    ASSERT_EQ(runs->load(), static_cast<int>(i)) << "no attempt before the wait has passed";
    m_now += 1s;
    controller().tick();
    ASSERT_TRUE(host().tickUntil([&] { return pending(actions::kTelemetryUploadQueue).empty(); }));
    host().tick();  // the outcome reaches the controller
    ASSERT_EQ(runs->load(), static_cast<int>(i) + 1);
    // The message belongs to a failed attempt and names the wait that follows it: the first
    // failure announces "next attempt in 120 s". The last round has no following wait to compare
    // with.
    if (i + 1 < std::size(waits) && !(*outcomes)[i]) {
      const std::string line = "Telemetry upload failed; next attempt in " + std::to_string(waits[i + 1].count()) + " s";
      EXPECT_TRUE(m_log->contains({"app", LogLevel::kInfo, line})) << line;
    }
  }
}

// ---- shutdown ---------------------------------------------------------------------------------

TEST_F(AppControllerTest, ShutdownWaitsForTheQueueThenSavesBothFiles) {
  startController();
  setStatus(AppStatus::kOnline);
  // The test itself does not cancel this action. Shutdown has to ask it to stop, or waiting for
  // the queue would not come to an end.
  Blocker blocker;
  ASSERT_TRUE(runner().runAsync("app", blocker));
  ASSERT_TRUE(host().tickUntil([&] { return blocker.running->load(); }));
  // Empty until the save has run, so a save that did not happen is not confused with one that came
  // too early.
  std::optional<bool> endedBeforeSave;
  // This form of hook receives the action's result and passes it on unchanged. It looks at the
  // blocker at the moment of the save: the flag is true just when shutdown waited out the 200 ms
  // the blocker needs to end.
  ASSERT_TRUE(runner().registerActionHook<actions::DoSaveUserData>(
      [&](fyrne::ActionContext*, const actions::DoSaveUserData&, fyrne::Nothing&&) {
        endedBeforeSave = blocker.ended->load();
        return fyrne::Nothing{};
      }));
  m_log->clear();

  controller().shutdown();

  EXPECT_EQ(status(), AppStatus::kShutdown);
  EXPECT_EQ(endedBeforeSave, std::optional<bool>(true));
  // User data first, partner data second, and no other line from the controller, not even a
  // complaint about the action it cancelled.
  EXPECT_EQ(m_log->linesOf("app"), (std::vector<LogLine>{{"app", LogLevel::kTrace, "Saved user data"},
                                                        {"app", LogLevel::kTrace, "Saved partner data"}}));
  for (const std::string_view name : {"doravin.conf", "partner.conf"}) {
    SCOPED_TRACE(name);
    struct stat info {};
    ASSERT_EQ(::stat(settingsFile("settings", name).c_str(), &info), 0);
    // Readable and writable by the owner alone. The user data file also takes the sign-in tokens,
    // so other accounts on the machine must not be able to open it.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
  }
}

// ---- hooks of the facade actions --------------------------------------------------------------

// Stands in for the bodies of Do action types while it lives, so that a test decides their
// outcomes whatever the real bodies do.
class BodyStandIn {
public:
  using Body = std::function<fyrne::Result<Any>(fyrne::ActionContext&)>;

  // The original function is remembered before it is overwritten. The type's function table is
  // shared, so the replacement holds for any run of this action type, from whichever queue or
  // facade, until the destructor puts the original back.
  BodyStandIn(const fyrne::TypeInfo& type, Body body) : m_type(type), m_saved(type.functions->callAsAction) {
    // The body goes into the table before the function pointer is switched, so a call that arrives
    // through the new pointer finds its entry.
    bodies()[type.id] = std::move(body);
    type.functions->callAsAction = &call;
  }
  ~BodyStandIn() {
    // The reverse of the constructor: first the original function returns, then the entry goes, so
    // no new call can look for a body already erased. The action itself should have finished by
    // then.
    m_type.functions->callAsAction = m_saved;
    bodies().erase(m_type.id);
  }
  BodyStandIn(const BodyStandIn&) = delete;
  BodyStandIn& operator=(const BodyStandIn&) = delete;

private:
  static std::map<fyrne::TypeId, Body>& bodies() {
    static std::map<fyrne::TypeId, Body> table;
    return table;
  }
  static fyrne::Result<Any> call(const Any& action, fyrne::ActionContext& context) {
    return bodies().at(action.type().id)(context);
  }

  const fyrne::TypeInfo& m_type;
  fyrne::Result<Any> (*m_saved)(const Any&, fyrne::ActionContext&);
};

// A Do action in a queue: its type name, its entity and, for the actions with a flag, that flag.
struct QueuedAction {
  std::string name;
  EntityId entity{0};
  // Holds forceUpdate for the partner and the asset sync. It is empty for other types, so a
  // comparison cannot mistake "has no such flag" for "not forced".
  std::optional<bool> flag;
  friend bool operator==(const QueuedAction&, const QueuedAction&) = default;
  friend std::ostream& operator<<(std::ostream& out, const QueuedAction& action) {
    out << action.name << " on " << static_cast<std::uint32_t>(action.entity);
    if (action.flag) {
      out << (*action.flag ? " (forced)" : " (not forced)");
    }
    return out;
  }
};

class AppControllerActionsTest : public AppControllerTest {
public:
  // The tests of this class find a controller that is already running and online. Those that need
  // a fresh one call SetUpController again after clearing the storage.
  void SetUp() override {
    AppControllerTest::SetUp();
    SetUpController();
  }

  // Lets the check functions of the end cases, which just hold a reference to the fixture, wait
  // for something.
  bool tickUntil(const std::function<bool()>& done) { return host().tickUntil(done); }

  // A started controller in kOnline without either tag, with usage statistics allowed so that
  // metrics are kept, and an empty telemetry buffer.
  void SetUpController() {
    startController();
    // A start without saved data adds both tags. They would steer the actions under test, for
    // example a Startup into the data import, so they go before the status is set.
    ASSERT_TRUE(storage().remove(m_root, typeInfo<model::RequireDataImportTag>().id));
    ASSERT_TRUE(storage().remove(m_root, typeInfo<model::RequireSyncTag>().id));
    setField<model::PrivacySettings>(m_root, "enableUsageStatistics", true);
    (void)m_telemetry->takeBuffered();
    setStatus(AppStatus::kOnline);
  }

  EntityId addPartner(long long id, bool associated) {
    const EntityId partner = storage().create();
    EXPECT_TRUE(storage().setParent(partner, m_root));
    cloud::model::Partner record;
    record.id = id;
    record.authAlias = "p" + std::to_string(id);
    EXPECT_TRUE(storage().assignOrUpdate(partner, record));
    if (associated) {
      // The association is what makes a partner's sync a forced one when the catalog is synced: a
      // partner without it is queued with false, one with it with true.
      EXPECT_TRUE(storage().assignOrUpdate(partner, cloud::model::PartnerUserAssociation{}));
    }
    return partner;
  }

  std::vector<QueuedAction> queued(std::string_view queue) {
    std::vector<QueuedAction> found;
    for (const fyrne::detail::AsyncActionThread* action : pending(queue)) {
      // The flag starts empty and is filled in below for the two sync types that have one.
      QueuedAction entry{std::string(action->action().type().name), action->entity(), std::nullopt};
      if (const auto* sync = action->action().tryGet<actions::DoSyncPartnerCatalog>()) {
        entry.flag = sync->forceUpdate;
      } else if (const auto* assets = action->action().tryGet<actions::DoSyncProductAssets>()) {
        entry.flag = assets->forceUpdate;
      }
      found.push_back(std::move(entry));
    }
    return found;
  }

  // Keeps "app" busy until the returned blocker's handle is cancelled.
  Blocker occupy(std::string_view queue) {
    // The returned copy shares its flags with the one in the queue, so the caller can watch it.
    // The queue given here stays busy until it is cancelled, which the tests do with cancelQueue
    // at their end.
    Blocker blocker;
    EXPECT_TRUE(runner().runAsync(queue, blocker));
    // Waits until the worker has really begun, so that whatever is queued next lines up behind a
    // running action.
    EXPECT_TRUE(host().tickUntil([&] { return blocker.running->load(); }));
    return blocker;
  }

  // Empty when the entity has no sync state at all, which is different from any of its phases.
  std::optional<CatalogSyncPhase> catalogPhase(EntityId entity) {
    auto read = storage().getField<&model::CatalogSyncState::phase>(entity);
    return read ? std::optional<CatalogSyncPhase>(*read) : std::nullopt;
  }
  std::optional<AssetSyncPhase> assetPhase(EntityId entity) {
    auto read = storage().getField<&model::AssetSyncState::phase>(entity);
    return read ? std::optional<AssetSyncPhase>(*read) : std::nullopt;
  }

  // The metrics recorded since the last look, as "name label=value ...".
  std::vector<std::string> metrics() {
    std::vector<std::string> found;
    // Taking the buffer drops the logs in it as well. A check that needs both has to take the
    // buffer once and read both lists from it, as the one for restored data does.
    for (const auto& item : m_telemetry->takeBuffered().metrics) {
      std::string text = item.name;
      if (item.labels) {
        for (const auto& [key, value] : *item.labels) {
          text += " " + key + "=" + value;
        }
      }
      found.push_back(std::move(text));
    }
    return found;
  }

  // Lines of the logger "app" at debug level and above.
  std::vector<LogLine> appLines() {
    // Leaves out the trace lines, which actions write about their ordinary progress, so that a
    // test can compare the rest exactly.
    std::vector<LogLine> found;
    for (const LogLine& line : m_log->linesOf("app")) {
      if (line.level >= LogLevel::kDebug) {
        found.push_back(line);
      }
    }
    return found;
  }
};

struct FacadeCase {
  const char* name;
  AppStatus status;
  bool importTag;
  Any action;
  LogLine line;
  bool onlyLine;  // the line is all that was logged at debug level and above
  // The "app" queue afterwards, as (type name, entity is the data root).
  std::vector<std::string> queue;
  AppStatus after;
};

TEST_F(AppControllerActionsTest, FacadeHooksCheckTheStatusAndQueueTheirDoAction) {
  const LogLevel kWarn = LogLevel::kWarning;
  // A refused action logs a warning, queues nothing and leaves the status alone. An accepted
  // Startup is the one that moves the status at once, to the import or to the connection depending
  // on the import tag; for the offline switch and the sign-in the status waits for the end of the
  // Do action.
  const FacadeCase cases[] = {
      {"startup while an update is required", AppStatus::kUpdateRequired, false, Any(actions::Startup{}),
       {"app", kWarn, "AppAction: Startup not possible right now"}, true, {}, AppStatus::kUpdateRequired},
      {"startup while unstable", AppStatus::kUnstable, false, Any(actions::Startup{}),
       {"app", kWarn, "AppAction: Startup not possible right now"}, true, {}, AppStatus::kUnstable},
      {"startup while shutting down", AppStatus::kShutdown, false, Any(actions::Startup{}),
       {"app", kWarn, "AppAction: Startup not possible right now"}, true, {}, AppStatus::kShutdown},
      {"startup with data to import", AppStatus::kAuthError, true, Any(actions::Startup{}),
       {"app", LogLevel::kInfo, "AppAction: Startup"}, false, {"DoRestoreAppData"}, AppStatus::kStartupDataImport},
      {"startup", AppStatus::kAuthError, false, Any(actions::Startup{}), {"app", LogLevel::kInfo, "AppAction: Startup"},
       false, {"DoLoginAndSync"}, AppStatus::kStartupConnect},
      {"offline mode with data to import", AppStatus::kConnectionError, true, Any(actions::SwitchToOfflineMode{}),
       {"app", kWarn, "AppAction: SwitchToOfflineMode not possible right now"}, true, {}, AppStatus::kConnectionError},
      {"online mode while unstable", AppStatus::kUnstable, false, Any(actions::SwitchToOnlineMode{}),
       {"app", kWarn, "AppAction: SwitchToOnlineMode not possible right now"}, true, {}, AppStatus::kUnstable},
      {"offline mode", AppStatus::kConnectionError, false, Any(actions::SwitchToOfflineMode{}),
       {"app", LogLevel::kDebug, "AppAction: SwitchToOfflineMode"}, true, {"DoSwitchToOfflineMode"},
       AppStatus::kConnectionError},
      {"login and sync", AppStatus::kConnectionError, false, Any(actions::LoginAndSync{}),
       {"app", LogLevel::kDebug, "AppAction: LoginAndSync"}, true, {"DoLoginAndSync"}, AppStatus::kConnectionError},
  };
  for (const FacadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have left its Do action queued. The tick after it lets the end
    // callbacks of the cancelled action run now, before this case sets its status, since they
    // could change that status.
    runner().cancelQueue("app", true);
    host().tick();
    setStatus(c.status);
    if (c.importTag) {
      ASSERT_TRUE(storage().assignOrUpdate(m_root, model::RequireDataImportTag{}));
    } else {
      (void)storage().remove(m_root, typeInfo<model::RequireDataImportTag>().id);
    }
    m_log->clear();

    // The run succeeds for refused actions too: a caller learns of a refusal from the log and the
    // unchanged status, not from the result.
    EXPECT_TRUE(runner().run(c.action, m_root)) << "the facade run succeeds";

    if (c.onlyLine) {
      EXPECT_EQ(appLines(), std::vector<LogLine>{c.line});
    } else {
      EXPECT_TRUE(m_log->contains(c.line)) << c.line;
    }
    std::vector<QueuedAction> expected;
    for (const std::string& name : c.queue) {
      expected.push_back({name, m_root, std::nullopt});
    }
    EXPECT_EQ(queued("app"), expected);
    EXPECT_EQ(status(), c.after);
    for (const QueuedAction& action : queued("app")) {
      if (action.name == "DoLoginAndSync") {
        // The front entry is the sign-in itself, as the queue was just compared with a list of
        // one.
        const auto* login = pending("app").front()->action().tryGet<actions::DoLoginAndSync>();
        ASSERT_NE(login, nullptr);
        // These sign-ins have to go on with the saved tokens. A code would turn them into the kind
        // that a redirect starts.
        EXPECT_FALSE(login->authCode.has_value() || login->referrerId.has_value()) << "a sign-in without a code";
      }
    }
  }
}

TEST_F(AppControllerActionsTest, LogoutCancelsTheUnfinishedTasksBeforeSigningOut) {
  std::vector<bool> cancelled;
  ASSERT_TRUE(runner().registerActionHook<actions::CancelUnfinishedProductTasks>(
      [&](fyrne::ActionContext*, const actions::CancelUnfinishedProductTasks& action) {
        // Expected to be false: signing out stops unfinished tasks of all kinds and not just the
        // downloads.
        cancelled.push_back(action.downloadTasksOnly);
        EXPECT_FALSE(runner().findInQueue<actions::DoLogout>("app")) << "the sign-out is queued after this";
      }));
  Blocker blocker = occupy("app");
  // Waits behind the blocker and has to be gone after the sign-out, which clears the queue before
  // it adds its own action.
  ASSERT_TRUE(runner().runAsync("app", Probe{}));

  EXPECT_TRUE(runner().run(Any(actions::Logout{}), m_root));

  EXPECT_EQ(cancelled, std::vector<bool>{false});
  // The blocker is still listed because it has been asked to stop but has not ended. DoLogout
  // takes its turn once the blocker is through.
  EXPECT_EQ(queued("app"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt}, {"DoLogout", m_root, std::nullopt}}))
      << "the queue was cancelled: only the running action is left, asked to stop";
  // The blocker still sleeps for 200 ms after it is asked to stop, so this holds just if the
  // facade returned without waiting. A waiting facade would freeze the interface.
  EXPECT_FALSE(blocker.ended->load()) << "without waiting for it";
  runner().cancelQueue("app", true);
}

// The list actions go on a queue of their own, "lists": a request of the cloud that runs on
// "app" or "asset" (and may hang) never holds them up.
TEST_F(AppControllerActionsTest, ListActionsReplaceTheQueuedDoActionOfTheirEntityOnTheirOwnQueue) {
  // A second entity, to show that a request replaces the queued action of the same type on the
  // same entity and not one on another entity.
  const EntityId partner = addPartner(3, false);
  Blocker cloud = occupy("app");
  Blocker assets = occupy("asset");
  Blocker lists = occupy("lists");
  // Ten requests in two rounds leave five actions behind the blocker: the second round replaces
  // what the first one queued.
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(runner().run(Any(actions::SortProductVariants{}), partner));
    EXPECT_TRUE(runner().run(Any(actions::SortProductVariants{}), m_root));
    EXPECT_TRUE(runner().run(Any(actions::FilterProductVariants{}), m_root));
    EXPECT_TRUE(runner().run(Any(actions::SortProductAssets{}), m_root));
    EXPECT_TRUE(runner().run(Any(actions::FilterProductAssets{}), m_root));
  }
  EXPECT_EQ(queued("lists"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt},
                                                        {"DoSortProductVariants", partner, std::nullopt},
                                                        {"DoSortProductVariants", m_root, std::nullopt},
                                                        {"DoFilterProductVariants", m_root, std::nullopt},
                                                        {"DoSortProductAssets", m_root, std::nullopt},
                                                        {"DoFilterProductAssets", m_root, std::nullopt}}));
  EXPECT_EQ(queued("app"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt}}));
  EXPECT_EQ(queued("asset"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt}}));
  // The queue is created with the same limit as the others, so a sort and a filter of one list
  // cannot run at the same time.
  EXPECT_EQ(runner().getQueue("lists").limit(), 1);
  EXPECT_TRUE(m_log->contains({"app", LogLevel::kTrace, "AppAction: SortProductVariants"}));
  for (const char* queue : {"app", "asset", "lists"}) {
    runner().cancelQueue(queue, true);
  }
}

TEST_F(AppControllerActionsTest, SaveUserDataGoesBehindTheRunningActionAndRestartsTheInterval) {
  recordRuns<actions::SaveUserData>("save");
  Blocker blocker = occupy("app");
  ASSERT_TRUE(runner().runAsync("app", Probe{}));
  // Stays below the interval, so no tick could have asked for a save yet and the one below comes
  // from the explicit request.
  m_now += 50s;

  EXPECT_TRUE(runner().run(Any(actions::SaveUserData{})));
  // The save overtakes the waiting Probe but not the running blocker.
  EXPECT_EQ(queued("app"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt},
                                                      {"DoSaveUserData", EntityId{0}, std::nullopt},
                                                      {"Probe", EntityId{0}, std::nullopt}}));
  // Forgets the explicit save, so that the list shows just what the ticks ask for.
  m_calls.clear();
  m_now += 30s;
  controller().tick();
  EXPECT_TRUE(m_calls.empty()) << "80 s after the start, but 30 s after the last save";
  // Now 61 s since the explicit save, so the next one is due. Had the interval run on from the
  // start, it would have come at the tick before.
  m_now += 31s;
  controller().tick();
  EXPECT_EQ(m_calls, (std::vector<HookCall>{{"save", EntityId{0}}}));
  runner().cancelQueue("app", true);
}

// The save stamps only the file's copy; a save that the facade started and that succeeded
// gives the live record its time, a failed one leaves it as it was.
TEST_F(AppControllerActionsTest, AFinishedUserDataSaveStampsTheLiveRecord) {
  // Reads the live record, not the file. A root without the record gives an empty time through the
  // default one.
  const auto savedAt = [&] { return get<model::AppData>(m_root).value_or(model::AppData{}).userSavedAt; };
  setStatus(AppStatus::kOffline);
  // An empty settings path makes the save fail, which covers the failing half of the rule without
  // damaging a file.
  testing::GuiTestHooks::setAppSettingsPath(fyrne::Path());
  EXPECT_TRUE(runner().run(Any(actions::SaveUserData{})));
  EXPECT_TRUE(host().tickUntil([&] { return pending("app").empty(); }));
  // One more tick after the queue has emptied, so that a stamp would have had its chance to arrive
  // before the test says there is none.
  host().tick();
  EXPECT_FALSE(savedAt().has_value()) << "a failed save is no save";

  useSettings("settings");
  const auto before = std::chrono::system_clock::now();
  EXPECT_TRUE(runner().run(Any(actions::SaveUserData{})));
  ASSERT_TRUE(host().tickUntil([&] { return savedAt().has_value(); }));
  // The stamp has to lie between the moment before the request and now, so a time taken over from
  // elsewhere would not pass.
  EXPECT_GE(*savedAt(), before);
  EXPECT_LE(*savedAt(), std::chrono::system_clock::now());
  EXPECT_TRUE(std::filesystem::exists(settingsFile("settings", "doravin.conf")));
}

// A whole save and a token save started in one pass, over and over, with a large catalog: after
// both the file holds every record of the whole save and the newest tokens, and no token save
// reads or writes the file on the main thread, where frames are due.
TEST_F(AppControllerActionsTest, TheTokenSaveAndTheWholeSaveTogetherLoseNothing) {
  // Many records make the whole save last long enough for a token save to fall into it, and many
  // rounds try different overlaps.
  constexpr long long kProducts = 3000;
  constexpr int kRounds = 40;
  const auto addProduct = [&](long long id) {
    model::LocalProductVariant local;
    local.variantId = id;
    local.partnerId = 3;
    local.versionId = id * 10;
    local.versionStr = "1.0.0";
    local.isComplete = true;
    local.installPath = fyrne::Path(fmt::format("/content/Brand {}/Product {}", id % 40, id));
    local.variant.variantId = id;
    local.variant.productId = id;
    local.variant.productName = fmt::format("Product {} of the large catalog", id);
    local.variant.brandName = fmt::format("Brand {}", id % 40);
    local.variant.thumbnailUrl = fmt::format("https://pictures.example/products/{}/thumbnail.png", id);
    local.variant.latestVersion = "1.0.0";
    local.variant.latestVersionId = id * 10;
    const EntityId entity = storage().create();
    ASSERT_TRUE(storage().setParent(entity, m_root));
    ASSERT_TRUE(storage().assignOrUpdate(entity, std::move(local)));
  };
  for (long long id = 1; id <= kProducts; ++id) {
    addProduct(id);
  }
  ASSERT_TRUE(storage().assignOrUpdate(m_root, cloud::model::AuthData{"access", "refresh-0"}));
  // Written directly and to the end, so that a token save has an existing file to put its tokens
  // into from the first round on.
  ASSERT_TRUE(runner().run(actions::DoSaveUserData{}).hasValue()) << "the file that takes the tokens";
  // Settles the first round of controller work, including a possible save of the tokens set above,
  // before the finalizer starts to count.
  host().tick();
  controller().tick();

  const std::thread::id mainThread = std::this_thread::get_id();
  auto tokenSavesOnMain = std::make_shared<std::atomic<int>>(0);
  auto tokenSaves = std::make_shared<std::atomic<int>>(0);
  // The finalizer sees the outcome on the thread that carried out the save, so comparing thread
  // ids shows whether a file was touched on the main thread. Its counters are shared and atomic
  // because it may run on a worker.
  ASSERT_TRUE(runner().registerActionFinalizer<actions::DoSaveUserTokens>(
      [=](const fyrne::ActionContext*, const actions::DoSaveUserTokens&, const fyrne::Result<Any>& outcome) {
        EXPECT_TRUE(outcome.hasValue()) << outcome.error().message();
        ++*tokenSaves;
        *tokenSavesOnMain += std::this_thread::get_id() == mainThread ? 1 : 0;
      }));
  const std::filesystem::path file = settingsFile("settings", "doravin.conf");
  const fyrne::detail::JsonSnapshotSchema schema = makeUserDataSchema();
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    // One product more in each round, so the file's content tells which save wrote it: after round
    // 5 it must hold 3005 products and the newest id is 3005. An older state written back over a
    // newer one would show in both numbers.
    addProduct(kProducts + round);
    // The whole save starts on its worker in this pass; tokens renewed meanwhile are saved a
    // moment later, a little later each round.
    ASSERT_TRUE(runner().run(Any(actions::SaveUserData{})));
    host().tick();
    // A new token for each round, for the same reason: "refresh-4" in the file after round 5 would
    // mean that the whole save had put the old tokens back.
    const std::string token = fmt::format("refresh-{}", round);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, cloud::model::AuthData{"access", token}));
    // Between 0 and 7 ms, depending on the round, so the token save meets the whole save at its
    // beginning, in its middle or after its end.
    std::this_thread::sleep_for(std::chrono::milliseconds(round % 8));
    // The controller notices the new tokens in its tick and queues their save on "tokens", a queue
    // apart from the whole save's "app". Both must be empty before the file is read.
    controller().tick();
    ASSERT_TRUE(host().tickUntil([&] { return pending("app").empty() && pending("tokens").empty(); }));

    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The result is a variant: the loaded file, or something else when reading fails, in which
    // case get_if gives null and the ASSERT ends the test.
    auto read = actions::detail::readDataFile(content, schema);
    auto* saved = std::get_if<actions::detail::LoadedDataFile>(&read);
    ASSERT_NE(saved, nullptr);
    long long products = 0;
    long long newest = 0;
    for (const fyrne::EntityHandle& handle : saved->storage->view<model::LocalProductVariant>(saved->root)) {
      ++products;
      newest = std::max(newest, saved->storage->get<model::LocalProductVariant>(handle.entity())->value()->variantId);
    }
    EXPECT_EQ(products, kProducts + round) << "the whole save's records are in the file";
    EXPECT_EQ(newest, kProducts + round);
    auto tokens = saved->storage->get<cloud::model::AuthData>(saved->root);
    ASSERT_TRUE(tokens.hasValue());
    EXPECT_EQ(tokens->value()->refresh_token, token);
    // A lost record would most likely be reported again in the rounds that follow, so the first
    // failure ends the loop.
    if (HasFailure()) {
      break;
    }
  }
  // At least one save for each round; more are allowed, since the count is about none being
  // skipped.
  EXPECT_GE(tokenSaves->load(), kRounds);
  EXPECT_EQ(tokenSavesOnMain->load(), 0);
}

TEST_F(AppControllerActionsTest, SyncCatalogQueuesTheUserCatalogFirstThenThePartners) {
  const EntityId plain = addPartner(1, false);
  const EntityId associated = addPartner(2, true);
  // Keeps what the facade queues in place, so that the order can be read off.
  Blocker blocker = occupy("app");

  // Offline the facade still logs its call, then a warning, and stops before it reaches the
  // partners. With an invalid entity the second line is an error instead, because that is a
  // mistake of the caller and not a state of the application.
  setStatus(AppStatus::kOffline);
  m_log->clear();
  EXPECT_TRUE(runner().run(Any(actions::SyncCatalog{}), m_root));
  EXPECT_EQ(appLines(), (std::vector<LogLine>{{"app", LogLevel::kDebug, "AppAction: SyncCatalog"},
                                              {"app", LogLevel::kWarning, "SyncCatalog not possible, not online"}}));
  EXPECT_EQ(queued("app").size(), 1U) << "nothing queued, not even for the partners";

  m_log->clear();
  EXPECT_TRUE(runner().run(Any(actions::SyncCatalog{}), EntityId{0}));
  EXPECT_EQ(appLines(), (std::vector<LogLine>{{"app", LogLevel::kDebug, "AppAction: SyncCatalog"},
                                              {"app", LogLevel::kError, "SyncCatalog called with invalid entity"}}));

  setStatus(AppStatus::kOnline);
  EXPECT_TRUE(runner().run(Any(actions::SyncCatalog{}), m_root));
  const std::vector<QueuedAction> found = queued("app");
  ASSERT_EQ(found.size(), 4U);
  EXPECT_EQ(found[0].name, "Blocker");
  EXPECT_EQ(found[1], (QueuedAction{"DoSyncUserCatalog", m_root, std::nullopt})) << "right behind the running action";
  std::vector<QueuedAction> partners(found.begin() + 2, found.end());
  // The order among the partners is not part of the rule, so they are compared sorted by entity.
  // The expected list relies on the partner created first having the smaller id.
  std::sort(partners.begin(), partners.end(), [](const auto& a, const auto& b) { return a.entity < b.entity; });
  EXPECT_EQ(partners, (std::vector<QueuedAction>{{"DoSyncPartnerCatalog", plain, false},
                                                 {"DoSyncPartnerCatalog", associated, true}}));
  for (const EntityId entity : {m_root, plain, associated}) {
    // The phase becomes pending when the action is queued, before anything has run, so a view can
    // show the coming sync at once.
    EXPECT_EQ(catalogPhase(entity), CatalogSyncPhase::kPending);
  }
  runner().cancelQueue("app", true);
}

TEST_F(AppControllerActionsTest, SyncProductAssetsRunsOnlyOnTheDataRoot) {
  const EntityId partner = addPartner(4, false);
  Blocker blocker = occupy("asset");
  actions::SyncProductAssets sync;
  // Marks the request, to show below that the queued Do action carries the version it was asked
  // for.
  sync.productVariantVersionId = 77;

  m_log->clear();
  EXPECT_TRUE(runner().run(Any(sync), partner));
  EXPECT_EQ(appLines(), (std::vector<LogLine>{{"app", LogLevel::kDebug, "AppAction: SyncProductAssets"},
                                              {"app", LogLevel::kError, "SyncProductAssets called with invalid entity"}}));
  EXPECT_EQ(queued("asset").size(), 1U);

  // Waits behind the blocker, to show that a requested asset sync goes in front of the waiting
  // actions.
  ASSERT_TRUE(runner().runAsync("asset", Probe{}));
  EXPECT_TRUE(runner().run(Any(sync), m_root));
  EXPECT_EQ(queued("asset"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt},
                                                        {"DoSyncProductAssets", m_root, true},
                                                        {"Probe", EntityId{0}, std::nullopt}}));
  // Index 1 is the place right behind the blocker, as the comparison above has just confirmed.
  const auto* queuedSync = pending("asset")[1]->action().tryGet<actions::DoSyncProductAssets>();
  ASSERT_NE(queuedSync, nullptr);
  EXPECT_EQ(queuedSync->productVariantVersionId, 77);
  EXPECT_EQ(assetPhase(m_root), AssetSyncPhase::kPending);
  runner().cancelQueue("asset", true);
}

// ---- end callbacks of the Do actions ----------------------------------------------------------

enum class Outcome { kSuccess, kFailure, kCancelledWhileRunning, kCancelledBeforeStart };

struct EndCase {
  const char* name;
  // Prepares the data root and partners; returns the entity the Do action runs on.
  std::function<EntityId(AppControllerActionsTest&)> prepare;
  // Gives the type whose body is replaced as well as the action to queue.
  Any action;
  std::string_view queue;
  // For a cancellation before the start: the facade action that queues the Do action.
  Any facade;
  Outcome outcome;
  Any payload;  // the success value or the error record
  // Runs on the main thread once the action has ended and its callbacks are through; the entity is
  // the one that prepare returned.
  std::function<void(AppControllerActionsTest&, EntityId)> check;
};

TEST_F(AppControllerActionsTest, EndCallbacksMoveTheStatusPhasesAndTags) {
  using T = AppControllerActionsTest;
  model::RestoreAppDataResult imported;
  imported.foundLegacyUserData = true;
  imported.importedLegacyUserData = true;
  imported.importedLocalProductVariantCount = 3;
  imported.skippedLocalProductVariantCount = 1;
  // Differs from the good import by product data that was found but could not be imported. That
  // changes the label foundProductData to true and raises the telemetry event from Information to
  // Error.
  model::RestoreAppDataResult failedImport = imported;
  failedImport.foundLegacyProductData = true;
  failedImport.legacyProductDataImportError = "bad cache";

  const auto root = [](T& t) { return t.m_root; };
  // A refusal left by an earlier sign-in, which the end of a sign-in or sign-out clears.
  const auto refusedBefore = [](T& t) {
    EXPECT_TRUE(t.storage().assignOrUpdate(t.m_root, refusal(400, "Invalid Grant")));
  };
  // One partner with and one without an association. A sign-in with a code forces the sync of
  // both; one without a code leaves both not forced.
  const auto twoPartners = [refusedBefore](T& t) {
    t.addPartner(1, false);
    t.addPartner(2, true);
    refusedBefore(t);
    return t.m_root;
  };
  const auto browsing = [refusedBefore](T& t) {
    refusedBefore(t);
    model::ProductBrowserViewState browser;
    // Set so that the sign-out has something to undo: the checks expect the selected partner to be
    // 0 and the availability filter to be kAll afterwards.
    browser.selectedPartnerId = 7;
    EXPECT_TRUE(t.storage().assignOrUpdate(t.m_root, browser));
    model::ProductListViewState list;
    list.availability = static_cast<AvailabilityFilter>(1);
    EXPECT_TRUE(t.storage().assignOrUpdate(t.m_root, list));
    return t.m_root;
  };
  // The tag marks a partner whose catalog must be synced. Without network, a failed sync of such a
  // partner takes the application to kConnectionError, while for a partner without the tag the
  // status stays kOnline.
  const auto partner = [](bool required) {
    return [required](T& t) {
      const EntityId entity = t.addPartner(5, false);
      if (required) {
        EXPECT_TRUE(t.storage().assignOrUpdate(entity, model::RequireSyncTag{}));
      }
      return entity;
    };
  };
  const auto importing = [](T& t) {
    EXPECT_TRUE(t.storage().assignOrUpdate(t.m_root, model::RequireDataImportTag{}));
    return t.m_root;
  };
  // Counts both partners and checks the flag on each. The pending phase is compared at the same
  // time, as it is set together with the queueing.
  const auto partnerSyncs = [](bool forced) {
    return [forced](T& t, EntityId) {
      std::vector<QueuedAction> partners;
      for (const QueuedAction& action : t.queued("app")) {
        if (action.name == "DoSyncPartnerCatalog") {
          partners.push_back(action);
          EXPECT_EQ(t.catalogPhase(action.entity), CatalogSyncPhase::kPending);
        }
      }
      EXPECT_EQ(partners.size(), 2U);
      for (const QueuedAction& action : partners) {
        EXPECT_EQ(action.flag, forced);
      }
    };
  };
  // The upload a sign-in starts runs on its own queue and may end before the check: its runs are
  // counted instead of looked for in the queue.
  auto uploads = std::make_shared<std::atomic<int>>(0);
  // The common end of both sign-ins. With a code the user may be a new one, so the root gets the
  // sync tag and the partners a forced sync; without a code neither happens.
  const auto signedIn = [partnerSyncs, uploads](bool withCode) {
    return [=](T& t, EntityId) {
      EXPECT_EQ(t.status(), AppStatus::kOnline);
      EXPECT_EQ(t.m_calls, (std::vector<HookCall>{{"save", EntityId{0}}}));
      EXPECT_EQ(t.has<model::RequireSyncTag>(t.m_root), withCode) << "added only for a sign-in with a code";
      partnerSyncs(withCode)(t, t.m_root);
      EXPECT_EQ(t.catalogPhase(t.m_root), CatalogSyncPhase::kPending) << "the user catalog waits for its partners";
      EXPECT_EQ(t.metrics(), std::vector<std::string>{"quillomere_loginAndSync_total"});
      EXPECT_TRUE(t.m_log->contains({"app", LogLevel::kInfo, "Login and sync finished successfully"}));
      EXPECT_FALSE(t.has<common::model::AuthError>(t.m_root)) << "no refusal is left to tell";
      EXPECT_TRUE(t.tickUntil([&] { return uploads->load() == 1; })) << "a sign-in sends what waits at once";
    };
  };
  const auto statusIs = [](AppStatus expected) {
    return [expected](T& t, EntityId) { EXPECT_EQ(t.status(), expected); };
  };
  // The same check serves a sign-out that succeeded, failed, was cancelled while running or was
  // cancelled before it started: in each case the user counts as signed out and the view's choices
  // are reset.
  const auto signedOut = [](T& t, EntityId) {
    EXPECT_EQ(t.status(), AppStatus::kAuthError);
    EXPECT_EQ(t.get<model::ProductBrowserViewState>(t.m_root)->selectedPartnerId, 0);
    EXPECT_EQ(t.get<model::ProductListViewState>(t.m_root)->availability, AvailabilityFilter::kAll);
    EXPECT_FALSE(t.has<common::model::AuthError>(t.m_root)) << "signed out by choice: no refusal to tell";
  };
  // A sign-in that a server refused has ended: the refusal stays for the sign-in view.
  const auto signInEnded = [](std::string instigator) {
    return [instigator](T& t, EntityId) {
      EXPECT_EQ(t.status(), AppStatus::kAuthError);
      const std::optional<common::model::AuthError> kept = t.get<common::model::AuthError>(t.m_root);
      ASSERT_TRUE(kept);
      EXPECT_EQ(kept->details, "Invalid Grant (invalid_grant: grant request is invalid)");
      EXPECT_TRUE(t.m_log->contains({"app", LogLevel::kWarning,
                                     "The sign-in ended: " + instigator +
                                         " was refused with HTTP 400: Invalid Grant (invalid_grant: grant request is "
                                         "invalid)"}));
    };
  };
  const auto partnerFailed = [](AppStatus expected) {
    // The failure is shown in two places, on the partner and on the root. The status depends on
    // whether the partner's sync was required, so the caller passes it in.
    return [expected](T& t, EntityId entity) {
      EXPECT_EQ(t.catalogPhase(entity), CatalogSyncPhase::kNetworkError);
      EXPECT_EQ(t.catalogPhase(t.m_root), CatalogSyncPhase::kNetworkError) << "the user catalog misses its products";
      EXPECT_EQ(t.status(), expected);
      EXPECT_TRUE(t.m_log->mentions("app", "Sync partner catalog failed: "));
    };
  };
  // The expectations after an import that ended by itself, even with an error: the tag goes, so
  // the import is not tried again, and the start goes on with the sign-in. Just the metrics and
  // the event differ between the cases.
  const auto restored = [](std::vector<std::string> metrics, std::optional<std::string> event) {
    return [=](T& t, EntityId) {
      EXPECT_FALSE(t.has<model::RequireDataImportTag>(t.m_root));
      EXPECT_EQ(t.status(), AppStatus::kStartupConnect) << "on to SwitchToOnlineMode";
      EXPECT_TRUE(t.runner().findInQueue<actions::DoLoginAndSync>("app", t.m_root));
      // Taken once, because metrics and logs leave the buffer together and a second call would
      // find neither.
      const cloud::actions::ApiSendTelemetry taken = t.m_telemetry->takeBuffered();
      std::vector<std::string> counted;
      for (const auto& item : taken.metrics) {
        std::string text = item.name;
        for (const auto& [key, value] : item.labels.value_or(fyrne::Dictionary<std::string>{})) {
          text += " " + key + "=" + value;
        }
        counted.push_back(std::move(text));
      }
      EXPECT_EQ(counted, metrics);
      std::vector<std::string> events;
      for (const auto& item : taken.logs) {
        events.push_back(item.level + " " + item.message);
      }
      EXPECT_EQ(events, event ? std::vector<std::string>{*event} : std::vector<std::string>{});
    };
  };
  // The labels as the dictionary keeps them, by key.
  const std::string restoreLabels =
      " foundProductData={} foundUserData=true importedProductData=false importedUserData=true "
      "importedVariantCount=3 skippedVariantCount=1";
  const auto labels = [&](std::string_view productData) {
    std::string text = restoreLabels;
    text.replace(text.find("{}"), 2, productData);
    return "quillomere_restoreAppData_total" + text;
  };

  // Two actions occur with several ends. A sign-out leads to the same state however it ends. A
  // restore goes on to the sign-in after success and failure alike, but a cancelled one keeps its
  // tag and its status, so that the import can still be made later.
  const EndCase cases[] = {
      {"sign-in", twoPartners, Any(actions::DoLoginAndSync{}), "app", {}, Outcome::kSuccess, {}, signedIn(false)},
      {"sign-in with a code", twoPartners, Any(actions::DoLoginAndSync{std::string("c"), std::string()}), "app", {},
       Outcome::kSuccess, {}, signedIn(true)},
      {"sign-in refused", root, Any(actions::DoLoginAndSync{}), "app", {}, Outcome::kFailure,
       Any(common::model::AuthError{}),
       [](T& t, EntityId) {
         EXPECT_EQ(t.status(), AppStatus::kAuthError);
         EXPECT_FALSE(t.has<common::model::AuthError>(t.m_root)) << "nothing was refused by a server: no tokens";
       }},
      {"sign-in refused by the sign-in server", root, Any(actions::DoLoginAndSync{}), "app", {}, Outcome::kFailure,
       Any(refusal(400, "Invalid Grant (invalid_grant: grant request is invalid)")), signInEnded("DoLoginAndSync")},
      {"partner sync whose renewal was refused", partner(false), Any(actions::DoSyncPartnerCatalog{}), "app", {},
       Outcome::kFailure, Any(refusal(400, "Invalid Grant (invalid_grant: grant request is invalid)")),
       signInEnded("DoSyncPartnerCatalog")},
      {"sign-in without network", root, Any(actions::DoLoginAndSync{}), "app", {}, Outcome::kFailure,
       Any(common::model::NetworkError{}), statusIs(AppStatus::kConnectionError)},
      {"sign-in cancelled", root, Any(actions::DoLoginAndSync{}), "app", {}, Outcome::kCancelledWhileRunning, {},
       [](T& t, EntityId) {
         EXPECT_EQ(t.status(), AppStatus::kOnline);
         EXPECT_TRUE(t.m_log->contains({"app", LogLevel::kTrace, "Login and sync was canceled"}));
       }},
      {"sign-out", browsing, Any(actions::DoLogout{}), "app", {}, Outcome::kSuccess, {}, signedOut},
      {"sign-out failed", browsing, Any(actions::DoLogout{}), "app", {}, Outcome::kFailure,
       Any(common::model::NetworkError{}), signedOut},
      {"sign-out cancelled while running", browsing, Any(actions::DoLogout{}), "app", {},
       Outcome::kCancelledWhileRunning, {}, signedOut},
      {"sign-out cancelled before it started", browsing, Any(actions::DoLogout{}), "app", Any(actions::Logout{}),
       Outcome::kCancelledBeforeStart, {}, signedOut},
      {"optional partner sync without network", partner(false), Any(actions::DoSyncPartnerCatalog{}), "app", {},
       Outcome::kFailure, Any(common::model::NetworkError{}), partnerFailed(AppStatus::kOnline)},
      {"required partner sync without network", partner(true), Any(actions::DoSyncPartnerCatalog{}), "app", {},
       Outcome::kFailure, Any(common::model::NetworkError{}), partnerFailed(AppStatus::kConnectionError)},
      {"partner sync",
       [partner](T& t) {
         // The lists' queue is busy, so that the sorting and filtering the end asks for stay queued.
         (void)t.occupy("lists");
         // A required partner, so that the check can see a successful sync take the tag away.
         return partner(true)(t);
       },
       Any(actions::DoSyncPartnerCatalog{true}), "app", {}, Outcome::kSuccess, {},
       [](T& t, EntityId entity) {
         EXPECT_EQ(t.catalogPhase(entity), CatalogSyncPhase::kComplete);
         EXPECT_FALSE(t.has<model::RequireSyncTag>(entity));
         EXPECT_EQ(t.queued("app"), (std::vector<QueuedAction>{{"DoSyncUserCatalog", t.m_root, std::nullopt}}));
         EXPECT_EQ(t.queued("lists"), (std::vector<QueuedAction>{{"Blocker", EntityId{0}, std::nullopt},
                                                                {"DoSortProductVariants", entity, std::nullopt},
                                                                {"DoFilterProductVariants", entity, std::nullopt}}))
             << "the partner's list is sorted and filtered beside the user catalog's sync";
         EXPECT_EQ(t.metrics(), std::vector<std::string>{"quillomere_syncPartnerCatalog_total forced=true partner=5"});
       }},
      {"user catalog merged after a partner's sync failed",
       [](T& t) {
         // Gives the partner the failed phase directly, without running a sync. The user catalog's
         // own sync then succeeds, and the root is still expected to show the partner's error.
         model::setCatalogSyncPhase(&t.storage(), t.addPartner(5, false), CatalogSyncPhase::kUnknownError);
         return t.m_root;
       },
       Any(actions::DoSyncUserCatalog{}), "app", {}, Outcome::kSuccess, {},
       [](T& t, EntityId entity) {
         EXPECT_EQ(t.catalogPhase(entity), CatalogSyncPhase::kUnknownError) << "the partner's failure stays shown";
       }},
      {"partner sync cancelled", partner(false), Any(actions::DoSyncPartnerCatalog{}), "app", {},
       Outcome::kCancelledWhileRunning, {},
       [](T& t, EntityId entity) { EXPECT_EQ(t.catalogPhase(entity), CatalogSyncPhase::kCancelled); }},
      {"restore cancelled before it started", importing, Any(actions::DoRestoreAppData{}), "app",
       Any(actions::RestoreAppData{}), Outcome::kCancelledBeforeStart, {},
       [](T& t, EntityId) {
         EXPECT_TRUE(t.has<model::RequireDataImportTag>(t.m_root));
         EXPECT_EQ(t.status(), AppStatus::kStartupDataImport);
         EXPECT_TRUE(t.pending("app").empty()) << "no sign-in follows";
         EXPECT_TRUE(t.m_log->contains({"app", LogLevel::kTrace, "Restore app data was canceled"}));
       }},
      {"restore failed", importing, Any(actions::DoRestoreAppData{}), "app", {}, Outcome::kFailure,
       Any(ProbeError{"no home"}), restored({}, std::nullopt)},
      {"restore without earlier data", importing, Any(actions::DoRestoreAppData{}), "app", {}, Outcome::kSuccess,
       Any(model::RestoreAppDataResult{}),
       restored({"quillomere_restoreAppData_total foundProductData=false foundUserData=false importedProductData=false "
                 "importedUserData=false importedVariantCount=0 skippedVariantCount=0"},
                std::nullopt)},
      {"restore of earlier data", importing, Any(actions::DoRestoreAppData{}), "app", {}, Outcome::kSuccess,
       Any(imported),
       restored({labels("false")}, "Information Imported legacy data from previous installation: ud true iud true "
                                   "fpd false ipd false ivc 3 svc 1 - ude \"OK\" - pde \"OK\"")},
      {"restore with an import error", importing, Any(actions::DoRestoreAppData{}), "app", {}, Outcome::kSuccess,
       Any(failedImport),
       restored({labels("true")}, "Error Imported legacy data from previous installation: ud true iud true fpd true "
                                  "ipd false ivc 3 svc 1 - ude \"OK\" - pde \"bad cache\"")},
      {"asset sync", [](T& t) {
         EXPECT_TRUE(t.storage().assignOrUpdate(t.m_root, model::AssetListViewState{}));
         return t.m_root;
       },
       Any(actions::DoSyncProductAssets{}), "asset", {}, Outcome::kSuccess, Any(12),
       [](T& t, EntityId entity) {
         EXPECT_EQ(t.assetPhase(entity), AssetSyncPhase::kComplete);
         EXPECT_EQ(t.metrics(), std::vector<std::string>{"quillomere_syncProductAssets_total"});
         t.m_calls.clear();
         // The new assets are not sorted by the callback itself. It leaves that to the next tick,
         // which runs the sort before the filter.
         t.controller().tick();
         EXPECT_EQ(t.m_calls, (std::vector<HookCall>{{"sort assets", entity}, {"filter assets", entity}}))
             << "the next tick sorts and filters the new list";
         t.m_calls.clear();
         // After the sync, a change of the filter text asks for a filter run and not for another
         // sort, which shows that the observers tell the fields apart.
         t.setField<model::AssetListViewState>(entity, "textFilter", std::string("kick"));
         t.controller().tick();
         EXPECT_EQ(t.m_calls, (std::vector<HookCall>{{"filter assets", entity}})) << "the observers watch the entity";
       }},
  };

  recordRuns<actions::SaveUserData>("save");
  // Counts the uploads that a sign-in starts and reports each as sent, so no failure lengthens the
  // controller's wait.
  ASSERT_TRUE(runner().registerActionHook<actions::FlushTelemetry>(
      [uploads](fyrne::ActionContext*, const actions::FlushTelemetry&) {
        ++*uploads;
        return true;
      }));
  recordRuns<actions::SortProductAssets>("sort assets");
  recordRuns<actions::FilterProductAssets>("filter assets");
  // Every change the callbacks make reaches the storage from the main thread.
  std::atomic<int> offMain{0};
  fyrne::UpdateObserver changes;
  // The observer is the test's own and independent of the controller. It stays connected to the
  // storage through all cases and is pointed at the new root by watch().
  changes.setStorage(&storage());
  const auto watch = [&] {
    // Clearing the storage gives each case a new root, so the old connection is dropped before the
    // next is made. The scope takes in the children because some callbacks change the partners
    // below the root.
    changes.disconnectAll();
    changes.connect(m_root, fyrne::TypeId{0}, fyrne::FieldId{0}, fyrne::ObserverScope::kSelfAndChildren);
  };
  struct OffMainCounter {
    // A pointer to the counter, so it does not matter whether the observer calls this object or a
    // copy of it.
    std::atomic<int>* count;
    void operator()(EntityId) const {
      if (!fyrne::debug::ProfilerUtil::isMainThread()) {
        ++*count;
      }
    }
  } counter{&offMain};
  (void)changes.onEntityChange().connect<&OffMainCounter::operator()>(counter);

  int caseIndex = 0;
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    runner().cancelQueue("app", true);
    runner().cancelQueue("asset", true);
    runner().cancelQueue("lists", true);
    // Lets the callbacks of the cancelled actions run while the previous controller still exists.
    host().tick();
    // What the previous case's end callbacks queued (a save of the user data) may have started
    // in the tick that finished its action, and written before it was canceled: each case
    // starts with settings of its own, so that none finds saved data.
    useSettings("settings-" + std::to_string(++caseIndex));
    // The same order as in the start cases: the controller goes before the storage is cleared,
    // then the root is fetched, then a new controller starts on it.
    m_controller.reset();
    storage().clear();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    SetUpController();
    // Comes before watch() and the clearing below, so that the changes, calls and log lines of the
    // preparation do not count as the work of the callbacks.
    const EntityId entity = c.prepare(*this);
    watch();
    m_calls.clear();
    m_log->clear();
    // An upload left over from the previous case must be gone before the counter is set back to
    // zero, or it could be counted for this case.
    runner().cancelQueue(actions::kTelemetryUploadQueue, true);
    offMain = 0;
    *uploads = 0;

    auto started = std::make_shared<std::atomic<bool>>(false);
    // Destroyed at the end of the round, after the check, so the next case finds the real body
    // unless it replaces it again. The flag started tells the test that the worker has entered the
    // body.
    BodyStandIn body(c.action.type(), [&c, started](fyrne::ActionContext& context) -> fyrne::Result<Any> {
      started->store(true);
      switch (c.outcome) {
        case Outcome::kSuccess:
          return c.payload;
        case Outcome::kFailure:
          return fyrne::Error(Any(c.payload));
        default:
          // Both cancelled outcomes end up here. For the one before the start the body must not be
          // entered at all, which the flag checks; otherwise it polls until the request to stop
          // arrives.
          while (context.shouldRun()) {
            std::this_thread::sleep_for(1ms);
          }
          return fyrne::Error("Action was canceled");
      }
    });
    if (c.facade.empty()) {
      ASSERT_TRUE(runner().runAsync(c.queue, c.action, entity));
    } else {
      // The facade is used here because it also does what precedes the action, such as setting
      // kStartupDataImport for a restore; the check then shows how much of that a cancellation
      // leaves in place. Its own recorded calls are cleared afterwards.
      ASSERT_TRUE(runner().run(c.facade, entity));
      m_calls.clear();
    }
    // Finds the action by queue, type and entity, which works the same whether it was queued
    // directly or by the facade.
    auto handle = runner().findInQueue(c.queue, c.action.type().id, entity);
    ASSERT_TRUE(handle);
    switch (c.outcome) {
      case Outcome::kCancelledBeforeStart:
        // No tick has passed since the action was queued, so it is still waiting. The tick after
        // the cancellation delivers the end callbacks, though the body has not run.
        handle->cancel(false);
        host().tick();
        EXPECT_FALSE(started->load());
        break;
      case Outcome::kCancelledWhileRunning:
        // Without this wait the cancellation could reach an action that is still waiting, and the
        // case would repeat the one before the start.
        ASSERT_TRUE(host().tickUntil([&] { return started->load(); }));
        handle->cancel(false);
        [[fallthrough]];
      default:
        ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
    }
    c.check(*this, entity);
    EXPECT_EQ(offMain.load(), 0) << "a callback changed the storage off the main thread";
  }
  // Takes the observer off the storage before the counter it reports to goes out of scope.
  changes.setStorage(nullptr);
}

// ---- after the controller is gone -------------------------------------------------------------

TEST_F(AppControllerActionsTest, NothingOfTheControllerRunsAfterItIsDestroyed) {
  fyrne::net::test::LoopbackHttpServer server;
  fyrne::net::actions::HttpGet get;
  get.url = server.url("/bytes/10");
  // Any finished request will do: it is the controller's finalizer for HTTP requests that records
  // the one metric. This first run proves that the same request, repeated below, would be noticed.
  ASSERT_TRUE(runner().run(Any(get)));
  ASSERT_EQ(m_telemetry->takeBuffered().metrics.size(), 1U) << "the finalizer records while the controller lives";

  m_controller.reset();
  // Set after the controller is gone and used as a marker: a sign-out that still had its end
  // callback would turn it into kAuthError.
  setStatus(AppStatus::kOnline);
  m_log->clear();
  // The facade actions still run and succeed without the controller, but their bodies queue
  // nothing: it is the controller's hooks that turn them into Do actions.
  for (const Any& facade : {Any(actions::Logout{}), Any(actions::SaveUserData{}), Any(actions::SyncCatalog{})}) {
    EXPECT_TRUE(runner().run(facade, m_root));
  }
  EXPECT_TRUE(pending("app").empty()) << "no hook ran";
  // Queued directly, since no facade does it now. This time the real body runs, and its end is
  // awaited so that a leftover callback would have had its chance.
  auto logout = runner().runAsync("app", actions::DoLogout{}, m_root);
  ASSERT_TRUE(logout);
  ASSERT_TRUE(host().tickUntil([&] { return logout->isFinished(); }));
  ASSERT_TRUE(runner().run(Any(get)));

  EXPECT_EQ(status(), AppStatus::kOnline) << "no end callback ran";
  EXPECT_TRUE(m_telemetry->takeBuffered().metrics.empty()) << "no finalizer recorded";
  EXPECT_TRUE(m_log->linesOf("app").empty());
}

}  // namespace
}  // namespace qeth::app
