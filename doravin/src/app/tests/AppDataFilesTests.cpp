// The user and partner data files: what the save actions write and what LoadAppData makes of it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/base_sink.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/DoSaveUserTokens.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/RestoreAppDataResult.h"
#include "app/model/UserDataFromBackupTag.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "common/model/InternalError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Logger.h"
#include "fyrne/Serializer.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/detail/ScratchStorage.h"
#include "support/AppTestHost.h"
#include "support/SerializationFixture.h"
#include "support/TaskStepChecks.h"
#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using fyrne::EntityId;
using fyrne::typeInfo;
using model::AppData;
using model::LocalProductVariant;
using model::ProductTask;

// Keeps the lines of the logger "app" while it is installed.
class AppLogCapture : public spdlog::sinks::base_sink<std::mutex> {
public:
  // Returns a copy made under the sink's own mutex, so a test can keep the list while the logger
  // goes on adding lines. Tests take its size before an action and compare it afterwards, because
  // the list is not emptied during a test.
  std::vector<std::string> warnings() {
    std::lock_guard lock(mutex_);
    return m_warnings;
  }

protected:
  // spdlog's base_sink calls this with mutex_ already held. Locking it again here would deadlock,
  // as std::mutex is not recursive.
  void sink_it_(const spdlog::details::log_msg& message) override {
    // Both conditions must hold: the logger's name is exactly "app" and the level is exactly warn.
    // Info and error lines are left out, so the counts in the tests are counts of warnings alone.
    if (std::string_view(message.logger_name.data(), message.logger_name.size()) == "app" &&
        message.level == spdlog::level::warn) {
      // The payload is a view into the logger's buffer that is good for this call only, so the
      // text is copied into a string.
      m_warnings.emplace_back(message.payload.data(), message.payload.size());
    }
  }
  void flush_() override {}

private:
  std::vector<std::string> m_warnings;
};

// Members are public: the case tables below prepare files through them.
class AppDataFilesTest : public testing::AppRuntimeTest {
public:
  // Points the settings path into the test's temporary folder without creating the settings folder
  // there. The first test relies on that folder being absent until a save makes it.
  void SetUp() override {
    AppRuntimeTest::SetUp();
    testing::GuiTestHooks::setAppSettingsPath(settings());
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    setStatus(AppStatus::kOnline);
    m_log = std::make_shared<AppLogCapture>();
    fyrne::addLogSink(m_log);
  }
  void TearDown() override {
    // Taken out here so that the lines of later tests do not land in this test's capture.
    fyrne::detail::distributingSink()->remove_sink(m_log);
    testing::GuiTestHooks::resetHooks();
    AppRuntimeTest::TearDown();
  }

  fyrne::Path settings() const { return m_folder.path("Brenthaval/Doravin"); }
  // An empty name gives the settings folder itself, which is how the tests check for it, create it
  // and remove it.
  fs::path native(std::string_view name) const { return m_folder.native("Brenthaval/Doravin") / name; }
  std::string fileText(std::string_view name) const {
    return m_folder.read(fmt::format("Brenthaval/Doravin/{}", name));
  }
  // Makes the folder first, since a test may place a file before a save has created it.
  void writeFile(std::string_view name, std::string_view content) {
    fs::create_directories(native(""));
    m_folder.write(fmt::format("Brenthaval/Doravin/{}", name), content);
  }
  std::vector<std::string> fileNames() const { return m_folder.names("Brenthaval/Doravin"); }

  fyrne::ActionRunner& runner() { return host().runner(); }
  fyrne::Result<fyrne::Nothing> saveUser() { return runner().run(actions::DoSaveUserData{}); }
  fyrne::Result<fyrne::Nothing> savePartner() { return runner().run(actions::DoSavePartnerData{}); }
  fyrne::Result<fyrne::Nothing> load() { return runner().run(actions::LoadAppData{}); }

  void setStatus(AppStatus status) { put(m_root, model::AppState{status}); }

