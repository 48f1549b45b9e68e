// The path actions: the settings and log folders, the configured folders with their system
// defaults, and the install folder of a product.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetLogPath.h"
#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/localproducts/GetCombinedInstallPath.h"
#include "app/model/DownloadSettings.h"
#include "app/model/ProductVariant.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "support/AppTestHost.h"
#include "support/EnvironmentGuard.h"
#include "support/TempFolder.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using fyrne::Path;

class AppPathsTest : public testing::AppRuntimeTest {
protected:
  // The base comes first because the root entity needs the host's storage. The home and profile
  // folders are moved into the temporary folder and the other two variables unset, so results do
  // not depend on the user's environment.
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    m_environment.set("HOME", m_folder.native().string());
    m_environment.set("USERPROFILE", m_folder.native("profile").string());
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", std::nullopt);
  }
  void TearDown() override {
    testing::GuiTestHooks::resetHooks();
    AppRuntimeTest::TearDown();
  }

  fyrne::ActionRunner& runner() { return host().runner(); }
  std::string under(std::string_view relative) const { return m_folder.path(relative).text().data(); }
  // Replaces the whole settings object on the data root, so nothing of an earlier call remains. An
  // empty string gives an empty path, which is still valid, unlike a default-constructed Path.
  void setFolders(std::string content, std::string temp) {
    model::DownloadSettings settings;
    settings.defaultContentPath = Path(content);
    settings.defaultTempPath = Path(temp);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, settings).hasValue());
  }

  fyrne::vfs::test::TempFolder m_folder;
  fyrne::vfs::test::EnvironmentGuard m_environment;
  EntityId m_root{0};
};

