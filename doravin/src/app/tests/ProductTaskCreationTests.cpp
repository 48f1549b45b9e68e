// Planning and creating a product task: the version, the packages and archive root from the cloud,
// the folders, their free space and the path length, and the task written onto the product.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/data/GetContentPathProblem.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/ProductTaskFactory.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/detail/StorageSignalInterface.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/ProductTaskTest.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using actions::CreateProductTask;
using fyrne::EntityId;
using fyrne::Path;
using model::LocalProductVariant;
using model::ProductInstallData;
using Issues = std::vector<ProductTaskIssue>;
using testing::apiPath;
using testing::getRoute;
using testing::kMiB;
using testing::listedFile;
using testing::LongPathsOff;
using testing::listingAnswer;
using testing::package;
using testing::packagesAnswer;
using Issue = ProductTaskIssue;

// Three packages, one without an extracted size; every listing lies under "A".
json threePackages() {
  return packagesAnswer({package(1, 1000, 3000, 40), package(2, 5000, std::nullopt, std::nullopt, 30),
                         package(3, 2000, 2500)});
}
constexpr unsigned long long kLargest = 5000;
constexpr unsigned long long kTotalExtracted = 10500;

json listings() {
  return {{getRoute("/packages/1/files"), {listingAnswer({listedFile("A/one.wav")})}},
          {getRoute("/packages/2/files"), {listingAnswer({listedFile("A/two.wav")})}},
          {getRoute("/packages/3/files"), {listingAnswer({listedFile("A/three.wav")})}}};
}

CreateProductTask download() {
  CreateProductTask action;
  action.taskKind = ProductTaskKind::kDownload;
  return action;
}

CreateProductTask update() {
  CreateProductTask action;
  action.taskKind = ProductTaskKind::kUpdate;
  return action;
}

class ProductTaskCreationTest : public testing::ProductTaskTest {
protected:
  fyrne::Result<fyrne::Nothing> create(EntityId product, const CreateProductTask& action) {
    return runner().run(action, product);
  }
};

