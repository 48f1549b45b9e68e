// The import of the earlier application's settings and products cache, with real files under a
// temporary home folder and settings folder.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/data/DoRestoreAppData.h"
#include "app/model/AppData.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/RestoreAppDataResult.h"
#include "cloud/model/AuthData.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Serializer.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/actions/GetUserHomePath.h"
#include "support/AppTestHost.h"
#include "support/EnvironmentGuard.h"
#include "support/LegacyFileBytes.h"
#include "support/LegacyFileMutator.h"
#include "support/TempFolder.h"

namespace qeth::app {
namespace {

namespace bytes = testing::legacy_bytes;
using fyrne::EntityId;
using fyrne::Path;
using model::RestoreAppDataResult;
using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kEarlier = "home/AppData/Roaming/Brenthaval/Doravin/";
constexpr const char* kSettingsFolder = "settings/";

using bytes::productNode;

// The result's eight fields as text, for comparisons that show what differs.
std::string describe(const RestoreAppDataResult& r) {
  return fmt::format("ud {} iud {} fpd {} ipd {} ivc {} svc {} ude '{}' pde '{}'", r.foundLegacyUserData,
                     r.importedLegacyUserData, r.foundLegacyProductData, r.importedLegacyProductData,
                     r.importedLocalProductVariantCount, r.skippedLocalProductVariantCount,
                     r.legacyUserDataImportError.value_or("-"), r.legacyProductDataImportError.value_or("-"));
}

class RestoreAppDataTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().getOrAssign<model::AppData>(m_root).hasValue());
    m_environment.set("HOME", m_folder.native("home").string());
    m_environment.set("USERPROFILE", std::nullopt);
    std::filesystem::create_directories(m_folder.native("home"));
    std::filesystem::create_directories(m_folder.native(kSettingsFolder));
    testing::GuiTestHooks::setAppSettingsPath(m_folder.path(kSettingsFolder));
  }
  void TearDown() override {
    testing::GuiTestHooks::resetHooks();
    AppRuntimeTest::TearDown();
  }

  // Writes `content` as `name` into `folder` (kEarlier or kSettingsFolder).
  void write(const char* folder, const std::string& name, const std::string& content) {
    m_folder.write(std::string(folder) + name, content);
  }
  fyrne::Result<RestoreAppDataResult> restore() { return host().runner().run(actions::DoRestoreAppData{}); }
  RestoreAppDataResult restored() {
    auto result = restore();
    EXPECT_TRUE(result.hasValue()) << result.error().message();
    return result ? *result : RestoreAppDataResult{};
  }

  template <typename T>
  std::optional<T> rootComponent() {
    auto component = storage().get<T>(m_root);
    return component ? std::optional<T>(*component->value()) : std::nullopt;
  }
  // The local products below the data root, in child order.
  std::vector<std::pair<EntityId, model::LocalProductVariant>> localProducts() {
    std::vector<std::pair<EntityId, model::LocalProductVariant>> products;
    for (auto handle : storage().view<model::LocalProductVariant>(m_root)) {
      products.emplace_back(handle.entity(), *storage().get<model::LocalProductVariant>(handle.entity())->value());
    }
    return products;
  }
  bool imported(EntityId entity) { return storage().has(entity, fyrne::typeInfo<model::ProductImportedTag>().id); }
  std::string snapshot() {
    auto text = fyrne::Serializer::storageToText(storage());
    return text ? *text : "unwritable: " + std::string(text.error().message());
  }

  fyrne::vfs::test::TempFolder m_folder;
  fyrne::vfs::test::EnvironmentGuard m_environment;
  EntityId m_root{0};
};

TEST_F(RestoreAppDataTest, HomeFolderIsTheUserProfileElseHome) {
  EXPECT_EQ(host().runner().run(fyrne::gui::actions::GetUserHomePath{}), m_folder.path("home"));
  m_environment.set("USERPROFILE", m_folder.native("profile").string());
  EXPECT_EQ(host().runner().run(fyrne::gui::actions::GetUserHomePath{}), m_folder.path("profile"));
}

TEST_F(RestoreAppDataTest, NothingFoundLeavesTheSettingsAsTheyWere) {
  model::DownloadSettings settings;
  settings.maxConcurrentDownloads = 3;
  ASSERT_TRUE(storage().assignOrUpdate(m_root, settings).hasValue());
  const std::string before = snapshot();

  EXPECT_EQ(describe(restored()), describe(RestoreAppDataResult{}));
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(rootComponent<cloud::model::AuthData>().has_value());
}