TEST_F(AppPathsTest, SettingsFolderFollowsTheLocalApplicationDataFolder) {
  // From here on the settings folder follows the environment variables that the rows below change.
  testing::GuiTestHooks::useComputedAppSettingsPath();
  struct Row {
    const char* name;
    std::optional<std::string> localAppData;
    std::optional<std::string> xdgDataHome;
    std::string logs;  // relative to the temporary folder; empty: invalid
  };
  // The first row sets both variables and shows that LOCALAPPDATA wins. With neither set, the
  // folder lies below HOME. A reserved name makes the result invalid even though HOME is still
  // set: there is no falling back to the next source.
  const Row rows[] = {
      {"LOCALAPPDATA", "X", "Y", "X/Brenthaval/Doravin/logs"},
      {"XDG_DATA_HOME", std::nullopt, "Y", "Y/Brenthaval/Doravin/logs"},
      {"HOME", std::nullopt, std::nullopt, ".local/share/Brenthaval/Doravin/logs"},
      {"reserved name", "CON", std::nullopt, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both variables are written for every row, and unset where the row has no value, so that none
    // is left over from the row before.
    m_environment.set("LOCALAPPDATA", row.localAppData ? std::optional(under(*row.localAppData)) : std::nullopt);
    m_environment.set("XDG_DATA_HOME", row.xdgDataHome ? std::optional(under(*row.xdgDataHome)) : std::nullopt);
    const Path logs = runner().run(actions::GetLogPath{});
    if (row.logs.empty()) {
      EXPECT_FALSE(logs.valid()) << logs.text();
    } else {
      EXPECT_EQ(logs, m_folder.path(row.logs));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder.native("X/Brenthaval"))) << "no folder is created";

  // Done last, because the folder names expected above come from this metadata.
  db().mutableMetaData().clear();
  EXPECT_FALSE(runner().run(fyrne::gui::actions::GetAppSettingsPath{}).valid()) << "no maker and name";
}

TEST_F(AppPathsTest, ConfiguredFoldersFallBackToTheSystemDefaults) {
  const Path documents = m_folder.path("profile/Documents");
  // Asked from the action and not spelled out, since the system's temporary folder differs between
  // machines.
  const Path systemTemp = runner().run(actions::GetSystemDefaultTempPath{});
  ASSERT_TRUE(systemTemp.valid());
  // An entity without any settings, for the row that shows that the values stored on the root are
  // not used for it.
  const EntityId bare = storage().create();
  struct Row {
    const char* name;
    std::string content, temp;  // the configured folders
    bool allowFallback;
    EntityId entity;  // 0: the data root
    Path expectedContent, expectedTemp;
  };
  // Without fallback an empty setting comes back as the empty path. In the last row the root does
  // have configured folders, but the action runs on the bare entity and so gives the defaults.
  const Row rows[] = {
      {"configured", "/data/content", "/data/temp", true, EntityId{0}, Path("/data/content"), Path("/data/temp")},
      {"empty, with fallback", "", "", true, EntityId{0}, documents, systemTemp},
      {"empty, without fallback", "", "", false, EntityId{0}, Path(""), Path("")},
      {"no settings on the entity", "/data/content", "/data/temp", true, bare, documents, systemTemp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setFolders(row.content, row.temp);
    const Path content = runner().run(actions::GetContentPath{row.allowFallback}, row.entity);
    const Path temp = runner().run(actions::GetTempPathW{row.allowFallback}, row.entity);
    EXPECT_EQ(content, row.expectedContent);
    EXPECT_EQ(temp, row.expectedTemp);
    EXPECT_TRUE(content.valid());
  }
}

TEST_F(AppPathsTest, InstallFolderIsMadeOfPortableBrandProductAndVariantNames) {
  setFolders("/content", "");
  struct Row {
    const char* name;
    std::string product;
    std::optional<std::string> variant, brand;
    bool isBundlePart;
    ProductFolderStructure structure;
    // No value means the configured content folder, here "/content"; an invalid path is not
    // replaced by it and makes the result invalid.
    std::optional<Path> basePath;
    std::string expected;  // empty: invalid
  };
  const auto kBrand = ProductFolderStructure::kBrandProduct;
  const auto kProduct = ProductFolderStructure::kProduct;
  const Path c("/base");
  // In "Acme / Audio" the slash goes and one blank remains; in "Acme: Audio" the blank after the
  // colon goes too. A brand with nothing left only drops its folder level, while a product with
  // nothing left gives no path at all. A bundle part leaves out the variant: "P" instead of "P -
  // V".
  const Row rows[] = {
      {"cleaned names", "Big Drums.", std::nullopt, "Acme / Audio", false, kBrand, c, "/base/Acme Audio/Big Drums"},
      {"blank after a removed colon", "Big Drums", std::nullopt, "Acme: Audio", false, kBrand, c,
       "/base/AcmeAudio/Big Drums"},
      {"variant name", "P", "V", "B", false, kBrand, c, "/base/B/P - V"},
      {"bundle part", "P", "V", "B", true, kBrand, c, "/base/B/P"},
      {"product folder only", "P", "V", "B", false, kProduct, c, "/base/P - V"},
      {"brand empty after cleaning", "P", std::nullopt, "???", false, kBrand, c, "/base/P"},
      {"nothing left of the product", "???", std::nullopt, "B", false, kBrand, c, ""},
      {"reserved product name", "CON", std::nullopt, "B", false, kBrand, c, ""},
      {"content folder as base", "P", std::nullopt, "B", false, kBrand, std::nullopt, "/content/B/P"},
      {"invalid base", "P", std::nullopt, "B", false, kBrand, Path(), ""},
  };
  long long variantId = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const EntityId entity = storage().create();
    model::ProductVariant variant;
    variant.variantId = ++variantId;  // the storage key of root-level entries
    variant.productName = row.product;
    variant.variantName = row.variant;
    variant.brandName = row.brand;
    variant.isBundlePart = row.isBundlePart;
    ASSERT_TRUE(storage().assignOrUpdate(entity, variant).hasValue());
    const Path folder = runner().run(actions::GetCombinedInstallPath{row.basePath, row.structure}, entity);
    if (row.expected.empty()) {
      EXPECT_FALSE(folder.valid()) << folder.text();
    } else {
      EXPECT_EQ(folder, Path(row.expected));
    }
  }
  // The base is valid here, so the invalid result comes from the missing ProductVariant on the
  // root.
  EXPECT_FALSE(runner().run(actions::GetCombinedInstallPath{c, kBrand}, m_root).valid()) << "no ProductVariant";
}

// Names from the catalog become folders that the file system takes: every name at most 255
// bytes, none hidden or climbing out, no name spoofed by bidirectional controls, and products
// whose long names begin alike still get folders of their own.
TEST_F(AppPathsTest, InstallFoldersOfHostileNamesCanBeCreatedAndStayApart) {
  std::string e200;  // 400 bytes
  // Each character takes two bytes, so a plain cut at 255 bytes would split one: 127 characters
  // fill 254 bytes and the 128th would lose its second half.
  for (int i = 0; i < 200; ++i) {
    e200 += "\xC3\xA9";
  }
  struct Row {
    std::string product;
    std::optional<std::string> variant, brand;
    std::string folder;  // the install folder's name; empty: only checked for its length
  };
  // A variant of ".." disappears together with its separator. The literal "A\x01" "B" is split
  // because B is a hexadecimal digit and would otherwise belong to the escape. The last four rows
  // form two pairs whose first 255 bytes are equal, so shortening alone would give both products
  // of a pair the same folder.
  const Row rows[] = {
      {"../../x", std::nullopt, "../Acme", "x"},
      {".hidden", "..", std::nullopt, "hidden"},
      {"Invoice\xE2\x80\xAEvaw.exe", "A\x01" "B", std::nullopt, "Invoicevaw.exe - AB"},
      {e200, "Variant", "Acme", ""},
      {"Product", e200, "Acme", ""},
      {std::string(300, 'P'), std::nullopt, std::string(300, 'B'), ""},
      {std::string(300, 'P'), "One", std::nullopt, ""},
      {std::string(300, 'P'), "Two", std::nullopt, ""},
      {e200 + " Drums", std::nullopt, std::nullopt, ""},
      {e200 + " Keys", std::nullopt, std::nullopt, ""},
  };
  const std::filesystem::path base = m_folder.native("content");
  // Collects the folders of all rows, so a clash is found between any two of them and not only
  // between neighbours.
  std::set<std::string> folders;
  long long variantId = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.product.substr(0, 20) + " " + row.variant.value_or("").substr(0, 20));
    const EntityId entity = storage().create();
    model::ProductVariant variant;
    variant.variantId = ++variantId;
    variant.productName = row.product;
    variant.variantName = row.variant;
    variant.brandName = row.brand;
    ASSERT_TRUE(storage().assignOrUpdate(entity, variant).hasValue());
    const Path folder = runner().run(
        actions::GetCombinedInstallPath{Path(base.string()), ProductFolderStructure::kBrandProduct}, entity);
    ASSERT_TRUE(folder.valid());
    EXPECT_TRUE(folder.isChildOf(Path(base.string()))) << folder.text();
    EXPECT_TRUE(folder.checkPortable().hasValue()) << folder.text();
    // Named: the segments are views into the path, which must outlive the loop.
    const Path below = folder.relativeTo(Path(base.string()));
    for (std::string_view name : below.segments()) {
      EXPECT_LE(name.size(), 255u);
      // Rules out hidden names and also "." and "..".
      EXPECT_FALSE(name.starts_with(".")) << folder.text();
    }
    if (!row.folder.empty()) {
      EXPECT_EQ(folder.fileName(), row.folder);
    }
    // With the error code a name the file system refuses is reported as a failure of this row
    // instead of an exception that ends the test.
    std::error_code error;
    std::filesystem::create_directories(std::string(folder.text()), error);
    EXPECT_FALSE(error) << error.message();
    // create_directories reports no error for a folder that already exists, so two products with
    // the same folder are noticed only here.
    EXPECT_TRUE(folders.insert(std::string(folder.text())).second) << "two products share " << folder.text();
  }
}

}  // namespace
}  // namespace qeth::app
