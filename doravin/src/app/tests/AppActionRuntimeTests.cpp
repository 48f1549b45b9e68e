// The application's actions run through the real action runner: their operations, their own
// work, and where a nested action runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/actions/Startup.h"
#include "app/actions/data/GetLogPath.h"
#include "app/actions/data/GetPrivacyPolicyUrl.h"
#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/SavePartnerData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/DestroyProductTask.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/SetConflictResolutionPolicyForFile.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/model/AppState.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ActionState.h"
#include "support/AppTestHost.h"
#include "support/TempFolder.h"

namespace qeth::app {
namespace {

using fyrne::Any;
using fyrne::typeInfo;

// An action whose body a test supplies, to start nested actions from a worker thread.
struct NestingProbe {
  // Must be set before the action runs, as calling an empty std::function throws.
  std::function<void(fyrne::ActionContext&)> body;
  void operator()(fyrne::ActionContext& context) const { body(context); }
};

// An empty type whose sole use is to give bindModule a module to register the probe under.
struct ProbeModule {};

// Adds the probe action to the type database and keeps an ActionState of its own, so that tests
// can either run actions through the runner or call an action's operations directly with a context
// from contextFor.
class AppActionRuntimeTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    // The worker flag lets the probe's body stay on the worker thread when it is started with
    // runAsync, which the test of nested actions relies on.
    db().bindModule<ProbeModule>("appProbe", [](fyrne::TypeDb& typeDb) {
      typeDb.registerAction<NestingProbe>("NestingProbe", fyrne::TypeOptions::kWorkerSafe);
    });
    // Contexts from contextFor point at m_state, so it needs its runner before a test asks for
    // one.
    m_state.runner = &runner();
  }
  void TearDown() override {
    // The settings path is set through static calls and does not go away with the fixture; without
    // the reset one test's path would reach the next test.
    testing::GuiTestHooks::resetHooks();
    AppRuntimeTest::TearDown();
  }

  fyrne::ActionRunner& runner() { return host().runner(); }

  // A context of a run on the main storage for `entity`, to call an operation directly.
  std::unique_ptr<fyrne::ActionContext> contextFor(fyrne::EntityId entity) {
    // The context keeps a pointer to m_state, so it must not outlive the fixture.
    return std::make_unique<fyrne::ActionContext>(&m_state, &storage(), nullptr, entity, nullptr);
  }

  // Puts the status on the entity that carries SingletonTag, replacing an earlier one. A failing
  // ASSERT in here leaves this helper but not the test that called it.
  void setStatus(AppStatus status) {
    const fyrne::EntityId root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().assignOrUpdate<model::AppState>(root, model::AppState{status}).hasValue());
  }

  // Outlives the System, whose shutdown saves into it.
  fyrne::vfs::test::TempFolder m_settings;

private:
  fyrne::detail::ActionState m_state;
};

