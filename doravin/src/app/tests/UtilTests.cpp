#include "app/actions/Util.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/QvProductVariantDetails.h"
#include "cloud/model/QvProductVariantVersion.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/Serializer.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/AppTestHost.h"
#include "support/TempFolder.h"

namespace qeth::app::actions {
namespace {

using common::model::InternalError;
using fyrne::EntityId;
using fyrne::LogLevel;
using namespace model;

// Components a gate case puts on the action's entity.
enum Component : std::uint32_t {
  kWithAppData = 1 << 0,
  kWithPartner = 1 << 1,
  kWithAssociation = 1 << 2,
  kWithVariant = 1 << 3,
  kWithAvailable = 1 << 4,
  kWithInstalled = 1 << 5,
  kWithLocal = 1 << 6,
  kWithTask = 1 << 7,
};

class ActionUtilTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    m_state.runner = &host().runner();
  }

  std::unique_ptr<fyrne::ActionContext> contextFor(EntityId entity) {
    return std::make_unique<fyrne::ActionContext>(&m_state, &storage(), nullptr, entity, nullptr);
  }

  void setStatus(AppStatus status) {
    const EntityId root = storage().assure<fyrne::core::SingletonTag>().first;
    ASSERT_TRUE(storage().assignOrUpdate<AppState>(root, AppState{status}).hasValue());
  }

  // An entity with the components of `components`, alone below a parent of its own, so that
  // keyed components never meet a sibling's key.
  EntityId entityWith(std::uint32_t components, ProductTaskPhase phase = ProductTaskPhase::kPending) {
    fyrne::Storage& s = storage();
    const EntityId entity = s.create();
    EXPECT_TRUE(s.setParent(entity, s.create()).hasValue());
    auto add = [&](std::uint32_t bit, auto value) {
      if ((components & bit) != 0) {
        EXPECT_TRUE(s.assignOrUpdate(entity, std::move(value)).hasValue());
      }
    };
    add(kWithAppData, AppData{});
    add(kWithPartner, cloud::model::Partner{});
    add(kWithAssociation, cloud::model::PartnerUserAssociation{});
    add(kWithVariant, ProductVariant{});
    add(kWithAvailable, AvailableProductVariantVersion{});
    add(kWithInstalled, ProductInstalledTag{});
    add(kWithLocal, LocalProductVariant{});
    ProductTask task;
    task.phase = phase;
    add(kWithTask, task);
    return entity;
  }

private:
  fyrne::detail::ActionState m_state;
};

// The refusal's record, which must be an InternalError of the gate.
const InternalError* refusalOf(const fyrne::Result<fyrne::Nothing>& result) {
  return result ? nullptr : result.error().payload().tryGet<InternalError>();
}