  // The ASSERT ends this helper alone, not the test that called it. A failed put is still recorded
  // as fatal, so a caller that must not go on has to ask HasFatalFailure().
  template <typename T>
  void put(EntityId entity, T value) {
    ASSERT_TRUE(storage().assignOrUpdate(entity, std::move(value)).hasValue());
  }
  // ASSERT needs a function returning void, so a failed read is reported with EXPECT and a
  // default-constructed T is returned. The test then goes on with that empty value, and later
  // mismatches may only follow from the first failure.
  template <typename T>
  T get(EntityId entity) {
    auto read = storage().get<T>(entity);
    EXPECT_TRUE(read.hasValue()) << typeInfo<T>().name << ": " << (read ? "" : read.error().message());
    return read ? *read->value() : T{};
  }
  template <typename T>
  bool has(EntityId entity) {
    return storage().has(entity, typeInfo<T>().id);
  }
  EntityId child(EntityId parent) {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, parent).hasValue());
    return entity;
  }

  // A product item below the data root.
  EntityId product(long long variantId, std::string versionStr, bool isComplete) {
    LocalProductVariant local;
    local.variantId = variantId;
    local.partnerId = 3;
    // Ids are derived from variantId so that a test can tell which version it sees: variant 21 has
    // versionId 210 and latestVersionId 2100. Without a version string the id is 0. The emptiness
    // test has to stand before the next line, which moves the string away.
    local.versionId = versionStr.empty() ? 0 : variantId * 10;
    local.versionStr = std::move(versionStr);
    local.isComplete = isComplete;
    local.variant.variantId = variantId;
    local.variant.productName = fmt::format("Product {}", variantId);
    local.variant.latestVersion = "9.9.9";
    local.variant.latestVersionId = variantId * 100;
    local.installPath = fyrne::Path(fmt::format("/content/{}", variantId));
    const EntityId entity = child(m_root);
    put(entity, local);
    return entity;
  }

  // Settings, a token, two products with tasks, a partner with a catalog entry, and a component of
  // a type that is never saved.
  void populate() {
    put(m_root, model::DownloadSettings{fyrne::Path("/data/content"), fyrne::Path("/data/temp"),
                                        ProductFolderStructure::kBrandProduct, false, 3});
    put(m_root, cloud::model::AuthData{"access", "refresh"});
    // Stands in the root here and in both products below, so that the save tests can show it is
    // left out at either level of the document.
    put(m_root, model::RestoreAppDataResult{});
    for (const long long id : {11, 12}) {
      // Both products are complete and still carry a suspended task in the process stage, the
      // combination whose task and tag the round trip expects to come back.
      const EntityId item = product(id, "1.0.0", true);
      ProductTask task;
      task.stage = ProductTaskStage::kProcess;
      task.existingFilesPolicy = ExistingFilesPolicy::kSkip;
      put(item, task);
      put(item, model::ProductTaskSuspendedTag{});
      put(item, model::RestoreAppDataResult{});
    }
    // The partner's id 3 is the partnerId that product() gives its items. Its catalog entry shares
    // variant id 11 with an installed product but holds a ProductVariant, not a
    // LocalProductVariant, and lies below the partner, so
    // childrenWith<LocalProductVariant>(m_root) finds two entities and not three.
    const EntityId partner = child(m_root);
    cloud::model::Partner acme;
    acme.id = 3;
    acme.displayName = "Acme";
    put(partner, acme);
    const EntityId entry = child(partner);
    model::ProductVariant variant;
    variant.variantId = 11;
    variant.productName = "Kit";
    put(entry, variant);
  }

  // Every child of `parent`, in child order.
  std::vector<EntityId> childrenOf(EntityId parent) {
    // The view names no component type, unlike the one in childrenWith(), so an entity that lost
    // its LocalProductVariant is still listed. The test of the loaded items needs this to match
    // children to rows by position.
    std::vector<EntityId> found;
    for (const fyrne::EntityHandle& handle : fyrne::detail::BasicStorageView<0, fyrne::EntityHandle>(
             storage().view(parent, fyrne::TypeId{0}, fyrne::detail::ViewFlavour<0>{}))) {
      found.push_back(handle.entity());
    }
    return found;
  }

  // The children of `parent` holding T, in child order.
  template <typename T>
  std::vector<EntityId> childrenWith(EntityId parent) {
    // The view covers the direct children of `parent`: catalog entries are found by passing the
    // partner, not the root.
    std::vector<EntityId> found;
    for (const fyrne::EntityHandle& handle : storage().view<T>(parent)) {
      found.push_back(handle.entity());
    }
    return found;
  }

  // A fresh start: the storage holds the data root with its status alone.
  void restart() {
    // Clearing the storage ends every entity, the root included, so m_root is fetched anew and ids
    // kept from before must not be used. Files on disk stay as they are, which is what makes this
    // a restart. The status is set again because the save actions refuse to work in kStartup.
    storage().clear();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    setStatus(AppStatus::kOnline);
  }

  fyrne::vfs::test::TempFolder m_folder;
  // Replaced by restart(), so tests read it afresh after each restart instead of keeping a copy.
  EntityId m_root{0};
  std::shared_ptr<AppLogCapture> m_log;
};

// Decodes with Python's msgpack instead of the program's own Serializer, so an encoding mistake
// shared by its writer and reader would still show. When decoding does not work, the reason is
// reported and JSON null returned; the callers' is_object() assertion then stops the test.
nlohmann::json decodedByPython(const std::string& bytes) {
  const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  fyrne::testing::ForeignDecode decoded = fyrne::testing::decodeWithPython(data, "msgpack");
  EXPECT_TRUE(decoded.document.has_value()) << decoded.skipReason;
  return decoded.document.value_or(nullptr);
}

// Masked to the nine read, write and execute bits. A set-group-id bit that a folder takes over
// from its parent would otherwise break the exact comparisons.
fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