// An action's operations accept the action either as a plain value or inside an engaged optional.
// Anything else is refused with "Invalid Action type" before the body runs, and hasValue gives the
// same verdict as callAsAction.
TEST_F(AppActionRuntimeTest, ActionOperationsFindTheActionValueByWhatTheAnyHolds) {
  const fyrne::TypeFunctions& create = *typeInfo<actions::CreateProductTask>().functions;
  const fyrne::TypeFunctions& pause = *typeInfo<actions::PauseProductTask>().functions;
  const std::unique_ptr<fyrne::ActionContext> ownedContext = contextFor(fyrne::EntityId{0});
  fyrne::ActionContext& context = *ownedContext;
  {
    // Both calls are expected to fail, but in the body, as a default CreateProductTask cannot
    // succeed here. Equal messages that differ from the type refusal show that the body was
    // reached in both forms.
    const fyrne::Result<Any> plain = create.callAsAction(Any(actions::CreateProductTask{}), context);
    const fyrne::Result<Any> engaged =
        create.callAsAction(Any(std::optional<actions::CreateProductTask>(actions::CreateProductTask{})), context);
    ASSERT_FALSE(plain);
    ASSERT_FALSE(engaged);
    EXPECT_EQ(engaged.error().message(), plain.error().message());
    EXPECT_NE(plain.error().message(), "Invalid Action type") << "the body ran";
    EXPECT_TRUE(create.hasValue(Any(std::optional<actions::CreateProductTask>(actions::CreateProductTask{}))));

    struct Refused {
      const char* name;
      const fyrne::TypeFunctions& functions;
      Any value;
    };
    // The last row hands PauseProductTask's operations a StartProductTask value: a filled Any is
    // not enough, the held type has to match.
    Refused refused[] = {
        {"empty optional", create, Any(std::optional<actions::CreateProductTask>())},
        {"empty Any", create, Any()},
        {"another action's value", pause, Any(actions::StartProductTask{})},
    };
    for (const Refused& c : refused) {
      SCOPED_TRACE(c.name);
      const fyrne::Result<Any> result = c.functions.callAsAction(c.value, context);
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), "Invalid Action type");
      EXPECT_FALSE(c.functions.hasValue(c.value));
    }

    const fyrne::Result<Any> started =
        typeInfo<actions::Startup>().functions->callAsAction(Any(actions::Startup{}), context);
    ASSERT_TRUE(started);
    // Startup has a void result, so its success is an empty Any whose type is the invalid type
    // info, while the type info of the action itself names void as the result type.
    EXPECT_TRUE(started->empty());
    EXPECT_EQ(&started->type(), &fyrne::TypeInfo::invalid());
    EXPECT_EQ(typeInfo<actions::Startup>().resultType, &typeInfo<void>());

    const fyrne::Result<Any> canceled =
        typeInfo<actions::CancelProductTask>().functions->callAsAction(Any(actions::CancelProductTask{}), context);
    ASSERT_TRUE(canceled);
    // In contrast to Startup, success here carries a value, a Nothing, so the two kinds of
    // empty-handed success can be told apart.
    EXPECT_NE(canceled->tryGet<fyrne::Nothing>(), nullptr);
  }
}