TEST_F(ProductTaskCreationTest, PreparationFailuresStoreNothing) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);

  struct Row {
    const char* label;
    std::function<EntityId(long long)> setUp;  // the product
    CreateProductTask action;
    std::string error;     // the InternalError's text; empty: a ProductTaskError
    bool throughFactory;   // prepare alone: the gate would refuse first
  };
  const auto plain = [this](long long id) { return addProduct(id, "P" + std::to_string(id)); };
  const auto withTask = [this](ProductTaskPhase phase) {
    return [this, phase](long long id) {
      const EntityId product = addProduct(id, "P" + std::to_string(id));
      model::ProductTask task;
      task.phase = phase;
      EXPECT_TRUE(storage().assignOrUpdate(product, task).hasValue());
      return product;
    };
  };
  CreateProductTask unknown;
  CreateProductTask mismatched = download();
  mismatched.version = versionOf(41, 7);
  mismatched.version->version.variantId = 42;
  const std::vector<Row> rows = {
      {"unknown task kind", plain, unknown, "Invalid product task", false},
      {"not a child of the data root",
       [this](long long id) {
         const EntityId group = storage().create();
         EXPECT_TRUE(storage().setParent(group, m_root).hasValue());
         return addProduct(id, "P" + std::to_string(id), 0, group);
       },
       download(), "Product does not belong to user root", false},
      {"version of another variant", plain, mismatched, "Invalid application data", false},
      {"no version for a download",
       [this](long long id) {
         const EntityId product = addProduct(id, "P" + std::to_string(id));
         storage().remove(product, fyrne::typeInfo<model::AvailableProductVariantVersion>().id);
         return product;
       },
       download(), "Product not available for download", true},
      {"no version for an update",
       [this](long long id) {
         const EntityId product = addProduct(id, "P" + std::to_string(id));
         install(product, disk("installed/P" + std::to_string(id)), 7);
         storage().remove(product, fyrne::typeInfo<model::AvailableProductVariantVersion>().id);
         return product;
       },
       update(), "Product not available for download", true},
      {"update without a local product",
       [this](long long id) {
         const EntityId product = addProduct(id, "P" + std::to_string(id));
         EXPECT_TRUE(storage().assignOrUpdate(product, model::ProductInstalledTag{}).hasValue());
         return product;
       },
       update(), "Local product not found", false},
      {"a pending task", withTask(ProductTaskPhase::kPending), download(), "", false},
      {"an active task", withTask(ProductTaskPhase::kActive), download(), "", false},
  };

  long long id = 40;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const EntityId product = row.setUp(++id);
    const auto taskBefore = componentOf<model::ProductTask>(product);
    fyrne::Result<fyrne::Nothing> result = fyrne::Nothing{};
    if (row.throughFactory) {
      fyrne::detail::ActionState state;
      state.runner = &runner();
      fyrne::ActionContext context(&state, &storage(), nullptr, product, nullptr);
      ProductTaskFactory factory(context, context.entity(), row.action);
      result = factory.prepare();
    } else {
      result = create(product, row.action);
    }
    ASSERT_FALSE(result);
    if (row.error.empty()) {
      const model::ProductTaskError* error = taskErrorOf(result);
      ASSERT_NE(error, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(result), Issues{Issue::kTaskAlreadyExists});
      EXPECT_EQ(error->relatedEntity, fyrne::kNullEntity);
      EXPECT_EQ(error->requiredTempSpace.value, 0U);
    } else {
      const auto* error = result.error().payload().tryGet<common::model::InternalError>();
      ASSERT_NE(error, nullptr) << result.error().message();
      EXPECT_EQ(error->details, row.error);
      EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
    }
    EXPECT_FALSE(componentOf<ProductInstallData>(product));
    const auto taskAfter = componentOf<model::ProductTask>(product);
    EXPECT_EQ(taskAfter.has_value(), taskBefore.has_value());
  }
  EXPECT_TRUE(api().requests().empty()) << "no row reached the package list";

  // A finished task is no obstacle.
  const EntityId finished = withTask(ProductTaskPhase::kComplete)(++id);
  const auto passed = create(finished, download());
  EXPECT_TRUE(passed) << describe(passed);
}

// An empty package list would make a task that never starts: the version is refused.
TEST_F(ProductTaskCreationTest, AVersionWithoutPackagesIsRefused) {
  startWith({{getRoute("/packages"), {packagesAnswer({})}}});
  const EntityId product = addProduct(20, "Strings");
  CreateProductTask action = download();
  action.doCreateTask = true;

  const auto result = create(product, action);
  ASSERT_FALSE(result);
  const auto* error = result.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(error, nullptr) << result.error().message();
  EXPECT_EQ(error->details, "Product version has no packages");
  EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
  EXPECT_FALSE(componentOf<ProductInstallData>(product));
  EXPECT_FALSE(componentOf<model::ProductTask>(product));
  EXPECT_FALSE(componentOf<LocalProductVariant>(product));
}