TEST_F(AppDataFilesTest, UserSaveWritesTheRootAndItsProductsForTheOwnerOnly) {
  populate();
  ASSERT_FALSE(fs::exists(native(""))) << "the settings folder is made by the save";
  ASSERT_TRUE(saveUser().hasValue());

  // Components appear as keys named after their types: those of the root at the top level, those
  // of each child in its own object under "items".
  const nlohmann::json root = decodedByPython(fileText("doravin.conf"));
  ASSERT_TRUE(root.is_object()) << root.dump();
  ASSERT_TRUE(root.contains("AppData"));
  EXPECT_TRUE(root["AppData"].contains("userSavedAt")) << "the file records when it was written";
  EXPECT_FALSE(get<AppData>(m_root).userSavedAt.has_value()) << "the storage's record keeps its value";
  EXPECT_EQ(root["AuthData"]["refresh_token"], "refresh");
  EXPECT_FALSE(root.contains("RestoreAppDataResult"));
  // populate() gives the root three children, two products and a partner, so a save that took
  // every child would write 3 items.
  ASSERT_EQ(root["items"].size(), 2U) << "one item per product; the partner is none";
  for (const nlohmann::json& item : root["items"]) {
    EXPECT_TRUE(item.contains("LocalProductVariant"));
    EXPECT_FALSE(item.contains("RestoreAppDataResult"));
  }

  EXPECT_EQ(modeOf(native("doravin.conf")), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(modeOf(native("")), fs::perms::owner_all);
  // The parent folder did not exist either, so the save has to restrict each folder level it
  // creates, not just the last one.
  EXPECT_EQ(modeOf(m_folder.native("Brenthaval")), fs::perms::owner_all);
  EXPECT_EQ(fileNames(), std::vector<std::string>{"doravin.conf"}) << "no temporary file is left";
}

TEST_F(AppDataFilesTest, PartnerSaveWritesEachPartnerWithItsCatalog) {
  populate();
  ASSERT_TRUE(savePartner().hasValue());
  const nlohmann::json root = decodedByPython(fileText("partner.conf"));
  ASSERT_TRUE(root.is_object()) << root.dump();
  EXPECT_TRUE(root["AppData"].contains("partnerSavedAt"));
  // No user save has run in this test, so the record holds no such time and the partner save must
  // not add one of its own.
  EXPECT_FALSE(root["AppData"].contains("userSavedAt")) << root["AppData"].dump();
  ASSERT_EQ(root["items"].size(), 1U) << "the products are no partners";
  EXPECT_EQ(root["items"][0]["Partner"]["displayName"], "Acme");
  // The catalog entry is a child of the partner, not of the root. It is therefore nested under the
  // partner's own "entities" key and does not raise the item count above.
  ASSERT_EQ(root["items"][0]["entities"].size(), 1U);
  EXPECT_EQ(root["items"][0]["entities"][0]["ProductVariant"]["productName"], "Kit");
  EXPECT_FALSE(root.contains("RestoreAppDataResult"));
  EXPECT_EQ(modeOf(native("partner.conf")), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AppDataFilesTest, SavesRefusedBeforeTouchingTheFile) {
  populate();
  // Plain marker texts stand in both files, so any write by a refused save would show in the
  // comparison at the end.
  writeFile("doravin.conf", "earlier content");
  writeFile("partner.conf", "earlier partners");

  setStatus(AppStatus::kStartup);
  auto user = saveUser();
  ASSERT_FALSE(user.hasValue());
  EXPECT_EQ(user.error().message(), "App status not suitable for saving user data");
  auto partner = savePartner();
  ASSERT_FALSE(partner.hasValue());
  EXPECT_EQ(partner.error().message(), "App status not suitable for saving partner data");

  // Saving is accepted in this status, as the last line of the test shows, so the refusal that
  // follows comes from the empty settings path and not from the status.
  setStatus(AppStatus::kShutdown);
  testing::GuiTestHooks::setAppSettingsPath(fyrne::Path());
  auto noFolder = saveUser();
  ASSERT_FALSE(noFolder.hasValue());
  EXPECT_EQ(noFolder.error().message(), "App settings path is invalid or not available");

  // Canceled before the document is built: nothing is written.
  testing::GuiTestHooks::setAppSettingsPath(settings());
  // The action is called directly with a hand-built context instead of through the runner, so that
  // it finds itself canceled from its first step. The settings path is valid again by now, which
  // leaves cancellation as the reason for the refusal.
  fyrne::detail::ActionState state;
  state.runner = &runner();
  state.running = 0;
  fyrne::ActionContext canceled(&state, &storage(), nullptr, EntityId{0}, nullptr);
  auto stopped = actions::DoSaveUserData{}(canceled);
  ASSERT_FALSE(stopped.hasValue());
  EXPECT_EQ(stopped.error().message(), "Action was canceled");

  EXPECT_EQ(fileText("doravin.conf"), "earlier content");
  EXPECT_EQ(fileText("partner.conf"), "earlier partners");
  EXPECT_TRUE(savePartner().hasValue()) << "the partner save does not test for cancellation; kShutdown saves";
}

// Tokens go into the saved file in every status, also while the live data is half made (a sync
// under way at start-up): the file keeps its other records as they were saved and loads with the
// new tokens. A missing file, or one that holds no user data of this program, is left as it is.
TEST_F(AppDataFilesTest, TokensAloneReachTheSavedFileInEveryStatus) {
  populate();
  ASSERT_TRUE(saveUser().hasValue());
  (void)product(13, "1.0.0", true);
  // The live data now differs from the saved file in two visible ways: three products instead of
  // two, and another content path. If the token save wrote live data, the item count in the loop
  // or the path check after the reload would show it.
  put(m_root, model::DownloadSettings{fyrne::Path("/half/made"), fyrne::Path("/data/temp"),
                                      ProductFolderStructure::kBrandProduct, false, 5});
  std::string token;
  for (const AppStatus status : {AppStatus::kStartup, AppStatus::kStartupDataImport, AppStatus::kStartupConnect,
                                 AppStatus::kAuthError, AppStatus::kOnline}) {
    SCOPED_TRACE(static_cast<int>(status));
    setStatus(status);
    // Each status gets its own token. With one shared text, a round that wrote nothing would still
    // pass on what the round before had left in the file.
    token = fmt::format("renewed-{}", static_cast<int>(status));
    put(m_root, cloud::model::AuthData{"access", token});
    const fyrne::Result<fyrne::Nothing> written = runner().run(actions::DoSaveUserTokens{});
    ASSERT_TRUE(written.hasValue()) << written.error().message();
    const nlohmann::json root = decodedByPython(fileText("doravin.conf"));
    ASSERT_TRUE(root.is_object()) << root.dump();
    EXPECT_EQ(root["AuthData"]["refresh_token"], token);
    EXPECT_EQ(root["items"].size(), 2U) << "the live product list went into the file";
    EXPECT_EQ(modeOf(native("doravin.conf")), fs::perms::owner_read | fs::perms::owner_write);
  }
  // The loop ends with kOnline, so `token` holds that round's text and the file must load with it.
  // The other records have to be those of the one full save, made before the live data was
  // changed.
  restart();
  const fyrne::Result<fyrne::Nothing> loaded = load();
  ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
  EXPECT_EQ(get<cloud::model::AuthData>(m_root).refresh_token, token);
  EXPECT_EQ(get<model::DownloadSettings>(m_root).defaultContentPath, fyrne::Path("/data/content"));
  EXPECT_EQ(childrenWith<LocalProductVariant>(m_root).size(), 2U);

  for (const char* content : {static_cast<const char*>(nullptr), "not user data"}) {
    SCOPED_TRACE(content == nullptr ? "no file" : content);
    // Clears away what the step before left: the saved file in the first round. fs::remove reports
    // a missing file by its return value, so it is fine if there is nothing to delete.
    fs::remove(native("doravin.conf"));
    if (content != nullptr) {
      writeFile("doravin.conf", content);
    }
    const fyrne::Result<fyrne::Nothing> written = runner().run(actions::DoSaveUserTokens{});
    ASSERT_FALSE(written.hasValue());
    EXPECT_EQ(written.error().message(), "No saved user data to take the tokens");
    // With no file the action must not create one, since a file holding tokens alone would not be
    // the user's data. With an unreadable one it must leave the bytes alone.
    EXPECT_EQ(fs::exists(native("doravin.conf")), content != nullptr);
    if (content != nullptr) {
      EXPECT_EQ(fileText("doravin.conf"), content);
    }
  }
}

// The data root's entities after a save, a fresh start and a load.
class AppDataRoundTripTest : public AppDataFilesTest {
protected:
  // Writes both files, wipes the storage and loads. Its ASSERTs end only this helper, so the tests
  // ask HasFatalFailure() after the call before they read any entity.
  void saveAndReload(bool asJsonText = false) {
    ASSERT_TRUE(saveUser().hasValue());
    ASSERT_TRUE(savePartner().hasValue());
    // Rewrites the user file as JSON text with the same content, to show that the load takes
    // either encoding. The partner file stays as it was saved.
    if (asJsonText) {
      const std::string bytes = fileText("doravin.conf");
      auto document = fyrne::Serializer::decodeBinary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                                      fyrne::BinaryFormat::kMessagePack);
      ASSERT_TRUE(document.hasValue());
      auto text = fyrne::Serializer::dumpJson(*document, true);
      ASSERT_TRUE(text.hasValue());
      writeFile("doravin.conf", *text);
    }
    // Must be read before restart(), which destroys the record. It shows what the two saves did to
    // the live AppData, as opposed to what they wrote into the files.
    m_saved = *storage().get<AppData>(m_root)->value();
    restart();
    auto loaded = load();
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
  }

  AppData m_saved;
};

TEST_F(AppDataRoundTripTest, SettingsTokensProductsAndCatalogComeBack) {
  for (const bool asJsonText : {false, true}) {
    SCOPED_TRACE(asJsonText ? "JSON text" : "MessagePack");
    // The second round starts from the entities loaded in the first. Without this restart
    // populate() would add to them, and the root would hold four products instead of two.
    restart();
    populate();
    saveAndReload(asJsonText);
    if (HasFatalFailure()) {
      return;
    }
    const auto settings = get<model::DownloadSettings>(m_root);
    EXPECT_EQ(settings.defaultContentPath, fyrne::Path("/data/content"));
    EXPECT_EQ(settings.maxConcurrentDownloads, 3);
    EXPECT_EQ(get<cloud::model::AuthData>(m_root).refresh_token, "refresh");
    // populate() had put this component on the root before the save, so its absence shows that it
    // did not travel through the file.
    EXPECT_FALSE(has<model::RestoreAppDataResult>(m_root));

    const auto items = childrenWith<LocalProductVariant>(m_root);
    ASSERT_EQ(items.size(), 2U);
    for (const EntityId item : items) {
      EXPECT_EQ(get<LocalProductVariant>(item).versionStr, "1.0.0");
      EXPECT_EQ(get<ProductTask>(item).stage, ProductTaskStage::kProcess);
      EXPECT_TRUE(has<model::ProductTaskSuspendedTag>(item)) << "a task in the process stage keeps its tags";
    }
    const auto partners = childrenWith<cloud::model::Partner>(m_root);
    ASSERT_EQ(partners.size(), 1U);
    EXPECT_EQ(childrenWith<model::ProductVariant>(partners[0]).size(), 1U);
  }
}

TEST_F(AppDataRoundTripTest, LoadedRecordIsThisBuildsWithTheFilesSaveTimes) {
  // The files keep whole seconds.
  const fyrne::TimePoint partnerTime{std::chrono::seconds(1'700'000'000)};
  // The build fields are given values that differ from the running build's, so the load has to
  // replace them. The partner time is kept by contrast: one field set follows the program, the
  // other follows the file.
  AppData older;
  older.buildNumber = 50;
  older.buildHash = "OLD";
  older.partnerSavedAt = partnerTime;
  put(m_root, older);
  // Rounded down like the time in the file. A save at 5.7 seconds is stored as 5, which would lie
  // before an unrounded start of 5.6 and fail the comparison below.
  const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  saveAndReload();
  ASSERT_FALSE(HasFatalFailure());
  const AppData loaded = get<AppData>(m_root);
  EXPECT_EQ(loaded.buildNumber, 92);
  EXPECT_EQ(loaded.buildHash, "PROD92W-2-2");
  ASSERT_TRUE(loaded.userSavedAt.has_value());
  EXPECT_GE(*loaded.userSavedAt, before) << "the time of the user save";
  EXPECT_LE(*loaded.userSavedAt, std::chrono::system_clock::now());
  // saveAndReload() also ran a partner save, which stamped the partner file with the present time.
  // The value expected here is the older one from the user file, so the load takes the whole
  // record from there.
  EXPECT_EQ(loaded.partnerSavedAt, partnerTime) << "as the user file held it";
  EXPECT_FALSE(m_saved.userSavedAt.has_value()) << "the saves stamped their copies only";
}

TEST_F(AppDataRoundTripTest, SavedItemsAreBroughtIntoShape) {
  // The first fields describe the item to save, the last three what it must look like after the
  // load. Checks that follow from the input, such as the version or ProductInstallData, have no
  // field of their own.
  struct Row {
    const char* name;
    std::string versionStr;
    bool isComplete;
    std::optional<ProductTaskStage> stage;  // none: no task
    bool suspended;
    // Expected after the load.
    bool keepsLocal;
    bool cleanupTag;
    bool suspendedTag;
  };
  // Four rows start with the suspended tag, and it outlives the load in the process row alone. The
  // cleanup task has it exchanged for the cleanup tag, and an item without a task simply loses it,
  // whether complete or not.
  const Row rows[] = {
      {"empty version takes the latest", "", true, std::nullopt, false, true, false, false},
      {"process task keeps its tags", "1.0.0", false, ProductTaskStage::kProcess, true, true, false, true},
      {"cleanup task gets the cleanup tag", "1.0.0", false, ProductTaskStage::kCleanup, true, true, true, false},
      {"no task, complete", "1.0.0", true, std::nullopt, true, true, false, false},
      {"no task, incomplete", "1.0.0", false, std::nullopt, true, false, false, false},
  };
  // Counted up before use here and in the checking loop, so the five rows have ids 21 to 25 both
  // times. The two loops must step alike, because the expected version ids are computed from it.
  long long id = 20;
  for (const Row& row : rows) {
    const EntityId item = product(++id, row.versionStr, row.isComplete);
    if (row.stage) {
      ProductTask task;
      task.stage = *row.stage;
      task.existingFilesPolicy = ExistingFilesPolicy::kOverwrite;
      put(item, task);
      model::FileConflictResolutionData decisions;
      decisions.perFilePolicy["/content/a.wav"] = ExistingFilesPolicy::kSkip;
      put(item, decisions);
    }
    if (row.suspended) {
      put(item, model::ProductTaskSuspendedTag{});
    }
    // Given to every row, with or without a task, so that a missing one after the load is the
    // load's doing.
    put(item, model::ProductInstallData{});
  }
  saveAndReload();
  ASSERT_FALSE(HasFatalFailure());

  // Loaded items keep their order; the incomplete one without task is an entity without its
  // LocalProductVariant, so the rows and the children line up.
  const std::vector<EntityId> items = childrenOf(m_root);
  // The root has no other children here, since this test does not call populate(); a partner among
  // them would shift the rows.
  ASSERT_EQ(items.size(), std::size(rows));
  id = 20;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    ++id;
    const EntityId item = items[i];
    EXPECT_EQ(has<LocalProductVariant>(item), row.keepsLocal);
    EXPECT_EQ(has<model::ProductTaskCleanupTag>(item), row.cleanupTag);
    EXPECT_EQ(has<model::ProductTaskSuspendedTag>(item), row.suspendedTag);
    EXPECT_EQ(has<model::ProductInstallData>(item), row.stage.has_value()) << "items without task lose it";
    // A task keeps the choices the user made for it.
    if (row.stage) {
      EXPECT_EQ(get<ProductTask>(item).existingFilesPolicy, ExistingFilesPolicy::kOverwrite);
      const auto decisions = get<model::FileConflictResolutionData>(item).perFilePolicy;
      ASSERT_EQ(decisions.size(), 1U);
      EXPECT_EQ(decisions.begin()->key, "/content/a.wav");
      EXPECT_EQ(decisions.begin()->value, ExistingFilesPolicy::kSkip);
    }
    // Row 21 was saved with an empty version and id 0, and comes back with the variant's latest
    // version: "9.9.9" and 21 * 100 = 2100. Row 22 had a version and keeps it: "1.0.0" and 22 * 10
    // = 220.
    if (row.keepsLocal) {
      const auto local = get<LocalProductVariant>(item);
      EXPECT_EQ(local.versionStr, row.versionStr.empty() ? "9.9.9" : row.versionStr);
      EXPECT_EQ(local.versionId, row.versionStr.empty() ? id * 100 : id * 10);
    }
  }
}

TEST_F(AppDataFilesTest, PruningDropsUnsavedComponentsAndEntitiesHoldingNothingElse) {
  fyrne::detail::ScratchStorage loaded;
  const EntityId kept = loaded.create();
  ASSERT_TRUE(loaded.assignOrUpdate(kept, LocalProductVariant{}).hasValue());
  ASSERT_TRUE(loaded.assignOrUpdate(kept, model::RestoreAppDataResult{}).hasValue());
  const EntityId onlyUnsaved = loaded.create();
  ASSERT_TRUE(loaded.assignOrUpdate(onlyUnsaved, model::RestoreAppDataResult{}).hasValue());
  // This entity holds a component that is saved, so it would stay if judged by itself. It goes
  // because its parent does.
  const EntityId below = loaded.create();
  ASSERT_TRUE(loaded.setParent(below, onlyUnsaved).hasValue());
  ASSERT_TRUE(loaded.assignOrUpdate(below, LocalProductVariant{}).hasValue());
  const EntityId bare = loaded.create();

  loaded.pruneFlaggedComponents();
  EXPECT_TRUE(loaded.has(kept, typeInfo<LocalProductVariant>().id));
  EXPECT_FALSE(loaded.has(kept, typeInfo<model::RestoreAppDataResult>().id));
  EXPECT_FALSE(loaded.contains(onlyUnsaved));
  EXPECT_FALSE(loaded.contains(below)) << "the subtree goes with its entity";
  EXPECT_FALSE(loaded.contains(bare)) << "an entity without components goes too";
  // Four entities were created; the one left is `kept`, without its unsaved component.
  EXPECT_EQ(loaded.size(), 1U);
}

// The files LoadAppData refuses, with the exact records.
TEST_F(AppDataFilesTest, UnusableUserDataIsRefusedAndKeptAside) {
  struct Row {
    const char* name;
    std::function<void(AppDataFilesTest&)> prepare;
    fyrne::LogLevel severity;
    // Only the beginning is compared, because the message for undecodable data goes on with text
    // from the decoder.
    std::string details;  // a prefix
    bool keptAside;
  };
  // Builds a prepare step that writes the file through a regular save, so that the record is all
  // that is wrong with it. The data is captured by value, as the step runs after this call has
  // returned. The ASSERT ends only the step, which is why the loop checks for a fatal failure
  // after it.
  const auto savedWith = [](AppData data) {
    return [data](AppDataFilesTest& test) {
      test.put(test.m_root, data);
      ASSERT_TRUE(test.saveUser().hasValue());
    };
  };
  AppData foreign;
  foreign.projectName = "Elsewhere";
  const Row rows[] = {
      {"missing", [](AppDataFilesTest&) {}, fyrne::LogLevel::kInfo, "No saved data yet (the user data file does not exist)", false},
      {"garbage", [](AppDataFilesTest& test) { test.writeFile("doravin.conf", "\xc1 not a document"); },
       fyrne::LogLevel::kError, "Failed to unserialize user data: ", true},
      {"no root", [](AppDataFilesTest& test) { test.writeFile("doravin.conf", R"({"items": []})"); },
       fyrne::LogLevel::kError, "Invalid application data", true},
      {"foreign", savedWith(foreign), fyrne::LogLevel::kError, "Failed to restore user data, invalid project name",
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts with an empty folder, so a file kept aside for an earlier row is not counted
    // in this one.
    fs::remove_all(native(""));
    restart();
    row.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    // A valid partner file beside it is not applied.
    populate();
    ASSERT_TRUE(savePartner().hasValue());
    // Read before the load, which renames the file. The "missing" row has no file and uses an
    // empty text.
    const std::string content = fs::exists(native("doravin.conf")) ? fileText("doravin.conf") : std::string();
    restart();
    // The capture still holds the warnings of earlier rows, so each row is judged by the growth
    // from here.
    const auto warningsBefore = m_log->warnings().size();

    auto loaded = load();
    ASSERT_FALSE(loaded.hasValue());
    const auto* record = loaded.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->severity, row.severity);
    EXPECT_EQ(record->details.substr(0, row.details.size()), row.details);
    EXPECT_EQ(record->entity, EntityId{0});
    EXPECT_TRUE(childrenWith<cloud::model::Partner>(m_root).empty()) << "nothing of the files is applied";

    const auto warnings = m_log->warnings();
    // A first start without a file is no damage: it logs no warning, and there is nothing to keep,
    // so the remaining checks do not apply.
    if (!row.keptAside) {
      EXPECT_EQ(warnings.size(), warningsBefore);
      continue;
    }
    std::vector<std::string> kept;
    for (const std::string& name : fileNames()) {
      if (name.starts_with("doravin.conf.unreadable-")) {
        kept.push_back(name);
      }
    }
    ASSERT_EQ(kept.size(), 1U);
    // The time in the name is not known beforehand, so the length is compared: 24 characters of
    // prefix and 15 of time make 39. A name with an added number would be longer.
    EXPECT_EQ(kept[0].size(), std::string_view("doravin.conf.unreadable-20261214-203000").size()) << kept[0];
    EXPECT_EQ(fileText(kept[0]), content) << "kept byte for byte";
    EXPECT_FALSE(fs::exists(native("doravin.conf")));
    ASSERT_EQ(warnings.size(), warningsBefore + 1);
    EXPECT_EQ(warnings.back(),
              fmt::format("User data file {} could not be loaded ({}); kept it as {}",
                          settings().append("doravin.conf"), record->details, settings().append(kept[0])));

    ASSERT_TRUE(saveUser().hasValue()) << "the next save writes a fresh file";
    EXPECT_TRUE(fs::exists(native("doravin.conf")));
    EXPECT_EQ(fileText(kept[0]), content);
  }
}

TEST_F(AppDataFilesTest, EachSaveKeepsThePreviousFileWhichStandsInForADamagedOne) {
  populate();
  ASSERT_TRUE(saveUser().hasValue());
  EXPECT_FALSE(fs::exists(native("doravin.conf.bak"))) << "no earlier save to keep";
  const std::string firstSave = fileText("doravin.conf");
  // The setting changes from 3 to 5 between the two saves and so marks them: 3 belongs to the
  // backup, 5 to the newest file. Reading 3 after the load below proves that the backup was used.
  auto settings = get<model::DownloadSettings>(m_root);
  settings.maxConcurrentDownloads = 5;
  put(m_root, settings);
  ASSERT_TRUE(saveUser().hasValue());
  EXPECT_EQ(fileText("doravin.conf.bak"), firstSave);
  EXPECT_EQ(modeOf(native("doravin.conf.bak")), fs::perms::owner_read | fs::perms::owner_write);

  // The newest file damaged: kept aside, and the copy before it loaded with a warning.
  const struct {
    const char* name;
    const char* backup;  // null: the copy stays as saved
    bool loads;
  } cases[] = {{"good copy", nullptr, true}, {"damaged copy", "\xc1 not a document", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.backup != nullptr) {
      writeFile("doravin.conf.bak", c.backup);
    }
    // Damaged anew in each round, because the load of the round before moved the file away.
    writeFile("doravin.conf", "\xc1 damaged");
    restart();
    const auto warningsBefore = m_log->warnings().size();
    auto loaded = load();
    ASSERT_EQ(loaded.hasValue(), c.loads);
    EXPECT_FALSE(fs::exists(native("doravin.conf"))) << "kept aside as before";
    // With both files unusable the load fails, and the tag must be absent as no backup data was
    // taken over.
    if (!c.loads) {
      EXPECT_FALSE(has<model::UserDataFromBackupTag>(m_root));
      continue;
    }
    EXPECT_EQ(get<model::DownloadSettings>(m_root).maxConcurrentDownloads, 3);
    EXPECT_EQ(get<cloud::model::AuthData>(m_root).refresh_token, "refresh");
    EXPECT_EQ(childrenWith<LocalProductVariant>(m_root).size(), 2U);
    EXPECT_TRUE(has<model::UserDataFromBackupTag>(m_root)) << "the user is told";
    const auto warnings = m_log->warnings();
    // One warning is for the damaged file, the other, logged last, for the use of the backup.
    ASSERT_EQ(warnings.size(), warningsBefore + 2);
    EXPECT_NE(warnings.back().find("the changes made since the save before the last may be lost"), std::string::npos)
        << warnings.back();
  }
}

TEST_F(AppDataFilesTest, AFileKeptAsideTwiceInOneSecondGetsANumber) {
  // Neither text is a document, so both loads fail and set their file aside. Run back to back they
  // normally fall into the same second and would want the same name.
  writeFile("doravin.conf", "first");
  ASSERT_FALSE(load().hasValue());
  writeFile("doravin.conf", "second");
  ASSERT_FALSE(load().hasValue());
  std::vector<std::string> kept;
  for (const std::string& name : fileNames()) {
    if (name.starts_with("doravin.conf.unreadable-")) {
      kept.push_back(fileText(name));
    }
  }
  // Contents are compared, not names, and sorted first. The test thus holds whichever name is
  // listed first, and also when the clock moves to the next second between the loads.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"})) << "no kept file is replaced";
}

TEST_F(AppDataFilesTest, NewerUserDataStaysForTheNewerVersion) {
  // A regular save writes these values as they stand, which yields a well-formed file that looks
  // like one from a later version. The expected "2.1.0" is put together from the three version
  // fields.
  AppData newer;
  newer.dataVersion = 3;
  newer.versionMajor = 2;
  newer.versionMinor = 1;
  newer.versionPatch = 0;
  put(m_root, newer);
  ASSERT_TRUE(saveUser().hasValue());
  const std::string content = fileText("doravin.conf");
  restart();

  auto loaded = load();
  ASSERT_FALSE(loaded.hasValue());
  const auto* record = loaded.error().payload().tryGet<common::model::VersionMismatchError>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->requiredVersion, "2.1.0");
  EXPECT_EQ(record->severity, fyrne::LogLevel::kError);

  // A status in which saves are normally accepted, so the refusals come from the file's version.
  setStatus(AppStatus::kShutdown);
  auto user = saveUser();
  ASSERT_FALSE(user.hasValue());
  EXPECT_EQ(user.error().message(), "User data file belongs to a newer version");
  auto partner = savePartner();
  ASSERT_FALSE(partner.hasValue());
  EXPECT_EQ(partner.error().message(), "User data file belongs to a newer version");
  EXPECT_EQ(fileText("doravin.conf"), content);
  // A newer file is not treated as damaged: it stays under its name with no copy kept aside, and
  // the refused partner save leaves no file either.
  EXPECT_EQ(fileNames(), std::vector<std::string>{"doravin.conf"});
}

TEST_F(AppDataFilesTest, CorruptPartnerDataIsIgnored) {
  populate();
  ASSERT_TRUE(saveUser().hasValue());
  restart();
  // The first text cannot be decoded at all; the second is valid JSON without the root's record.
  // Both must cost the partners only, not the user data.
  for (const std::string_view partner : {std::string_view("\xc1 garbage"), std::string_view(R"({"items": []})")}) {
    writeFile("partner.conf", partner);
    // Without this the products loaded in the first round would still be there and spoil the count
    // of 2.
    restart();
    auto loaded = load();
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
    EXPECT_EQ(childrenWith<LocalProductVariant>(m_root).size(), 2U) << "the user data is loaded";
    EXPECT_TRUE(childrenWith<cloud::model::Partner>(m_root).empty());
    EXPECT_EQ(fileText("partner.conf"), partner) << "a partner file is never kept aside";
  }
}

// A process that saves over and over, killed the moment it created a chosen one of its temporary
// files (each save writes two: the backup's and the data file's), which a watch on the folder
// shows: the file it leaves always loads. A kill that leaves the temporary file behind came in
// the middle of a write; the kills go on until enough of them did (a busy machine lets the saver
// finish more writes before the kill lands, so it takes more rounds there), within a bound.
TEST_F(AppDataFilesTest, KilledWhileSavingLeavesALoadableFile) {
  // The seed decides which temporary file each round waits for. It is part of every failure
  // message so that the same choices can be run again.
  const unsigned seed = testing::testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  std::mt19937 random(seed);
  // With two temporary files per save, 1 to 4 reaches both files of the first save and both of the
  // second, when the files being replaced are the saver's own work.
  std::uniform_int_distribution<int> chosenFile(1, 4);
  // The 300 extra products make the file larger and its writing longer, which gives a kill more
  // chance to land inside a write. With the two from populate() the root holds 302.
  const auto populateAll = [this] {
    populate();
    for (long long id = 100; id < 400; ++id) {
      product(id, "2.0.0", true);
    }
  };
  // A complete file must exist before the first kill. Otherwise a saver killed in its very first
  // write could leave nothing to load.
  populateAll();
  ASSERT_TRUE(saveUser().hasValue());
  const std::string data(actions::detail::kUserDataFileName);
  const std::string backup = actions::detail::backupFileName(data);
  constexpr int kMinRounds = 20;
  constexpr int kMidWriteKills = 10;
  constexpr int kMaxRounds = 400;
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(120));
  int midWrite = 0;
  int round = 0;
  // At least 20 rounds are run, even past the deadline. From then on the loop ends once 10 kills
  // hit a write or the time is up, and at 400 rounds in any case.
  const auto enough = [&] {
    return round >= kMaxRounds ||
           (round >= kMinRounds && (midWrite >= kMidWriteKills || std::chrono::steady_clock::now() >= deadline));
  };
  for (; !enough(); ++round) {
    SCOPED_TRACE(round);
    // The watch and the saver end on every way out of the round, a failed assertion's too.
    struct Round {
      int watch = inotify_init1(IN_CLOEXEC);
      // A value of -1 means there is no child to end. The destructor must not pass it to kill(),
      // where it would address every process the test may signal.
      pid_t saver = -1;
      ~Round() {
        if (saver > 0) {
          ::kill(saver, SIGKILL);
          ::waitpid(saver, nullptr, 0);
        }
        ::close(watch);
      }
    } guard;
    const int watch = guard.watch;
    ASSERT_GE(watch, 0);
    // Set up before the fork, so that not even the saver's first file is missed; events wait in
    // the queue until they are read.
    ASSERT_GE(inotify_add_watch(watch, native("").c_str(), IN_CREATE), 0);
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    // The child works on its copy of the filled storage and never leaves this loop. If it did, it
    // would run the rest of the test and its TearDown beside the parent, on the same folder.
    if (saver == 0) {
      for (;;) {
        (void)saveUser();
      }
    }
    guard.saver = saver;
    // Each creation in the folder but of the two files is a temporary file.
    const int killAt = chosenFile(random);
    int created = 0;
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char events[4096];
    // One read can bring several events, so the count may pass killAt before the loop ends; the
    // kill then simply lands a little later.
    while (created < killAt) {
      pollfd ready{watch, POLLIN, 0};
      const auto limit = fyrne::testing::scaledLimit(std::chrono::milliseconds(30000));
      // poll() returns 1 when events are ready and 0 on a timeout, so a saver that creates nothing
      // fails the test instead of blocking it in read().
      ASSERT_EQ(poll(&ready, 1, static_cast<int>(limit.count())), 1) << "the saver created no temporary file";
      const ssize_t got = read(watch, events, sizeof events);
      ASSERT_GT(got, 0);
      // Records have different lengths: a fixed header and `len` bytes for the name, padding
      // included. Stepping by the header alone would land inside a name. The name is taken as a C
      // string, which drops the padding.
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = event->len > 0 ? std::string(event->name) : std::string();
        created += name != data && name != backup ? 1 : 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ASSERT_EQ(kill(saver, SIGKILL), 0);
    int status = 0;
    // Waits until the saver is really gone, so that nothing changes in the folder while it is
    // examined.
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    // The process has been collected and its number may be given to another one, so the guard must
    // not signal it any more.
    guard.saver = -1;
    EXPECT_TRUE(WIFSIGNALED(status));

    // A save that finishes leaves no temporary file, so one found here marks a kill in mid-write.
    // It is deleted so that the next round does not count it again.
    bool leftBehind = false;
    for (const std::string& name : fileNames()) {
      if (name != data && name != backup) {
        leftBehind = true;
        fs::remove(native(name));
      }
    }
    midWrite += leftBehind ? 1 : 0;
    restart();
    auto loaded = load();
    ASSERT_TRUE(loaded.hasValue()) << loaded.error().message();
    EXPECT_EQ(childrenWith<LocalProductVariant>(m_root).size(), 302U);
    // The next saver is forked from this storage, so it is brought back to the full set. Filling
    // it without the restart would add to the loaded products and give 604 instead of 302.
    restart();
    populateAll();
  }
  // Fails when the loop ended on the deadline or on the round limit with too few such kills, since
  // the test would then have shown little about interrupted writes.
  EXPECT_GE(midWrite, kMidWriteKills) << "kills that left a temporary file, in " << round << " rounds";
}

}  // namespace
}  // namespace qeth::app