TEST_F(ActionUtilTest, GateRefusesByStatusThenByTheEntity) {
  constexpr AppStatus kAny = AppStatus::kUnknown;
  using enum ActionRequirement;
  struct Row {
    AppStatus status;
    AppStatus required;
    ActionRequirement requirement;
    std::uint32_t components;
    ProductTaskPhase phase;
    std::string_view message;  // empty: passes
    LogLevel severity;
  };
  const Row rows[] = {
      {AppStatus::kUnknown, kAny, kNone, 0, {}, "Invalid application state", LogLevel::kFatal},
      {AppStatus::kUnstable, kAny, kNone, kWithAppData, {}, "Invalid application state", LogLevel::kFatal},
      {AppStatus::kUnstable, AppStatus::kUnstable, kNone, 0, {}, "Invalid application state", LogLevel::kFatal},
      {AppStatus::kOffline, AppStatus::kOnline, kAppData, 0, {}, "The action can not be performed at this time",
       LogLevel::kError},
      {AppStatus::kShutdown, kAny, kNone, 0, {}, "", {}},
      {AppStatus::kOnline, AppStatus::kOnline, kAppData, kWithAppData, {}, "", {}},
      {AppStatus::kStartup, kAny, kAppData, 0, {}, "Application data not found", LogLevel::kError},
      {AppStatus::kOnline, kAny, kPartner, kWithAppData, {}, "Partner not found", LogLevel::kError},
      {AppStatus::kOnline, kAny, kPartner, kWithPartner, {}, "", {}},
      {AppStatus::kOnline, kAny, kProductList, kWithPartner, {}, "", {}},
      {AppStatus::kOnline, kAny, kProductList, kWithAppData, {}, "", {}},
      {AppStatus::kOnline, kAny, kProductList, kWithVariant, {}, "Product list not found", LogLevel::kError},
      {AppStatus::kOnline, kAny, kNotConnectedToPartner, kWithPartner | kWithAssociation, {},
       "Already connected to pa", LogLevel::kError},
      {AppStatus::kOnline, kAny, kNotConnectedToPartner, kWithPartner, {}, "", {}},
      {AppStatus::kOnline, kAny, kProduct, kWithVariant, {}, "Product not available", LogLevel::kError},
      {AppStatus::kOnline, kAny, kProduct, kWithVariant | kWithAvailable, {}, "", {}},
      {AppStatus::kOnline, kAny, kDownloadableProduct, kWithVariant | kWithAvailable | kWithInstalled, {},
       "Product not available for download", LogLevel::kError},
      {AppStatus::kOnline, kAny, kDownloadableProduct, kWithVariant | kWithAvailable, {}, "", {}},
      {AppStatus::kOnline, kAny, kUpdatableProduct, kWithVariant | kWithAvailable | kWithInstalled, {}, "", {}},
      {AppStatus::kOnline, kAny, kUpdatableProduct, kWithVariant | kWithAvailable, {},
       "Product not available for update", LogLevel::kError},
      {AppStatus::kOnline, kAny, kLocalProduct, kWithVariant, {}, "Local product not found", LogLevel::kError},
      {AppStatus::kOnline, kAny, kLocalProduct, kWithLocal, {}, "", {}},
      {AppStatus::kOnline, kAny, kProductTask, kWithLocal, {}, "Product task not found", LogLevel::kError},
      {AppStatus::kOnline, kAny, kProductTask, kWithLocal | kWithTask, {}, "", {}},
      {AppStatus::kOffline, kAny, kNoActiveTask, kWithLocal, {}, "", {}},
      {AppStatus::kOffline, kAny, kNoActiveTask, kWithLocal | kWithTask, ProductTaskPhase::kActive,
       "An active task prevents the operation", LogLevel::kError},
      {AppStatus::kOffline, kAny, kNoActiveTask, kWithLocal | kWithTask, ProductTaskPhase::kPending, "", {}},
      {AppStatus::kOffline, kAny, kNoPendingTask, kWithLocal | kWithTask, ProductTaskPhase::kPending,
       "A pending task prevents the operation", LogLevel::kError},
      {AppStatus::kOffline, kAny, kNoPendingTask, kWithLocal | kWithTask, ProductTaskPhase::kSuspended, "", {}},
      {AppStatus::kOffline, kAny, kNoPendingTask, kWithLocal, {}, "", {}},
      {AppStatus::kOnline, kAny, kUnused, 0, {}, "", {}},
      {AppStatus::kOnline, AppStatus::kOnline, kAnyEntity, 0, {}, "", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("status {} required {} kind {} components {:#x} phase {}",
                             static_cast<int>(row.status), static_cast<int>(row.required),
                             static_cast<int>(row.requirement), row.components, static_cast<int>(row.phase)));
    setStatus(row.status);
    const EntityId entity = entityWith(row.components, row.phase);
    const fyrne::Result<fyrne::Nothing> result =
        checkActionPreconditions(*contextFor(entity), row.required, row.requirement);
    if (row.message.empty()) {
      EXPECT_TRUE(result.hasValue()) << result.error().message();
      continue;
    }
    const InternalError* error = refusalOf(result);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->details, row.message);
    EXPECT_EQ(error->severity, row.severity);
    EXPECT_EQ(error->entity, EntityId{0});
    EXPECT_NE(error->timestampUnix, fyrne::TimePoint{});
  }
}