TEST_F(ProductTaskCreationTest, TheArchiveRootComesFromTheListings) {
  // Each run takes the next package list.
  json routes = {{getRoute("/packages"),
                  {packagesAnswer({package(1, 10), package(2, 10)}),
                   packagesAnswer({package(1, 10), package(2, 10), package(3, 10)}),
                   packagesAnswer({package(1, 10)}), packagesAnswer({package(9, 10), package(1, 10)})}},
                 {getRoute("/packages/1/files"), {listingAnswer({listedFile("A/one.wav")})}},
                 {getRoute("/packages/2/files"), {listingAnswer({listedFile("A/Sub/two.wav")})}},
                 {getRoute("/packages/3/files"), {listingAnswer({listedFile("B/three.wav")})}}};
  startWith(routes);

  struct Row {
    const char* label;
    long long bundleProductId;
    std::string root;
    std::vector<std::string> listed;  // the packages whose listing was asked for
  };
  const Row rows[] = {
      {"one top folder", 0, "/A", {"1", "2"}},
      {"another top folder", 0, "/", {"1", "2", "3"}},
      {"bundle part", 500, "/", {}},
      {"failed first listing", 0, "/", {"9"}},
  };
  long long id = 20;
  std::optional<EntityId> first;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::size_t before = listingRequests().size();
    ++id;
    const EntityId product = addProduct(id, "P" + std::to_string(id), row.bundleProductId);
    first = first.value_or(product);
    const auto result = create(product, download());
    ASSERT_TRUE(result) << describe(result);
    ASSERT_TRUE(componentOf<ProductInstallData>(product));
    EXPECT_EQ(componentOf<ProductInstallData>(product)->archiveRootPath, Path(row.root));
    std::vector<std::string> listed;
    const std::vector<json> requests = listingRequests();
    for (std::size_t i = before; i < requests.size(); ++i) {
      listed.push_back(requests[i].at("path").get<std::string>().substr(apiPath("/packages/").size(), 1));
    }
    EXPECT_EQ(listed, row.listed);
  }

  // A second check of the same version takes the stored plan.
  const std::size_t before = api().requests().size();
  const auto again = create(*first, download());
  ASSERT_TRUE(again) << describe(again);
  EXPECT_EQ(api().requests().size(), before);
  ASSERT_TRUE(componentOf<ProductInstallData>(*first));
  EXPECT_EQ(componentOf<ProductInstallData>(*first)->archiveRootPath, Path("/A"));
}

TEST_F(ProductTaskCreationTest, ThePlanAddsUpThePackages) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  const EntityId product = addProduct(20, "Strings");

  const auto result = create(product, download());
  ASSERT_TRUE(result) << describe(result);
  const std::optional<ProductInstallData> plan = componentOf<ProductInstallData>(product);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->versionId, 7);
  EXPECT_EQ(plan->versionStr, "2.0.7");
  ASSERT_EQ(plan->packages.size(), 3U);
  EXPECT_EQ(plan->largestDownloadSize.value, kLargest);
  EXPECT_EQ(plan->totalDownloadSize.value, 8000U);
  EXPECT_EQ(plan->totalExtractedSize.value, kTotalExtracted);
  EXPECT_EQ(plan->maxPathLength, 40);
  EXPECT_EQ(plan->tempPath, disk("temp"));
  EXPECT_EQ(plan->installPath, disk("content/Strings"));
  EXPECT_FALSE(plan->previousLocalProductVariant);
  EXPECT_FALSE(componentOf<model::ProductTask>(product)) << "a check only";
}

// The temporary folder needs the largest archive and 1 MiB; the content folder the extracted
// total and 1 MiB. The figures go into the error.
TEST_F(ProductTaskCreationTest, FreeSpaceIsCheckedOnBothVolumes) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);

  struct Row {
    const char* label;
    unsigned long long tempFree;
    unsigned long long contentFree;
    unsigned long long installFree;  // 0: as the content folder
    Issues issues;
  };
  const Row rows[] = {
      {"exactly enough", kLargest + kMiB, kTotalExtracted + kMiB, 0, {}},
      {"temporary folder one byte short", kLargest + kMiB - 1, kTotalExtracted + kMiB, 0,
       {Issue::kInsufficientTempSpace}},
      {"content folder one byte short", kLargest + kMiB, kTotalExtracted + kMiB - 1, 0,
       {Issue::kInsufficientContentSpace}},
      // The install folder does not exist yet: the base folder's volume counts.
      {"base folder short, missing install folder not", kLargest + kMiB, 10, 1ULL << 40,
       {Issue::kInsufficientContentSpace}},
  };
  long long id = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ++id;
    setFreeSpace("temp", row.tempFree);
    setFreeSpace("content", row.contentFree);
    if (row.installFree != 0) {
      setFreeSpace("content/P" + std::to_string(id), row.installFree);
    }
    const EntityId product = addProduct(id, "P" + std::to_string(id));
    const auto result = create(product, download());
    EXPECT_EQ(issuesOf(result), row.issues) << describe(result);
    if (!row.issues.empty()) {
      const model::ProductTaskError* error = taskErrorOf(result);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->requiredTempSpace.value, kLargest + kMiB);
      EXPECT_EQ(error->availableTempSpace.value, row.tempFree);
      EXPECT_EQ(error->requiredContentSpace.value, kTotalExtracted + kMiB);
      EXPECT_EQ(error->availableContentSpace.value, row.contentFree);
    }
  }
}