// Decisions are keyed by the text received, sorted; a path that is not absolute records nothing.
TEST_F(AppActionRuntimeTest, ConflictDecisionsAreRecordedUnderTheTextReceived) {
  using model::FileConflictResolutionData;
  using Policy = ExistingFilesPolicy;
  const fyrne::EntityId task = storage().create();
  // Six decisions leave three entries: the second replaces the first, the third counts as a key of
  // its own because paths are not normalised, and the last two are not absolute. The Windows path
  // counts as absolute on this platform too.
  const std::pair<const char*, Policy> steps[] = {
      {"/content/brand/b.wav", Policy::kSkip},
      {"/content/brand/b.wav", Policy::kOverwrite},  // the same key: replaced
      {"/content//brand/b.wav", Policy::kSkip},      // another spelling of the same file
      {"C:\\Content\\Brand\\a.wav", Policy::kSkip},
      {"brand/c.wav", Policy::kOverwrite},
      {"", Policy::kOverwrite},
  };
  for (const auto& [filePath, policy] : steps) {
    SCOPED_TRACE(filePath);
    const fyrne::Result<Any> ran = runner().run(Any(actions::SetConflictResolutionPolicyForFile{filePath, policy}), task);
    // The run succeeds for the relative and the empty path as well; they are passed over without
    // an error.
    ASSERT_TRUE(ran) << ran.error().message();
  }
  std::vector<std::pair<std::string, Policy>> recorded;
  for (const auto& entry : storage().get<FileConflictResolutionData>(task)->value()->perFilePolicy) {
    recorded.emplace_back(entry.key, entry.value);
  }
  // The order is by character: "/content//" comes before "/content/b" because '/' sorts before
  // 'b', and "C:" follows as 'C' sorts after '/'.
  EXPECT_EQ(recorded, (std::vector<std::pair<std::string, Policy>>{{"/content//brand/b.wav", Policy::kSkip},
                                                                   {"/content/brand/b.wav", Policy::kOverwrite},
                                                                   {"C:\\Content\\Brand\\a.wav", Policy::kSkip}}));

  const fyrne::EntityId relativeOnly = storage().create();
  ASSERT_TRUE(runner().run(Any(actions::SetConflictResolutionPolicyForFile{"brand/c.wav", Policy::kSkip}), relativeOnly));
  // The record exists although its one decision was passed over: the component is assigned even
  // when nothing goes into it.
  EXPECT_TRUE(storage().get<FileConflictResolutionData>(relativeOnly)->value()->perFilePolicy.empty());

  // An id this far above the last one created belongs to no entity here. Comparing the number of
  // records before and after shows that the refused run left none behind.
  const fyrne::EntityId missing{static_cast<std::uint32_t>(task) + 100};
  const unsigned long long before = storage().count(fyrne::EntityId{0}, typeInfo<FileConflictResolutionData>().id);
  const fyrne::Result<Any> refused =
      runner().run(Any(actions::SetConflictResolutionPolicyForFile{"/x/a.wav", Policy::kSkip}), missing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Entity not found");
  EXPECT_EQ(storage().count(fyrne::EntityId{0}, typeInfo<FileConflictResolutionData>().id), before);
}

// A task's components go; the local product and the catalog records stay.
TEST_F(AppActionRuntimeTest, DestroyingATaskRemovesItsComponentsOnly) {
  using namespace model;
  const fyrne::EntityId full = storage().create();
  // Taking the component by value lets assignOrUpdate deduce its type. A failing ASSERT leaves the
  // lambda alone, and the test goes on.
  const auto put = [this](fyrne::EntityId entity, auto component) {
    ASSERT_TRUE(storage().assignOrUpdate(entity, std::move(component)).hasValue());
  };
  put(full, LocalProductVariant{});
  put(full, ProductVariant{});
  put(full, ProductTask{});
  put(full, ProductTaskSuspendedTag{});
  put(full, ProductTaskCompletedTag{});
  put(full, ProductTaskCleanupTag{});
  put(full, ProductTaskError{});
  put(full, ProductInstallData{});
  put(full, FileConflictResolutionData{});
  // Has install data but no ProductTask, to show that the clean-up does not depend on the task
  // component being there.
  const fyrne::EntityId planOnly = storage().create();
  put(planOnly, ProductInstallData{});
  // Destroyed before the action runs: the run must still succeed, and it must not bring the entity
  // back.
  const fyrne::EntityId gone = storage().create();
  put(gone, ProductTask{});
  ASSERT_TRUE(storage().destroy(gone));

  for (const fyrne::EntityId entity : {full, planOnly, gone}) {
    const fyrne::Result<Any> ran = runner().run(Any(actions::DestroyProductTask{}), entity);
    ASSERT_TRUE(ran) << ran.error().message();
  }
  std::vector<fyrne::TypeId> kept = storage().getTypes(full);
  // Both lists are sorted so that the comparison does not depend on the order in which getTypes
  // reports the components.
  std::sort(kept.begin(), kept.end());
  std::vector<fyrne::TypeId> expected = {typeInfo<LocalProductVariant>().id, typeInfo<ProductVariant>().id};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept, expected);
  EXPECT_TRUE(storage().getTypes(planOnly).empty());
  EXPECT_FALSE(storage().contains(gone));
}

TEST_F(AppActionRuntimeTest, SavingIsRefusedOutsideTheLoadedStates) {
  // Counted by a hook on the action, so a run that is refused before its hooks leaves the number
  // unchanged.
  int saves = 0;
  ASSERT_TRUE(runner().registerActionHook<actions::SaveUserData>(
      [&](fyrne::ActionContext*, const actions::SaveUserData&) { ++saves; }));
  int allowed = 0;
  for (std::uint32_t value = 0; value <= 10; ++value) {
    const auto status = static_cast<AppStatus>(value);
    SCOPED_TRACE(value);
    setStatus(status);
    const bool savable = status == AppStatus::kOffline || status == AppStatus::kOnline || status == AppStatus::kShutdown;
    // Grows in step with `saves`. Comparing the two totals in each round catches a hook that ran
    // for a refused status as well as one that did not run for an allowed one.
    allowed += savable ? 1 : 0;
    const fyrne::Result<Any> saved = runner().run(Any(actions::SaveUserData{}), fyrne::EntityId{0});
    EXPECT_EQ(saved.hasValue(), savable);
    if (!savable) {
      EXPECT_EQ(saved.error().message(), "App status not suitable for saving user data");
    }
    EXPECT_EQ(saves, allowed) << "the hook runs only after the check passed";
  }
  // Makes sure the loop met all three savable statuses; if one had a value above 10, the rounds
  // would pass without having tried it.
  EXPECT_EQ(allowed, 3);

  // SavePartnerData is tried with a single status, to show that it has a check and a message of
  // its own.
  setStatus(AppStatus::kStartupConnect);
  const fyrne::Result<Any> partner = runner().run(Any(actions::SavePartnerData{}), fyrne::EntityId{0});
  ASSERT_FALSE(partner);
  EXPECT_EQ(partner.error().message(), "App status not suitable for saving partner data");
}

