// Locating a moved installation: the picked folder checked against the product's extraction
// protocols, on real folders.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/localproducts/LocateLocalProductVariant.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskError.h"
#include "common/model/InternalError.h"
#include "support/AppCloudTest.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using fyrne::EntityId;
using fyrne::Path;
using model::ExtractionProtocol;
using model::LocalProductVariant;
using Issues = std::vector<ProductTaskIssue>;
using testing::getRoute;
using testing::LongPathsOff;
using testing::listingAnswer;
using testing::packagesAnswer;

// Each inner pair starts with a string, so nlohmann::json reads the list as an object, not as an
// array of arrays. Path, type and size make one entry of a package's file listing.
nlohmann::json file(std::string_view path) { return {{"path", path}, {"type", "F"}, {"size", 1}}; }

// Gathers what the tests share: real files below "disk", product entities with an install path,
// saved protocols and the run of the action. Each test calls start with its routes before using
// these helpers.
class LocateLocalProductTest : public testing::AppCloudTest {
protected:
  // Only forms the path. Rows such as "missing folder" need a result that names nothing on disk.
  Path disk(std::string_view relative) const { return m_folder.path("disk/" + std::string(relative)); }
  // Makes the files (and their folders) below the disk folder.
  void makeFiles(std::string_view base, const std::vector<std::string>& files) {
    for (const std::string& name : files) {
      m_folder.write("disk/" + std::string(base) + "/" + name, "x");
    }
  }

  // The install path is stored without creating anything, so a product can point at an Old folder
  // that is gone. The new product has no protocol file names; addProtocols adds them where a test
  // needs them.
  EntityId addProduct(long long variantId, const Path& installPath, long long bundleProductId = 0) {
    LocalProductVariant local;
    local.variantId = variantId;
    local.partnerId = 3;
    local.versionId = 56;
    local.installPath = installPath;
    local.variant.variantId = variantId;
    // Without a bundle the variant id doubles as product id, so standalone products with different
    // variant ids stay unrelated. Variants 20 and 21 added with bundle 500 both get product id 500
    // and count as parts of one bundle.
    local.variant.productId = bundleProductId != 0 ? bundleProductId : variantId;
    local.variant.isBundlePart = bundleProductId != 0;
    return addChild(std::move(local));
  }

  // Saves the protocols of packages 1 ("a.wav", "Sub/b.wav" and the folder "Sub") and 2
  // ("c.wav"), both with the archive root /Strings, and names them in the product.
  void addProtocols(EntityId product) {
    // Needs a product that already has its variant, version and install path, since the protocols
    // copy all three.
    const LocalProductVariant local = localOf(product);
    fyrne::Dictionary<std::string> names;
    for (const long long packageId : {1LL, 2LL}) {
      ExtractionProtocol protocol;
      protocol.variantId = local.variantId;
      protocol.versionId = local.versionId;
      protocol.packageId = packageId;
      protocol.archiveRootPath = Path("/Strings");
      // The destination is the old folder, so a check at a new place has to apply the relative
      // file paths to the picked folder, not to this one.
      protocol.destPath = local.installPath;
      if (packageId == 1) {
        protocol.dirPaths = {{Path("Sub"), 0}};
        protocol.filePaths = {{Path("a.wav"), 1}, {Path("Sub/b.wav"), 1}};
      } else {
        protocol.filePaths = {{Path("c.wav"), 1}};
      }
      // A failing ASSERT leaves only this helper; the calling test goes on with the failure
      // recorded. The file name returned by the save is kept because the product refers to its
      // protocols by name, under the package id as text ("1", "2").
      const auto saved = runner().run(actions::SaveExtractionProtocol{protocol, false});
      ASSERT_TRUE(saved) << saved.error().message();
      names[std::to_string(packageId)] = std::string(saved->fileName());
    }
    // Replaces the whole dictionary, so afterwards the product names exactly these two protocols.
    ASSERT_TRUE(storage().patch<LocalProductVariant>(
        product, [&](LocalProductVariant& changed) { changed.extractionProtocolFileNames = names; }));
  }

  // Returns a copy, which does not follow later changes: tests call it again after an action to
  // see the new state. The entity must hold a LocalProductVariant, as the result is dereferenced
  // unchecked.
  LocalProductVariant localOf(EntityId entity) { return *storage().get<LocalProductVariant>(entity)->value(); }