// Without the test figures the free bytes are the volume's own (they move while other processes
// write, hence the tolerance).
TEST_F(ProductTaskCreationTest, FreeSpaceIsTheVolumesFreeBytes) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  fyrne::platform::clearVolumeSpaceForTesting();
  patchSettings([](model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  const EntityId product = addProduct(20, "Strings");

  const auto result = create(product, download());
  const model::ProductTaskError* error = taskErrorOf(result);
  ASSERT_NE(error, nullptr) << describe(result);
  const double free = static_cast<double>(fyrne::platform::volumeSpace(m_folder.native("disk/temp").string()).free);
  ASSERT_GT(free, 0.0);
  EXPECT_NEAR(static_cast<double>(error->availableTempSpace.value), free, 1024.0 * kMiB);
}

// Folders are checked by the owner's execute bit (the tests run as root, for whom access() would
// allow everything).
TEST_F(ProductTaskCreationTest, FoldersThatCannotBeEnteredOrAreFiles) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  const auto lock = [this](std::string_view relative) {
    fs::create_directories(m_folder.native("disk/" + std::string(relative)));
    fs::permissions(m_folder.native("disk/" + std::string(relative)), fs::perms::owner_exec, fs::perm_options::remove);
  };
  const auto unlock = [this](std::string_view relative) {
    fs::permissions(m_folder.native("disk/" + std::string(relative)), fs::perms::owner_exec, fs::perm_options::add);
  };

  struct Row {
    const char* label;
    std::string blocked;  // the folder without execute bit, or the file in the install folder's place
    bool isFile;
    bool isUpdate;
    Issues issues;
  };
  const Row rows[] = {
      {"temporary folder", "temp", false, false, {Issue::kInvalidTempPath}},
      {"base folder", "content", false, false, {Issue::kInvalidBasePath}},
      {"install folder", "content/Strings", false, false, {Issue::kDestinationPathExistsAndNotWritable}},
      {"a file in the install folder's place", "content/Strings", true, false,
       {Issue::kDestinationPathExistsAndNotADirectory}},
      {"installed folder of an update", "installed/Strings", false, true, {Issue::kInvalidDestinationPath}},
  };
  long long id = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const EntityId product = addProduct(++id, "Strings");
    if (row.isUpdate) {
      install(product, disk(row.blocked), 7);
    }
    if (row.isFile) {
      m_folder.write("disk/" + row.blocked, "x");
    } else {
      lock(row.blocked);
    }
    const auto result = create(product, row.isUpdate ? update() : download());
    EXPECT_EQ(issuesOf(result), row.issues) << describe(result);
    if (row.blocked == "content") {
      ASSERT_TRUE(componentOf<ProductInstallData>(product));
      EXPECT_FALSE(componentOf<ProductInstallData>(product)->installPath.valid());
    }
    if (!row.isFile) {
      unlock(row.blocked);
    }
    if (row.blocked.find('/') != std::string::npos) {
      fs::remove_all(m_folder.native("disk/" + row.blocked));
    }
    ASSERT_TRUE(storage().destroy(product));
  }
}