TEST_F(RestoreAppDataTest, SettingsFileIsLookedForInTheEarlierFolderFirst) {
  struct Row {
    const char* name;
    bool inEarlier, inSettingsFolder, folderInEarlier;
    std::optional<long long> partner;  // the partner id imported, none when nothing is found
  };
  const Row rows[] = {
      {"both places: the earlier folder's", true, true, false, 1},
      {"settings folder only", false, true, false, 2},
      {"a folder in the earlier folder: nothing found", false, true, true, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(m_folder.native("home/AppData"));
    std::filesystem::remove_all(m_folder.native(std::string(kSettingsFolder) + "Doravin.settings"));
    (void)storage().remove(m_root, fyrne::typeInfo<model::ProductBrowserViewState>().id);
    if (row.inEarlier) {
      write(kEarlier, "Doravin.settings", bytes::settings({{"selected_partner_id", "1"}}));
    }
    if (row.inSettingsFolder) {
      write(kSettingsFolder, "Doravin.settings", bytes::settings({{"selected_partner_id", "2"}}));
    }
    if (row.folderInEarlier) {
      std::filesystem::create_directories(m_folder.native(std::string(kEarlier) + "Doravin.settings"));
    }
    const RestoreAppDataResult result = restored();
    EXPECT_EQ(result.foundLegacyUserData, row.partner.has_value());
    EXPECT_EQ(result.importedLegacyUserData, row.partner.has_value());
    EXPECT_FALSE(result.legacyUserDataImportError.has_value());
    const auto browser = rootComponent<model::ProductBrowserViewState>();
    EXPECT_EQ(browser ? std::optional(browser->selectedPartnerId) : std::nullopt, row.partner);
  }
}

TEST_F(RestoreAppDataTest, SettingsAreCarriedOver) {
  struct Row {
    const char* name;
    Pairs pairs;
    model::DownloadSettings download;
    long long partner;
    std::string refreshToken;
  };
  const auto download = [](std::string content, std::string temp, bool ask, int downloads) {
    model::DownloadSettings settings;
    settings.defaultContentPath = content.empty() ? Path() : Path(content);
    settings.defaultTempPath = temp.empty() ? Path() : Path(temp);
    settings.alwaysAskForLocation = ask;
    settings.maxConcurrentDownloads = downloads;
    return settings;
  };
  const Row rows[] = {
      {"every key",
       {{"temporary_download_ouput_folder", "/tmp/dl"},
        {"product_parent_folder", "/content"},
        {"content_location_partner_1", "/one"},
        {"install_location_confirmation", "0"},
        {"concurrent_downloads", "2"},
        {"selected_partner_id", "-12"},
        {"refresh_token", "r-token"},
        {"other", "ignored"}},
       download("/content", "/tmp/dl", false, 2), -12, "r-token"},
      {"no keys: the record's defaults", {}, download("", "", true, 1), 0, ""},
      {"content path from the third key",
       {{"product_parent_folder", ""}, {"content_location_partner_1", ""}, {"content_location_partner_2", "/two"}},
       download("/two", "", true, 1), 0, ""},
      {"paths that are not valid", {{"temporary_download_ouput_folder", ".."}, {"product_parent_folder", ".."}},
       download("", "", true, 1), 0, ""},
      {"concurrent downloads abc", {{"concurrent_downloads", "abc"}}, download("", "", true, 1), 0, ""},
      {"concurrent downloads 9: the record's bound", {{"concurrent_downloads", "9"}}, download("", "", true, 4), 0, ""},
      {"concurrent downloads: the low 32 bits", {{"concurrent_downloads", "4294967299"}}, download("", "", true, 3), 0,
       ""},
      {"install location confirmation 1", {{"install_location_confirmation", "1"}}, download("", "", true, 1), 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write(kEarlier, "Doravin.settings", bytes::settings(row.pairs));
    const RestoreAppDataResult result = restored();
    EXPECT_TRUE(result.importedLegacyUserData);
    const auto settings = rootComponent<model::DownloadSettings>();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->defaultContentPath, row.download.defaultContentPath);
    EXPECT_EQ(settings->defaultTempPath, row.download.defaultTempPath);
    EXPECT_EQ(settings->defaultFolderStructure, ProductFolderStructure::kProduct);
    EXPECT_EQ(settings->alwaysAskForLocation, row.download.alwaysAskForLocation);
    EXPECT_EQ(settings->maxConcurrentDownloads, row.download.maxConcurrentDownloads);
    EXPECT_EQ(rootComponent<model::ProductBrowserViewState>()->selectedPartnerId, row.partner);
    const auto auth = rootComponent<cloud::model::AuthData>();
    ASSERT_TRUE(auth.has_value()) << "assigned also without a token";
    EXPECT_EQ(auth->refresh_token, row.refreshToken);
    EXPECT_EQ(auth->access_token, "");
  }
}

TEST_F(RestoreAppDataTest, EachHalfFailsOnItsOwn) {
  const std::string products = bytes::cache(bytes::node({}, {productNode(11, "A")}));
  const std::string settingsFile = bytes::settings({{"selected_partner_id", "5"}});
  struct Row {
    const char* name;
    std::string settings, cache;
    RestoreAppDataResult expected;
  };
  const Row rows[] = {
      {"settings with the magic PORP",
       bytes::settings({{"selected_partner_id", "5"}}, 1, "PORP"),
       products,
       {true, false, true, true, 1, 0, "Failed to parse legacy settings file", std::nullopt}},
      {"cache with the wrong header",
       settingsFile,
       bytes::text("ProductManagerSavedInf") + bytes::node({}, {productNode(11, "A")}),
       {true, true, true, false, 0, 0, std::nullopt, "Failed to load legacy products cache: Unknown file format"}},
      {"cache with a bad value deep down",
       settingsFile,
       bytes::cache(bytes::node({}, {productNode(11, "A"), bytes::node({}, {bytes::node({bytes::entry("x", 7, "", 1)})})})),
       {true, true, true, false, 0, 0, std::nullopt, "Failed to load legacy products cache: Unknown value type 7"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh data root for each case, so that each starts from nothing imported.
    (void)storage().destroyChildren(m_root);
    for (auto type : {fyrne::typeInfo<model::ProductBrowserViewState>().id, fyrne::typeInfo<cloud::model::AuthData>().id,
                      fyrne::typeInfo<model::DownloadSettings>().id}) {
      (void)storage().remove(m_root, type);
    }
    write(kEarlier, "Doravin.settings", row.settings);
    write(kEarlier, "ProductsCache", row.cache);
    EXPECT_EQ(describe(restored()), describe(row.expected));
    const bool settingsImported = row.expected.importedLegacyUserData;
    EXPECT_EQ(rootComponent<model::ProductBrowserViewState>().has_value(), settingsImported);
    EXPECT_EQ(rootComponent<model::DownloadSettings>().has_value(), settingsImported);
    EXPECT_EQ(rootComponent<cloud::model::AuthData>().has_value(), settingsImported);
    EXPECT_EQ(localProducts().size(), static_cast<std::size_t>(row.expected.importedLocalProductVariantCount));
  }
}

TEST_F(RestoreAppDataTest, OwnedExistingProductsBecomeImportedLocalProducts) {
  const std::string garbageVersion = bytes::int64Entry(
      "ProductVersion", static_cast<long long>((0xBEEFull << 48) | (1ull << 32) | (2ull << 16) | 3ull));
  write(kSettingsFolder, "ProductsCache",
        bytes::cache(bytes::node(
            {bytes::int32Entry("Version", 3)},
            {productNode(1, "Strings", "", {garbageVersion}), productNode(2, "Gone", "", {bytes::int32Entry("Exists", 0)}),
             productNode(3, "Lent", "", {bytes::boolEntry("IsOwned", false)}), productNode(4, "Nameless", "Name"),
             productNode(5, "Unversioned", "Version"), productNode(6, "Nowhere", "", {bytes::textEntry("Location", "..")}),
             productNode(7, "Unknown partner", "PartnerId"), productNode(1, "Strings again"),
             productNode(8, "Texts", "", {bytes::textEntry("ProductVariantId", "8"), bytes::textEntry("Exists", "2")}),
             bytes::node({}, {productNode(9, "Nested")})})));

  const RestoreAppDataResult result = restored();
  EXPECT_EQ(describe(result), describe({false, false, true, true, 2, 1, std::nullopt, std::nullopt}));

  const auto products = localProducts();
  ASSERT_EQ(products.size(), 2u);
  const model::LocalProductVariant& strings = products[0].second;
  EXPECT_EQ(strings.variantId, 1);
  EXPECT_EQ(strings.partnerId, 7);
  EXPECT_EQ(strings.versionId, 900);
  EXPECT_EQ(strings.versionStr, "1.2.3") << "bits 48 to 63 are ignored";
  EXPECT_EQ(strings.variant.variantId, 1);
  EXPECT_EQ(strings.variant.productName, "Strings");
  EXPECT_EQ(strings.installPath, Path("/content/Strings"));
  EXPECT_TRUE(strings.isComplete);
  EXPECT_TRUE(strings.extractionProtocolFileNames.empty());
  EXPECT_EQ(products[1].second.variantId, 8) << "texts convert to numbers";
  EXPECT_EQ(products[1].second.versionStr, "4.5.6");
  for (const auto& [entity, local] : products) {
    EXPECT_EQ(storage().getParent(entity), m_root);
    EXPECT_TRUE(imported(entity));
  }

  // A second run finds the same products there already.
  const RestoreAppDataResult again = restored();
  EXPECT_EQ(again.importedLocalProductVariantCount, 0);
  EXPECT_EQ(again.skippedLocalProductVariantCount, 3);
  EXPECT_EQ(localProducts().size(), 2u);
}

TEST_F(RestoreAppDataTest, ProductInTheCatalogGetsTheLocalProductOnItsEntity) {
  model::ProductVariant catalog;
  catalog.variantId = 21;
  catalog.productId = 4;
  catalog.productName = "Catalog name";
  catalog.latestVersion = "2.0.0";
  const EntityId entity = storage().create();
  ASSERT_TRUE(storage().setParent(entity, m_root).hasValue());
  ASSERT_TRUE(storage().assignOrUpdate(entity, catalog).hasValue());
  const auto entitiesBefore = storage().size();
  write(kEarlier, "ProductsCache", bytes::cache(bytes::node({}, {productNode(21, "Cache name")})));

  EXPECT_EQ(restored().importedLocalProductVariantCount, 1);
  EXPECT_EQ(storage().size(), entitiesBefore) << "no new entity";
  const auto local = storage().get<model::LocalProductVariant>(entity);
  ASSERT_TRUE(local.hasValue());
  EXPECT_EQ(local->value()->variant.productName, "Catalog name");
  EXPECT_EQ(local->value()->variant.latestVersion, "2.0.0");
  EXPECT_EQ(local->value()->versionStr, "4.5.6");
  EXPECT_TRUE(imported(entity));
}

TEST_F(RestoreAppDataTest, WithoutSettingsFolderNothingIsImported) {
  write(kEarlier, "Doravin.settings", bytes::settings({{"selected_partner_id", "5"}}));
  write(kEarlier, "ProductsCache", bytes::cache(bytes::node({}, {productNode(11, "A")})));
  testing::GuiTestHooks::setAppSettingsPath(Path());
  const std::string before = snapshot();

  const auto result = restore();
  ASSERT_FALSE(result.hasValue());
  EXPECT_EQ(result.error().message(), "App settings path is invalid or not available");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(RestoreAppDataTest, DamagedFilesThatFailChangeNothing) {
  constexpr int kFilesPerKind = 200;
  const std::filesystem::path seeds(QETH_LEGACY_SEEDS);
  struct Kind {
    testing::LegacyFileMutator::Kind kind;
    const char* seedFolder;
    const char* fileName;
    std::optional<std::string> RestoreAppDataResult::*error;
  };
  const Kind kinds[] = {
      {testing::LegacyFileMutator::Kind::kSettings, "settings", "Doravin.settings",
       &RestoreAppDataResult::legacyUserDataImportError},
      {testing::LegacyFileMutator::Kind::kProductsCache, "products_cache", "ProductsCache",
       &RestoreAppDataResult::legacyProductDataImportError},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.fileName);
    testing::LegacyFileMutator mutator(kind.kind, seeds / kind.seedFolder, 0xFA11);
    int failed = 0;
    for (int i = 0; i < kFilesPerKind; ++i) {
      write(kEarlier, kind.fileName, mutator.next());
      const std::string before = snapshot();
      const RestoreAppDataResult result = restored();
      if (result.*kind.error) {
        ++failed;
        EXPECT_EQ(snapshot(), before) << *(result.*kind.error);
      }
    }
    EXPECT_GT(failed, kFilesPerKind / 10) << "the damage reaches the readers' failures";
    std::filesystem::remove(m_folder.native(std::string(kEarlier) + kind.fileName));
  }
}

}  // namespace
}  // namespace qeth::app