TEST_F(ActionUtilTest, WithTheStorageGoneOnlyTheAbsenceChecksPass) {
  using Unlocked = fyrne::detail::BasicStorage<fyrne::detail::DummyStorageSignalProvider, fyrne::DummyCriticalSection>;
  fyrne::EntityHandle gone;
  {
    fyrne::EntityIdCounter counter{1};
    Unlocked transient(&counter);
    gone = fyrne::EntityHandle(transient.create(), &transient);
  }
  ASSERT_FALSE(gone.isStorageAlive());
  for (std::uint32_t kind = 0; kind <= 13; ++kind) {
    SCOPED_TRACE(kind);
    const bool passes = kind == 0 || kind == 4 || kind == 5 || kind == 11 || kind == 12 || kind == 13;
    EXPECT_EQ(checkEntityRequirement(gone, static_cast<ActionRequirement>(kind)).hasValue(), passes);
  }
}

TEST_F(ActionUtilTest, StatusAndDataRootAreCreatedWhenMissing) {
  auto context = contextFor(EntityId{0});
  ASSERT_FALSE(storage().find(EntityId{0}, fyrne::typeInfo<fyrne::core::SingletonTag>().id).hasValue());
  EXPECT_EQ(getAppStatus(*context), AppStatus::kStartup);
  const EntityId root = getAppEntity(*context);
  ASSERT_NE(root, EntityId{0});
  EXPECT_TRUE(storage().has(root, fyrne::typeInfo<AppState>().id));
  EXPECT_EQ(storage().getParent(root), EntityId{0});

  // The first root-level entity with the tag stays the data root.
  (void)storage().assignOrUpdate(storage().create(), fyrne::core::SingletonTag{});
  setStatus(AppStatus::kOffline);
  EXPECT_EQ(getAppEntity(*context), root);
  EXPECT_EQ(getAppStatus(*context), AppStatus::kOffline);
}