// The settings say why the content folder cannot take products by the check that plans a
// download into it: a reason exactly where the plan finds kInvalidBasePath.
TEST_F(ProductTaskCreationTest, TheContentFolderProblemIsThePlansCheck) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);

  struct Row {
    const char* label;
    std::string folder;  // the configured content folder below "disk"
    std::function<void(const fs::path&)> make;
    std::function<std::string(const std::string&)> reason;  // of the folder's path; empty: usable
  };
  const std::vector<Row> rows = {
      {"usable", "content", [](const fs::path&) {}, [](const std::string&) { return std::string(); }},
      {"missing", "gone/deeper", [](const fs::path&) {},
       [](const std::string& path) { return "There is no folder " + path; }},
      {"a file", "file", [this](const fs::path&) { m_folder.write("disk/file", "x"); },
       [](const std::string& path) { return path + " is not a folder"; }},
      {"without execute bit", "locked",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_exec, fs::perm_options::remove);
       },
       [](const std::string& path) { return path + " cannot be opened"; }},
  };
  long long id = 30;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path folder = m_folder.native("disk/" + row.folder);
    row.make(folder);
    patchSettings([&](model::DownloadSettings& settings) { settings.defaultContentPath = disk(row.folder); });
    const std::string expected = row.reason(std::string(disk(row.folder).text()));
    EXPECT_EQ(runner().run(actions::GetContentPathProblem{}), expected);

    const EntityId product = addProduct(++id, "Strings");
    const auto result = create(product, download());
    const Issues issues = issuesOf(result);
    EXPECT_EQ(std::find(issues.begin(), issues.end(), Issue::kInvalidBasePath) != issues.end(), !expected.empty())
        << describe(result);
    if (fs::is_directory(folder)) {
      fs::permissions(folder, fs::perms::owner_exec, fs::perm_options::add);
    }
    ASSERT_TRUE(storage().destroy(product));
  }
}

// Accepted issues let the check pass; the location must still be confirmed when the settings ask
// for it, and that error lists the accepted issues too.
TEST_F(ProductTaskCreationTest, AcceptedIssuesAndTheLocationConfirmation) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  setFreeSpace("temp", 10);
  setFreeSpace("content", 10);
  const EntityId product = addProduct(20, "Strings");
  CreateProductTask action = download();
  action.ignoreInsufficientSpace = true;

  const auto accepted = create(product, action);
  EXPECT_TRUE(accepted) << describe(accepted);

  patchSettings([](model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });
  const auto ask = create(product, action);
  EXPECT_EQ(issuesOf(ask), (Issues{Issue::kInsufficientTempSpace, Issue::kInsufficientContentSpace,
                                   Issue::kMustProvideLocation}))
      << describe(ask);
  action.allowDefaults = true;
  const auto confirmed = create(product, action);
  EXPECT_TRUE(confirmed) << describe(confirmed);
}

// An update goes into the installed folder, which may hold only entries that do not count.
TEST_F(ProductTaskCreationTest, AnUpdateUsesTheInstalledFolder) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  const EntityId product = addProduct(20, "Strings");
  const Path installed = disk("installed/Strings");
  install(product, installed, 7);
  m_folder.write("disk/installed/Strings/.DS_Store", "x");
  fs::create_directories(m_folder.native("disk/installed/Strings/__MACOSX"));
  CreateProductTask action = update();
  action.customContentPath = disk("elsewhere");
  action.folderStructure = ProductFolderStructure::kBrandProduct;

  const auto hidden = create(product, action);
  ASSERT_TRUE(hidden) << describe(hidden);
  ASSERT_TRUE(componentOf<ProductInstallData>(product));
  EXPECT_EQ(componentOf<ProductInstallData>(product)->installPath, installed);

  m_folder.write("disk/installed/Strings/song.wav", "x");
  const auto ordinary = create(product, action);
  EXPECT_EQ(issuesOf(ordinary), Issues{Issue::kDestinationPathExistsAndNotEmpty}) << describe(ordinary);
}

// The protocols are checked (and rebuilt) only for an update to another version. A bundle part
// needs no listing for its archive root, so every listing request comes from that check.
TEST_F(ProductTaskCreationTest, AnUpdateToAnotherVersionNeedsItsProtocols) {
  startWith({{getRoute("/packages"), {threePackages()}}});  // no listings: restoring fails
  const EntityId product = addProduct(20, "Strings", 500);
  install(product, disk("installed/Strings"), 7);

  const auto same = create(product, update());
  ASSERT_TRUE(same) << describe(same);
  EXPECT_TRUE(listingRequests().empty());

  CreateProductTask other = update();
  other.version = versionOf(20, 8);
  const auto result = create(product, other);
  EXPECT_EQ(issuesOf(result), Issues{Issue::kMissingExtractionProtocols}) << describe(result);
  EXPECT_EQ(listingRequests().size(), 1U);
}