// The gate checks the application status first and the task second. The entity has no task
// throughout, so changing the status alone moves the failure from the first check to the second.
TEST_F(AppActionRuntimeTest, TaskActionsPassThePreconditionGate) {
  const fyrne::EntityId entity = storage().create();
  setStatus(AppStatus::kUnknown);
  const fyrne::Result<Any> refused = runner().run(Any(actions::StartProductTask{}), entity);
  ASSERT_FALSE(refused);
  // The gate's typed record reaches the caller unchanged.
  const auto* record = refused.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->details, "Invalid application state");
  EXPECT_EQ(record->severity, fyrne::LogLevel::kFatal);

  // With a suitable status the first check passes, and the missing ProductTask is now what stops
  // both actions.
  setStatus(AppStatus::kOnline);
  for (const Any& action : {Any(actions::StartProductTask{}), Any(actions::PauseProductTask{})}) {
    SCOPED_TRACE(action.type().name);
    const fyrne::Result<Any> noTask = runner().run(action, entity);
    ASSERT_FALSE(noTask);
    const auto* missing = noTask.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->details, "Product task not found");
  }
}

TEST_F(AppActionRuntimeTest, LogFolderLiesInTheSettingsFolder) {
  testing::GuiTestHooks::setAppSettingsPath(fyrne::Path("/home/user/.local/share/Brenthaval/Doravin"));
  EXPECT_EQ(runner().run(actions::GetLogPath{}).text(), "/home/user/.local/share/Brenthaval/Doravin/logs");
  // Without a settings folder the result is an invalid path, not a bare "/logs".
  testing::GuiTestHooks::setAppSettingsPath(fyrne::Path());
  EXPECT_FALSE(runner().run(actions::GetLogPath{}).valid());
}