TEST(ArchiveEntryTest, DotNamesAndMacFoldersOfARealArchiveAreIgnored) {
  fyrne::vfs::test::TempFolder folder;
  for (const char* name : {"src/Lib/a.wav", "src/Lib/._a.wav", "src/Lib/.DS_Store", "src/Lib/x.DS_Store",
                           "src/Lib/__MACOSX", "src/__MACOSX/Lib/._a.wav"}) {
    folder.write(name, "data");
  }
  const std::string command = "cd '" + folder.native("src").string() + "' && zip -q -r ../package.zip .";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the zip program is needed: " << command;
  auto archive = fyrne::vfs::ZipFileSystem::create(
      fyrne::vfs::NativeFileSystem::instance()->getFile(folder.path("package.zip")), [] { return false; });
  ASSERT_TRUE(archive->isAvailable());

  struct Row {
    std::string_view path;
    bool ignored;
  };
  const Row rows[] = {
      {"/__MACOSX", true},      {"/Lib", false},          {"/Lib/a.wav", false}, {"/Lib/._a.wav", true},
      {"/Lib/.DS_Store", true}, {"/Lib/x.DS_Store", false}, {"/Lib/__MACOSX", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const fyrne::vfs::File entry = archive->getFile(fyrne::Path(row.path));
    ASSERT_TRUE(entry.exists());
    EXPECT_EQ(isIgnoredArchiveEntry(entry), row.ignored);
  }
}

TEST(CommonRootPathTest, OneTopLevelFolderOrTheRoot) {
  using cloud::model::QvPackageFile;
  using cloud::model::QvPackageFileType;
  auto file = [](std::string_view path) { return QvPackageFile{fyrne::Path(path), QvPackageFileType::kFile, {}, {}}; };
  auto directory = [](std::string_view path) {
    return QvPackageFile{fyrne::Path(path), QvPackageFileType::kDirectory, {}, {}};
  };
  struct Row {
    std::string_view name;
    fyrne::Array<QvPackageFile> files;
    fyrne::Path rootSoFar;
    std::string_view expected;
  };
  const Row rows[] = {
      {"one folder", {file("Lib/a.wav"), file("Lib/b/c.wav")}, {}, "/Lib"},
      {"two folders", {file("Lib/a.wav"), file("Lib/b/c.wav"), file("Other/d.wav")}, {}, "/"},
      {"a top-level file", {file("Lib/a.wav"), file("a.wav")}, {}, "/"},
      {"a folder record", {directory("Lib/b")}, {}, "/Lib"},
      {"no files", {}, {}, "/"},
      {"same folder as before", {file("Lib/x.wav")}, fyrne::Path("/Lib"), "/Lib"},
      {"bytes compared", {file("lib/x.wav")}, fyrne::Path("/Lib"), "/"},
      {"the root stays", {file("Lib/a.wav")}, fyrne::Path("/"), "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(getCommonRootPath(row.files, row.rootSoFar), fyrne::Path(row.expected));
  }
}

TEST_F(ActionUtilTest, FileConflictPolicyByFileKey) {
  const EntityId withDecisions = entityWith(kWithLocal | kWithTask);
  FileConflictResolutionData data;
  data.perFilePolicy["/c/a.wav"] = ExistingFilesPolicy::kOverwrite;
  data.perFilePolicy[""] = ExistingFilesPolicy::kSkip;
  ASSERT_TRUE(storage().assignOrUpdate(withDecisions, data).hasValue());
  const EntityId without = entityWith(kWithLocal | kWithTask);

  struct Row {
    std::string_view name;
    EntityId entity;
    std::optional<std::string> key;
    ExistingFilesPolicy expected;
  };
  const Row rows[] = {
      {"decided file", withDecisions, "/c/a.wav", ExistingFilesPolicy::kOverwrite},
      {"undecided file", withDecisions, "/c/b.wav", ExistingFilesPolicy::kStop},
      {"no key looks up the empty key", withDecisions, std::nullopt, ExistingFilesPolicy::kSkip},
      {"no decisions", without, "/c/a.wav", ExistingFilesPolicy::kOverwrite},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(getFileConflictPolicy(fyrne::EntityHandle(row.entity, &storage()), row.key,
                                    ExistingFilesPolicy::kOverwrite),
              row.expected);
  }
}

TEST_F(ActionUtilTest, LocalProductsByBundleAndInstallPath) {
  auto context = contextFor(EntityId{0});
  const EntityId root = getAppEntity(*context);
  auto local = [&](long long variantId, long long productId, bool bundlePart, std::string_view path) {
    LocalProductVariant product;
    product.variantId = variantId;
    product.variant.productId = productId;
    product.variant.isBundlePart = bundlePart;
    product.installPath = fyrne::Path(path);
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, root).hasValue());
    EXPECT_TRUE(storage().assignOrUpdate(entity, product).hasValue());
    return entity;
  };
  const EntityId partA = local(1, 10, true, "/lib/A");
  const EntityId other = local(2, 20, false, "/lib/B");
  const EntityId partNested = local(3, 10, true, "/lib/A/sub");

  EXPECT_EQ(findInstalledBundlePart(*context, EntityId{0}, 10), partA);
  EXPECT_EQ(findInstalledBundlePart(*context, partA, 10), partNested);
  EXPECT_EQ(findInstalledBundlePart(*context, EntityId{0}, 20), std::nullopt) << "not a bundle part";
  EXPECT_EQ(findInstalledBundlePart(*context, EntityId{0}, 30), std::nullopt);

  struct Row {
    std::string_view path;
    EntityId excluded;
    long long productId;
    std::optional<EntityId> expected;
  };
  const Row rows[] = {
      {"/lib/B", EntityId{0}, 0, other},
      {"/lib/B/inner", EntityId{0}, 0, other},
      {"/lib", EntityId{0}, 0, partA},
      {"/lib/A", EntityId{0}, 0, partA},
      {"/lib/A", EntityId{0}, 10, partNested},
      {"/lib/A", partNested, 10, std::nullopt},
      {"/lib/A/sub", EntityId{0}, 10, partA},
      {"/lib/Bee", EntityId{0}, 0, std::nullopt},
      {"/elsewhere", EntityId{0}, 0, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{} without {} product {}", row.path, static_cast<int>(row.excluded), row.productId));
    EXPECT_EQ(findLocalProductByInstallPath(*context, fyrne::Path(row.path), row.excluded, row.productId),
              row.expected);
  }
}

TEST_F(ActionUtilTest, ProtocolFilesLieInTheProtocolFolder) {
  auto context = contextFor(EntityId{0});
  auto missing = getProtocolFilePath(*context, "12_34");
  ASSERT_FALSE(missing.hasValue());
  EXPECT_EQ(missing.error().message(), "App settings path is invalid or not available");

  fyrne::vfs::test::TempFolder folder;
  testing::GuiTestHooks::setAppSettingsPath(folder.path());
  struct Row {
    std::string_view name;
    std::string_view expected;  // relative to the settings folder; empty: refused
  };
  const Row rows[] = {
      {"12_34", "protocol/12_34.protocol"},
      {"12_34.temp", "protocol/12_34.protocol"},
      {"../12_34", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto file = getProtocolFilePath(*context, row.name);
    if (row.expected.empty()) {
      ASSERT_FALSE(file.hasValue());
      EXPECT_EQ(file.error().message(), "Invalid protocol file name");
      continue;
    }
    ASSERT_TRUE(file.hasValue()) << file.error().message();
    EXPECT_EQ(file->path(), folder.path(row.expected));
    EXPECT_FALSE(file->exists());
  }
}

// A cloud record read from JSON text as the HTTP response reader reads it.
template <typename T>
T decoded(std::string_view text) {
  fyrne::Serializer reader;
  reader.hiddenFields = fyrne::Serializer::kInclude;
  reader.missingFields = fyrne::Serializer::kIgnore;
  auto document = fyrne::Serializer::parseJson(text);
  EXPECT_TRUE(document.hasValue());
  auto value = reader.fromJson(*document, fyrne::typeInfo<T>());
  EXPECT_TRUE(value.hasValue()) << value.error().message();
  const T* record = value ? value->template tryGet<T>() : nullptr;
  return record != nullptr ? *record : T{};
}

fyrne::TimePoint seconds(long long count) { return fyrne::TimePoint(std::chrono::seconds(count)); }

constexpr std::string_view kTwoVersions = R"({
  "id": 7, "name": "Strings", "thumbnails": {"small": "s.png"},
  "productDetails": {"id": 3, "name": "Orchestra", "flat": true, "brandName": "Brand"},
  "productVariantVersions": [
    {"id": 72, "version": "2.0.0", "releaseDateUnix": 2000, "totalSize": 100, "totalFiles": 0,
     "totalExtractedSize": 300},
    {"id": 71, "version": "1.0.0", "releaseDateUnix": 1000, "totalSize": 90, "totalFiles": 5, "totalAssets": 4,
     "totalExtractedSize": -1}]})";