// Parts of one bundle share their folder; another product's folder may neither hold nor lie in
// the install folder.
TEST_F(ProductTaskCreationTest, OtherProductsInTheWay) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);

  struct Row {
    const char* label;
    long long bundleProductId;
    std::string otherFolder;  // below the disk folder
    long long otherBundleProductId;
    Issues issues;
  };
  // The new product "Strings" goes to content/Strings.
  const Row rows[] = {
      {"a part of the same bundle in the same folder", 500, "content/Strings", 500, {}},
      {"a part of the same bundle elsewhere", 600, "bundles/Strings", 600,
       {Issue::kDestinationPathDiffersFromExistingBundleProduct}},
      {"another product inside", 0, "content/Strings/Inner", 0,
       {Issue::kDestinationPathConflictWithOtherProduct, Issue::kDestinationPathExistsAndNotEmpty}},
      {"another product around", 0, "content", 0, {Issue::kDestinationPathConflictWithOtherProduct}},
  };
  long long id = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ++id;
    const EntityId other = addProduct(id, "Other" + std::to_string(id), row.otherBundleProductId);
    install(other, disk(row.otherFolder), 7);
    m_folder.write("disk/" + row.otherFolder + "/file.wav", "x");
    const EntityId product = addProduct(++id, "Strings", row.bundleProductId);

    const auto result = create(product, download());
    EXPECT_EQ(issuesOf(result), row.issues) << describe(result);
    if (const model::ProductTaskError* error = taskErrorOf(result)) {
      if (row.issues.front() == Issue::kDestinationPathConflictWithOtherProduct) {
        EXPECT_EQ(error->relatedEntity, other);
      } else {
        EXPECT_EQ(error->suggestedPath, disk(row.otherFolder));
      }
    }
    ASSERT_TRUE(storage().destroy(other));
    ASSERT_TRUE(storage().destroy(product));
    fs::remove_all(m_folder.native("disk/" + row.otherFolder));
  }
}

// The longest path of the archives below the install folder, with its separator, may reach 260
// bytes without the system's long-path support.
TEST_F(ProductTaskCreationTest, LongPathsNeedTheSystemsSupport) {
  startWith({{getRoute("/packages"), {packagesAnswer({package(1, 10, std::nullopt, 59)}),
                                      packagesAnswer({package(1, 10, std::nullopt, 60)})}},
             {getRoute("/packages/1/files"), {listingAnswer({listedFile("A/one.wav")})}}});
  const std::size_t base = disk("content").text().size();
  ASSERT_LT(base, 190U);
  const std::string name(200 - base - 1, 'n');
  LongPathsOff longPathsOff;

  const EntityId fits = addProduct(20, name);
  const auto passed = create(fits, download());
  ASSERT_TRUE(passed) << describe(passed);
  ASSERT_TRUE(componentOf<ProductInstallData>(fits));
  EXPECT_EQ(componentOf<ProductInstallData>(fits)->installPath.text().size(), 200U);

  const EntityId tooLong = addProduct(21, name);
  const auto refused = create(tooLong, download());
  EXPECT_EQ(issuesOf(refused), Issues{Issue::kLongPathSupportIsRequired}) << describe(refused);
}

TEST_F(ProductTaskCreationTest, ACheckOnlyStoresThePlan) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  const EntityId product = addProduct(20, "Strings");
  const LocalProductVariant before = install(product, disk("installed/Strings"), 6);

  const auto result = create(product, update());
  ASSERT_TRUE(result) << describe(result);
  EXPECT_TRUE(componentOf<ProductInstallData>(product));
  EXPECT_FALSE(componentOf<model::ProductTask>(product));
  const std::optional<LocalProductVariant> after = componentOf<LocalProductVariant>(product);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->versionId, before.versionId);
  EXPECT_TRUE(after->isComplete);
}

// Records, in order, whether the entity held the new local product when its task arrived.
struct TaskArrival {
  fyrne::Storage* storage = nullptr;
  std::vector<long long> localVersions;