  fyrne::Result<fyrne::Nothing> locate(EntityId product, const Path& destination, bool verifyContents = true) {
    return runner().run(actions::LocateLocalProductVariant{destination, verifyContents}, product);
  }

  // Null means either success or a failure with another payload, so assertions on it print the
  // result's message to tell the two apart. Callers keep the result in a variable while they read
  // the error through the pointer.
  static const model::ProductTaskError* taskErrorOf(const fyrne::Result<fyrne::Nothing>& result) {
    return result ? nullptr : result.error().payload().tryGet<model::ProductTaskError>();
  }
};

// The product moved from Old to Libs: picking Libs finds the folder by the old folder's name, or
// by the archives' top folder; the protocols come from the cloud's listings on the way.
TEST_F(LocateLocalProductTest, AMovedInstallationIsFoundBelowThePickedFolder) {
  // The product starts without protocols, so the files of package 1 have to be listed as well.
  // Their common top folder, Strings, is what the renamed row is found by.
  start({{"routes",
          {{getRoute("/packages"), {packagesAnswer({{{"id", 1}, {"size", 10}}})}},
           {getRoute("/packages/1/files"), {listingAnswer({file("Strings/a.wav"), file("Strings/Sub/b.wav")})}}}}});
  struct Row {
    const char* label;
    const char* oldFolder;
  };
  // In the second row Libs holds no "Strings v1", so the old name leads nowhere and only the top
  // folder Strings of the listed paths can give the match.
  const Row rows[] = {{"same folder name", "Strings"}, {"renamed folder", "Strings v1"}};
  // Each row gets its own id, and with it its own folders and protocol file. The first product
  // stays in storage at 20/Libs/Strings and would otherwise overlap the second row's folder.
  long long variantId = 20;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::string base = std::to_string(variantId);
    makeFiles(base + "/Libs/Strings", {"a.wav", "Sub/b.wav"});
    const EntityId product = addProduct(variantId, disk(base + "/Old/" + row.oldFolder));

    const auto result = locate(product, disk(base + "/Libs"));
    ASSERT_TRUE(result) << result.error().message();
    const LocalProductVariant local = localOf(product);
    // The folder that was found is stored, not the picked parent.
    EXPECT_EQ(local.installPath, disk(base + "/Libs/Strings"));
    ASSERT_EQ(local.extractionProtocolFileNames.size(), 1U);
    // The file name joins variant and package id: variant 20 with package 1 gives 20_1.protocol.
    EXPECT_TRUE(fs::is_regular_file(m_folder.native(protocolFile(base + "_1.protocol"))));
    ++variantId;
  }
}

// Picking the current folder, or adopting without a check, reads no protocol and asks no cloud.
TEST_F(LocateLocalProductTest, TheCurrentFolderOrAnUncheckedFolderIsTakenAsItIs) {
  // No route is offered, so a success here cannot rest on an answer from the cloud.
  start({{"routes", nlohmann::json::object()}});
  makeFiles("Libs/Strings", {"a.wav"});
  makeFiles("Other", {"other.wav"});
  const EntityId product = addProduct(20, disk("Libs/Strings"));
  // Makes Other a folder that the check would refuse for overlapping another product.
  addProduct(21, disk("Other"));
  ASSERT_TRUE(storage().patch<LocalProductVariant>(product, [](LocalProductVariant& local) {
    local.extractionProtocolFileNames["1"] = "20_1.protocol";  // no such file
  }));

  // With verify true the current folder still passes although its named protocol does not exist:
  // the comparison with the stored path has to come before any loading.
  for (const bool verify : {true, false}) {
    SCOPED_TRACE(verify);
    const auto result = locate(product, disk("Libs/Strings"), verify);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(localOf(product).installPath, disk("Libs/Strings"));
  }
  // Without the check even another product's folder is adopted.
  const auto unchecked = locate(product, disk("Other"), false);
  ASSERT_TRUE(unchecked) << unchecked.error().message();
  EXPECT_EQ(localOf(product).installPath, disk("Other"));
  // Covers all three runs above, the two on the current folder and the unchecked one.
  EXPECT_TRUE(api().requests().empty());
}