TEST_F(ActionUtilTest, ProductVariantFromTheCloudRecord) {
  using cloud::model::QvProductVariantDetails;
  const ProductVariant full = makeProductVariant(decoded<QvProductVariantDetails>(kTwoVersions));
  EXPECT_EQ(full.variantId, 7);
  EXPECT_EQ(full.productId, 3);
  EXPECT_EQ(full.productName, "Orchestra");
  EXPECT_TRUE(full.isBundlePart);
  EXPECT_EQ(full.variantName, "Strings");
  EXPECT_EQ(full.brandName, "Brand");
  EXPECT_EQ(full.thumbnailUrl, std::optional<std::string>("")) << "thumbnails without a medium one";
  EXPECT_EQ(full.latestVersion, "2.0.0");
  EXPECT_EQ(full.latestVersionId, 72);
  EXPECT_EQ(full.totalFileCount, 0);
  EXPECT_EQ(full.totalAssetCount, 0) << "an absent asset count";
  EXPECT_EQ(full.totalExtractedSize, fyrne::ByteSize(300ULL));
  EXPECT_EQ(full.latestReleaseDate, seconds(2000));
  EXPECT_EQ(full.earliestReleaseDate, seconds(1000));

  const ProductVariant medium = makeProductVariant(decoded<QvProductVariantDetails>(
      R"({"id": 8, "thumbnails": {"medium": "m.png"}, "productDetails": {"id": 3, "name": "Orchestra"},
          "productVariantVersions": []})"));
  EXPECT_EQ(medium.thumbnailUrl, std::optional<std::string>("m.png"));
  EXPECT_EQ(medium.variantName, std::nullopt);
  EXPECT_EQ(medium.brandName, std::nullopt);
  EXPECT_EQ(medium.latestVersion, "") << "no versions: the defaults";
  EXPECT_EQ(medium.latestVersionId, 0);
  EXPECT_EQ(medium.totalExtractedSize, fyrne::ByteSize());
  EXPECT_EQ(medium.latestReleaseDate, fyrne::TimePoint{});
  EXPECT_EQ(medium.earliestReleaseDate, fyrne::TimePoint{});

  const ProductVariant bare = makeProductVariant(
      decoded<QvProductVariantDetails>(R"({"id": 9, "productDetails": {"id": 4, "name": "Keys"}})"));
  EXPECT_EQ(bare.thumbnailUrl, std::nullopt) << "no thumbnails at all";
}