  void assigned(EntityId entity, fyrne::TypeId type) {
    if (type != fyrne::typeInfo<model::ProductTask>().id) {
      return;
    }
    auto local = storage->getField<&LocalProductVariant::versionId>(entity);
    localVersions.push_back(local ? *local : -1);
  }
};

TEST_F(ProductTaskCreationTest, CreatingTheTaskWritesTheLocalProductFirst) {
  json routes = listings();
  routes[getRoute("/packages")] = json::array({threePackages()});
  startWith(routes);
  auto* signals = dynamic_cast<fyrne::detail::StorageSignalInterface*>(&storage());
  ASSERT_NE(signals, nullptr);
  TaskArrival arrival{&storage(), {}};
  {
    std::lock_guard guard(storage());
    signals->onAssign(m_root, true).connect<&TaskArrival::assigned>(arrival);
  }

  const EntityId fresh = addProduct(20, "Strings");
  ASSERT_TRUE(storage().assignOrUpdate(fresh, model::ProductTaskCompletedTag{}).hasValue());
  ASSERT_TRUE(storage().assignOrUpdate(fresh, model::ProductTaskSuspendedTag{}).hasValue());
  ASSERT_TRUE(storage().assignOrUpdate(fresh, model::ProductTaskCleanupTag{}).hasValue());
  CreateProductTask action = download();
  action.doCreateTask = true;
  action.existingFilesPolicy = ExistingFilesPolicy::kSkip;
  const auto downloaded = create(fresh, action);
  ASSERT_TRUE(downloaded) << describe(downloaded);
  EXPECT_FALSE(componentOf<model::ProductTaskCompletedTag>(fresh));
  EXPECT_FALSE(componentOf<model::ProductTaskSuspendedTag>(fresh));
  EXPECT_FALSE(componentOf<model::ProductTaskCleanupTag>(fresh));
  const std::optional<LocalProductVariant> local = componentOf<LocalProductVariant>(fresh);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->versionId, 7);
  EXPECT_EQ(local->versionStr, "2.0.7");
  EXPECT_EQ(local->partnerId, 3);
  EXPECT_EQ(local->installPath, disk("content/Strings"));
  EXPECT_FALSE(local->isComplete);
  EXPECT_TRUE(local->extractionProtocolFileNames.empty());
  const std::optional<model::ProductTask> task = componentOf<model::ProductTask>(fresh);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->kind, ProductTaskKind::kDownload);
  EXPECT_EQ(task->stage, ProductTaskStage::kProcess);
  EXPECT_EQ(task->phase, ProductTaskPhase::kPending);
  EXPECT_EQ(task->existingFilesPolicy, ExistingFilesPolicy::kSkip);
  EXPECT_FALSE(task->removePreviousVersionFiles);
  EXPECT_EQ(task->installPath, disk("content/Strings"));
  EXPECT_EQ(task->tempPath, disk("temp"));
  EXPECT_NE(task->startTime, fyrne::TimePoint{});

  const EntityId installed = addProduct(21, "Brass");
  const LocalProductVariant previous = install(installed, disk("installed/Brass"), 6);
  action.taskKind = ProductTaskKind::kUpdate;
  const auto updated = create(installed, action);
  ASSERT_TRUE(updated) << describe(updated);
  const std::optional<ProductInstallData> plan = componentOf<ProductInstallData>(installed);
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->previousLocalProductVariant);
  EXPECT_EQ(plan->previousLocalProductVariant->versionId, 6);
  EXPECT_EQ(plan->previousLocalProductVariant->installPath, previous.installPath);
  ASSERT_TRUE(componentOf<model::ProductTask>(installed));
  EXPECT_TRUE(componentOf<model::ProductTask>(installed)->removePreviousVersionFiles);
  ASSERT_TRUE(componentOf<LocalProductVariant>(installed));
  EXPECT_EQ(componentOf<LocalProductVariant>(installed)->versionId, 7);

  EXPECT_EQ(arrival.localVersions, (std::vector<long long>{7, 7})) << "each task found its new local product";
  std::lock_guard guard(storage());
  signals->onAssign(m_root, true).disconnect<&TaskArrival::assigned>(arrival);
}

}  // namespace
}  // namespace qeth::app