// One probe on a worker thread starts four nested actions. Each records the thread it ran on: two
// are expected on the worker, and SaveUserData and Startup on the main thread.
TEST_F(AppActionRuntimeTest, NestedActionsRunOnTheWorkerOnlyWithTheWorkerFlag) {
  // The start runs Startup itself; the hooks below see only the runs of the probe. The
  // application controller saves the user data into the settings folder.
  testing::GuiTestHooks::setAppSettingsPath(m_settings.path());
  ASSERT_TRUE(host().system().start());
  // Waiting until the start has settled keeps its own Startup run away from the hooks registered
  // below.
  ASSERT_TRUE(host().tickUntil([&] { return testing::startSettled(host().system()); }));
  // SaveUserData is refused unless the status allows saving, and its hook would then not run.
  setStatus(AppStatus::kOnline);
  // Atomic because the worker writes some of these while the main thread reads them. A default id
  // stands for no thread, so a hook that did not run fails its comparison at the end.
  std::atomic<std::thread::id> addressThread;
  std::atomic<std::thread::id> createThread;
  std::atomic<std::thread::id> saveThread;
  std::atomic<std::thread::id> startupThread;
  ASSERT_TRUE(runner().registerActionHook<actions::GetPrivacyPolicyUrl>(
      [&](fyrne::ActionContext*, const actions::GetPrivacyPolicyUrl&) { addressThread = std::this_thread::get_id(); }));
  // Without a product the task is refused, so its thread is seen by a finalizer, which runs where
  // the body ran, whatever the outcome.
  ASSERT_TRUE(runner().registerActionFinalizer<actions::CreateProductTask>(
      [&](const fyrne::ActionContext*, const actions::CreateProductTask&, const fyrne::Result<Any>&) {
        createThread = std::this_thread::get_id();
      }));
  ASSERT_TRUE(runner().registerActionHook<actions::SaveUserData>(
      [&](fyrne::ActionContext*, const actions::SaveUserData&) { saveThread = std::this_thread::get_id(); }));
  ASSERT_TRUE(runner().registerActionHook<actions::Startup>(
      [&](fyrne::ActionContext*, const actions::Startup&) { startupThread = std::this_thread::get_id(); }));

  std::atomic<std::thread::id> workerThread;
  std::atomic<bool> saved = false;
  // Captures the locals by reference, which holds because the test keeps ticking until the probe
  // has finished.
  NestingProbe probe{[&](fyrne::ActionContext& context) {
    workerThread = std::this_thread::get_id();
    (void)context.run(Any(actions::GetPrivacyPolicyUrl{}), fyrne::EntityId{0});
    (void)context.run(Any(actions::CreateProductTask{}), fyrne::EntityId{0});
    // The worker receives the result of an action that runs on the main thread, so the main thread
    // has to keep ticking meanwhile; tickUntil below does that.
    saved = context.run(Any(actions::SaveUserData{}), fyrne::EntityId{0}).hasValue();
    (void)context.run(Any(actions::Startup{}), fyrne::EntityId{0});
  }};
  auto handle = runner().runAsync("appTest", std::move(probe), fyrne::EntityId{0});
  ASSERT_TRUE(handle) << handle.error().message();
  bool done = false;
  handle->onResult([&](const fyrne::Result<fyrne::Nothing>&) { done = true; });
  ASSERT_TRUE(host().tickUntil([&] { return done; }));

  // If the probe had run on the main thread, the comparisons with workerThread below would prove
  // nothing.
  EXPECT_NE(workerThread.load(), std::this_thread::get_id());
  EXPECT_EQ(addressThread.load(), workerThread.load()) << "an action with the worker flag runs on the worker";
  EXPECT_EQ(createThread.load(), workerThread.load()) << "CreateProductTask runs on the worker";
  EXPECT_TRUE(saved);
  EXPECT_EQ(saveThread.load(), std::this_thread::get_id()) << "SaveUserData is deferred to the main thread";
  EXPECT_EQ(startupThread.load(), std::this_thread::get_id()) << "Startup is deferred to the main thread";
  // The deferred actions were taken from this queue and none was left waiting.
  EXPECT_EQ(runner().queueSize("_autodefer"), 0u);
}

// Sets an environment variable for the lifetime of the guard.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    // getenv returns a pointer into the environment, which the setenv below may invalidate, so the
    // old text is copied first.
    if (const char* old = std::getenv(name)) {
      m_old = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  // A copy would restore the variable a second time, possibly after a later change.
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    // The optional keeps a variable that was unset apart from one that was empty: the first is
    // removed again, the second gets its empty text back.
    if (m_old) {
      ::setenv(m_name, m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name);
    }
  }

private:
  // Keeps the pointer without copying the name, so the name must outlive the guard; the string
  // literals used below do.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST_F(AppActionRuntimeTest, SystemDefaultsAndFixedAddresses) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("doravin-temp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    // TMPDIR is set as well, to a different folder, so the expectation below shows that the cache
    // folder is the one used. Both guards end with this block, before the folder is removed.
    const ScopedEnvironment tmpdir("TMPDIR", folder.string());
    const ScopedEnvironment cache("XDG_CACHE_HOME", (folder / "cache").string());
    // The user's own subfolder of the user's cache folder.
    const fyrne::Path temp = runner().run(actions::GetSystemDefaultTempPath{});
    // For user id 1000 this is "cache/fyrne-1000" below the test's folder. The expected text
    // passes through fyrne::Path too, so both sides are written in the same form.
    EXPECT_EQ(temp.text(), fyrne::Path((folder / "cache" / ("fyrne-" + std::to_string(::geteuid()))).string()).text());
  }
  std::filesystem::remove_all(folder);

  const std::string address = runner().run(actions::GetPrivacyPolicyUrl{});
  // Checks the scheme and leaves the rest open, so the address can change without breaking the
  // test.
  EXPECT_TRUE(address.starts_with("https://")) << address;
}

}  // namespace
}  // namespace qeth::app