// A version without packages and a product without protocols: the picked folder is adopted
// unless it overlaps another product.
TEST_F(LocateLocalProductTest, WithoutProtocolsOnlyOtherProductsStandInTheWay) {
  // The package list is still asked for, because a product without protocols does not yet show
  // that its version has no packages. The empty answer leaves no contents to check.
  start({{"routes", {{getRoute("/packages"), {packagesAnswer({})}}}}});
  // The folder may be empty but has to exist; a missing one is refused as an invalid destination.
  fs::create_directories(m_folder.native("disk/Free"));
  makeFiles("Taken/Inner", {"other.wav"});
  const EntityId product = addProduct(20, disk("Old/Strings"));
  const EntityId other = addProduct(21, disk("Taken/Inner"));

  // The picked folder is the parent of the other product's folder, so overlap means containment
  // and not just equality. Taken/Strings does not exist, which leaves Taken as the only candidate
  // and gives one issue.
  const auto taken = locate(product, disk("Taken"));
  const model::ProductTaskError* error = taskErrorOf(taken);
  ASSERT_NE(error, nullptr) << (taken ? "success" : taken.error().message());
  EXPECT_EQ(Issues(error->issues.begin(), error->issues.end()),
            Issues{ProductTaskIssue::kDestinationPathConflictWithOtherProduct});
  EXPECT_EQ(error->relatedEntity, other);
  EXPECT_EQ(localOf(product).installPath, disk("Old/Strings"));

  // The same product is located again right after the refusal, so a failed attempt must leave
  // nothing behind that blocks the next one.
  const auto free = locate(product, disk("Free"));
  ASSERT_TRUE(free) << free.error().message();
  EXPECT_EQ(localOf(product).installPath, disk("Free"));
}