TEST_F(ActionUtilTest, AvailableVersionFromTheCloudRecord) {
  using cloud::model::QvProductVariantVersion;
  const auto variant = decoded<cloud::model::QvProductVariantDetails>(kTwoVersions);
  ASSERT_EQ(variant.productVariantVersions.size(), 2U);

  EXPECT_EQ(makeAvailableProductVariantVersion(5, variant, std::nullopt), std::nullopt);

  const auto newest = makeAvailableProductVariantVersion(5, variant, variant.productVariantVersions[0]);
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->variantId, 7);
  EXPECT_EQ(newest->partnerId, 5);
  EXPECT_EQ(newest->version.versionId, 72);
  EXPECT_EQ(newest->version.variantId, 7);
  EXPECT_EQ(newest->version.productId, 3);
  EXPECT_EQ(newest->version.versionStr, "2.0.0");
  EXPECT_EQ(newest->version.releaseDate, seconds(2000));
  EXPECT_EQ(newest->version.totalDownloadSize, fyrne::ByteSize(100ULL));
  EXPECT_EQ(newest->version.totalExtractedSize, fyrne::ByteSize(300ULL));
  EXPECT_EQ(newest->version.totalFiles, std::nullopt) << "0 files stays absent";
  EXPECT_EQ(newest->version.totalAssets, std::nullopt) << "an absent asset count stays absent";

  const auto older = makeAvailableProductVariantVersion(0, variant, variant.productVariantVersions[1]);
  ASSERT_TRUE(older.has_value());
  EXPECT_EQ(older->version.totalFiles, 5);
  EXPECT_EQ(older->version.totalAssets, 4);
  EXPECT_EQ(older->version.totalExtractedSize, fyrne::ByteSize()) << "a negative size becomes 0";

  QvProductVariantVersion noAssets = variant.productVariantVersions[1];
  noAssets.totalAssets = 0;
  EXPECT_EQ(makeAvailableProductVariantVersion(0, variant, noAssets)->version.totalAssets, std::nullopt);
}

}  // namespace
}  // namespace qeth::app::actions