// Each case has a product installed at <case>/Old/Strings whose files lie in <case>/Libs/Strings,
// with the protocols of packages 1 and 2, which the cloud lists.
TEST_F(LocateLocalProductTest, FailedChecksNameTheirIssues) {
  // Only the package list has a route, no package's files: a protocol that cannot be loaded from
  // disk cannot be rebuilt from a listing here.
  start({{"routes", {{getRoute("/packages"), {packagesAnswer({{{"id", 1}, {"size", 10}}, {{"id", 2}, {"size", 20}}})}}}}});

  // Handed to prepare because the rows are built before the loop gives each one its folder and id.
  struct Case {
    std::string base;  // the case's folder below the disk folder
    long long variantId;
  };
  struct Missing {
    std::optional<std::string> directory;
    std::optional<std::string> file;
    long long files = 0;
  };
  // Rows fill the members by position, so a row that sets a late one writes {} for those before
  // it; for the optional path that means no value.
  struct Row {
    const char* label;
    // Prepares the case and returns the folder to pick.
    std::function<Path(const Case&)> prepare;
    // Compared in order and with repeats. A protocol adds at most one missing file issue however
    // many files it lacks: an empty folder lacks a.wav and Sub/b.wav of package 1 and c.wav of
    // package 2, giving one missing folder, two missing file issues and a count of 3.
    Issues issues;
    // With several protocols failing this is the file of the last one, while missing.file is the
    // first: c.wav against a.wav in "a missing file in each protocol".
    std::optional<std::string> relatedPath = std::nullopt;  // below the case's folder
    // What the check of the contents found missing, below the case's folder: the first folder,
    // the first file and how many of the three files; nothing when the check did not get there.
    Missing missing = {};
    bool relatedToOtherProduct = false;  // the product added with the case's variant id + 1000
    bool longPathsOff = false;
  };
  // Common file systems allow 255 units in one name, so a folder with this name cannot exist. The
  // lambdas capture the string by reference and run in the loop, so it has to outlive the rows.
  const std::string longName(300, 'x');
  const std::vector<Row> rows = {
      {"relative path", [](const Case&) { return Path("Libs/Strings"); }, {ProductTaskIssue::kInvalidDestinationPath}},
      {"a file",
       [this](const Case& c) { return disk(c.base + "/Libs/Strings/a.wav"); },
       {ProductTaskIssue::kDestinationPathExistsAndNotADirectory}},
      {"missing folder", [this](const Case& c) { return disk(c.base + "/Nowhere"); },
       {ProductTaskIssue::kInvalidDestinationPath}},
      {"missing folder of 300 bytes, long paths off",
       [&](const Case& c) { return disk(c.base + "/" + longName); },
       {ProductTaskIssue::kLongPathSupportIsRequired},
       {},
       {},
       false,
       true},
      {"missing folder of 300 bytes, long paths on", [&](const Case& c) { return disk(c.base + "/" + longName); },
       {ProductTaskIssue::kInvalidDestinationPath}},
      {"one missing file",
       [this](const Case& c) {
         // Sub itself stays, so a missing file is reported without a missing folder.
         fs::remove(m_folder.native("disk/" + c.base + "/Libs/Strings/Sub/b.wav"));
         return disk(c.base + "/Libs/Strings");
       },
       {ProductTaskIssue::kMissingFile},
       "Libs/Strings/Sub/b.wav",
       {std::nullopt, "Libs/Strings/Sub/b.wav", 1}},
      {"a missing folder",
       [this](const Case& c) {
         // Removing the folder takes b.wav with it, hence both issues; the count of 1 covers files
         // only.
         fs::remove_all(m_folder.native("disk/" + c.base + "/Libs/Strings/Sub"));
         return disk(c.base + "/Libs/Strings");
       },
       {ProductTaskIssue::kMissingDirectory, ProductTaskIssue::kMissingFile},
       "Libs/Strings/Sub/b.wav",
       {"Libs/Strings/Sub", "Libs/Strings/Sub/b.wav", 1}},
      {"a missing file in each protocol",
       [this](const Case& c) {
         // One file from each package. Libs is picked, yet the reported paths lie in Libs/Strings,
         // the candidate that was checked.
         fs::remove(m_folder.native("disk/" + c.base + "/Libs/Strings/a.wav"));
         fs::remove(m_folder.native("disk/" + c.base + "/Libs/Strings/c.wav"));
         return disk(c.base + "/Libs");
       },
       {ProductTaskIssue::kMissingFile, ProductTaskIssue::kMissingFile},
       "Libs/Strings/c.wav",
       {std::nullopt, "Libs/Strings/a.wav", 2}},
      {"an empty folder",
       [this](const Case& c) {
         // Empty has no Strings below it, so the picked folder itself is measured against the
         // protocols.
         fs::create_directories(m_folder.native("disk/" + c.base + "/Empty"));
         return disk(c.base + "/Empty");
       },
       {ProductTaskIssue::kMissingDirectory, ProductTaskIssue::kMissingFile, ProductTaskIssue::kMissingFile},
       "Empty/c.wav",
       {"Empty/Sub", "Empty/a.wav", 3}},
      {"every candidate overlaps another product",
       [this](const Case& c) {
         // Inner lies inside both Libs/Strings and Libs, so each of the two candidates gives its
         // own conflict. The contents are not checked then, and the missing fields stay empty.
         makeFiles(c.base + "/Libs/Strings/Inner", {"other.wav"});
         addProduct(c.variantId + 1000, disk(c.base + "/Libs/Strings/Inner"));
         return disk(c.base + "/Libs");
       },
       {ProductTaskIssue::kDestinationPathConflictWithOtherProduct,
        ProductTaskIssue::kDestinationPathConflictWithOtherProduct},
       {},
       {},
       true},
      {"offline",
       [this](const Case& c) {
         // Refused although both protocols are saved: they alone do not replace the cloud's list
         // of packages.
         setStatus(AppStatus::kOffline);
         return disk(c.base + "/Libs");
       },
       {ProductTaskIssue::kMissingExtractionProtocols}},
      {"an unloadable protocol",
       [this](const Case& c) {
         // Overwrites the file that addProtocols saved for package 2, so prepare has to run after
         // it. One unreadable protocol is enough to refuse, even with package 1 intact.
         m_folder.write(protocolFile(fmt::format("{}_2.protocol", c.variantId)), "not a protocol");
         return disk(c.base + "/Libs");
       },
       {ProductTaskIssue::kMissingExtractionProtocols}},
  };

  // The ids run from 100 to 111, so the id + 1000 of the overlapping product (1109 for row 109)
  // cannot meet another row's id.
  long long variantId = 100;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Undoes the offline row, which would otherwise decide the result of the row after it.
    setStatus(AppStatus::kOnline);
    const std::string base = std::to_string(variantId);
    makeFiles(base + "/Libs/Strings", {"a.wav", "Sub/b.wav", "c.wav"});
    const EntityId product = addProduct(variantId, disk(base + "/Old/Strings"));
    addProtocols(product);
    const Path picked = row.prepare(Case{base, variantId});
    // Held only around the action: made after prepare and dropped before the assertions, so long
    // paths are off for nothing else.
    std::optional<LongPathsOff> longPathsOff;
    if (row.longPathsOff) {
      longPathsOff.emplace();
    }

    const auto result = locate(product, picked);
    longPathsOff.reset();
    const model::ProductTaskError* error = taskErrorOf(result);
    ASSERT_NE(error, nullptr) << (result ? "success" : result.error().message());
    EXPECT_EQ(Issues(error->issues.begin(), error->issues.end()), row.issues);
    // A row without a path expects an empty one in the error, so fields that should stay unset are
    // checked too.
    const auto below = [&](const std::optional<std::string>& path) { return path ? disk(base + "/" + *path) : Path(); };
    EXPECT_EQ(error->relatedPath, below(row.relatedPath));
    EXPECT_EQ(error->missingDirectoryPath, below(row.missing.directory));
    EXPECT_EQ(error->missingFilePath, below(row.missing.file));
    EXPECT_EQ(error->missingFileCount, row.missing.files);
    // Three is two files of package 1 plus one of package 2. The total is reported only once the
    // contents were compared; an earlier refusal leaves it 0.
    EXPECT_EQ(error->expectedFileCount, row.missing.file ? 3 : 0);
    if (row.relatedToOtherProduct) {
      // Checked first because localOf dereferences the record.
      ASSERT_TRUE(storage().get<LocalProductVariant>(error->relatedEntity));
      EXPECT_EQ(localOf(error->relatedEntity).variantId, variantId + 1000);
    } else {
      EXPECT_EQ(error->relatedEntity, fyrne::kNullEntity);
    }
    // Holds for each row: a refused location leaves the stored path as it was.
    EXPECT_EQ(localOf(product).installPath, disk(base + "/Old/Strings"));
    ++variantId;
  }
}

// Parts of one bundle may share a folder; a folder holding another bundle's part conflicts.
TEST_F(LocateLocalProductTest, BundlePartsShareOnlyTheirOwnBundlesFolder) {
  // With no packages there are no contents to compare, so the overlap rule alone decides.
  start({{"routes", {{getRoute("/packages"), {packagesAnswer({})}}}}});
  makeFiles("Shared", {"parwav"});
  makeFiles("Other/Part", {"parwav"});
  // Variants 20 and 21 share product id 500, variant 22 has 600; the rule compares these ids, not
  // the variant ids.
  const EntityId part = addProduct(20, disk("Old"), 500);
  addProduct(21, disk("Shared"), 500);
  const EntityId otherBundle = addProduct(22, disk("Other/Part"), 600);

  // The first is the parent of the other bundle's folder, the second that folder itself; both
  // overlap.
  for (const char* picked : {"Other", "Other/Part"}) {
    SCOPED_TRACE(picked);
    const auto result = locate(part, disk(picked));
    const model::ProductTaskError* error = taskErrorOf(result);
    ASSERT_NE(error, nullptr) << (result ? "success" : result.error().message());
    EXPECT_EQ(Issues(error->issues.begin(), error->issues.end()),
              Issues{ProductTaskIssue::kDestinationPathConflictWithOtherProduct});
    EXPECT_EQ(error->relatedEntity, otherBundle);
  }
  // This folder is already the install path of variant 21, and is accepted because both are parts
  // of bundle 500.
  const auto shared = locate(part, disk("Shared"));
  ASSERT_TRUE(shared) << shared.error().message();
  EXPECT_EQ(localOf(part).installPath, disk("Shared"));
}

// A pending task on the product refuses the action even without the check of the contents, and
// with an InternalError in place of the ProductTaskError that a failed check gives.
TEST_F(LocateLocalProductTest, APendingTaskRefuses) {
  start({{"routes", nlohmann::json::object()}});
  // The folder exists and the check is switched off below, which leaves the task as the only
  // reason to refuse.
  fs::create_directories(m_folder.native("disk/Libs"));
  const EntityId product = addProduct(20, disk("Old"));
  model::ProductTask task;
  task.phase = ProductTaskPhase::kPending;
  ASSERT_TRUE(storage().assignOrUpdate(product, task).hasValue());

  const auto result = locate(product, disk("Libs"), false);
  ASSERT_FALSE(result);
  const auto* error = result.error().payload().tryGet<common::model::InternalError>();
  ASSERT_NE(error, nullptr) << result.error().message();
  EXPECT_EQ(error->details, "A pending task prevents the operation");
  EXPECT_EQ(localOf(product).installPath, disk("Old"));
}

}  // namespace
}  // namespace qeth::app
