/*
 * Builds the state that planning a product task reads: package records as JSON, settings and
 * products in storage, folders on disk and a chosen amount of free space. A test calls startWith
 * first, then adds products, marks some installed where needed, and adjusts the settings or the
 * free space. The static helpers at the end unpack a failed result into the issues or text that a
 * test compares.
 */
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductVariant.h"
#include "common/model/InternalError.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/AppCloudTest.h"
#include "support/TaskStepChecks.h"

namespace qeth::app::testing {

// A package record of a package list as the cloud sends it.
inline nlohmann::json package(long long id, long long size, std::optional<long long> extractedSize = std::nullopt,
                              std::optional<int> fileMax = std::nullopt,
                              std::optional<int> directoryMax = std::nullopt) {
  // Absent optional values leave their key out instead of sending null: package(5, 100) gives only
  // "id" 5 and "size" 100.
  nlohmann::json record = {{"id", id}, {"size", size}};
  if (extractedSize) {
    record["extractedSize"] = *extractedSize;
  }
  if (fileMax) {
    record["fileMaxPathLength"] = *fileMax;
  }
  if (directoryMax) {
    record["fileDirectoryMaxPathLength"] = *directoryMax;
  }
  return record;
}

// A file entry of a package's listing.
inline nlohmann::json listedFile(std::string_view path) { return {{"path", path}, {"type", "F"}, {"size", 1}}; }

// The cloud API test for planning product tasks: catalog products below the data root, the
// content folder "disk/content" and the temporary folder "disk/temp" in the test's temporary
// folder, and their volume's free space under the test's control.
class ProductTaskTest : public AppCloudTest {
protected:
  void TearDown() override {
    // The free space figures are set through free functions and not held by the fixture, so
    // without this call they would carry over into the next test of the process.
    fyrne::platform::clearVolumeSpaceForTesting();
    AppCloudTest::TearDown();
  }

  // Starts with the routes and both folders, whose volume reports plenty of free space unless a
  // test says otherwise.
  void startWith(const nlohmann::json& routes) {
    start({{"routes", routes}});
    std::filesystem::create_directories(m_folder.native("disk/content"));
    std::filesystem::create_directories(m_folder.native("disk/temp"));
    // 1ULL << 50 bytes is 1 PiB, set on the folder that holds both the content and the temporary
    // folder.
    fyrne::platform::setVolumeFreeSpaceForTesting(m_folder.native("disk").string(), 1ULL << 50);
    model::DownloadSettings settings;
    settings.defaultContentPath = disk("content");
    settings.defaultTempPath = disk("temp");
    settings.defaultFolderStructure = ProductFolderStructure::kProduct;
    settings.alwaysAskForLocation = false;
    // A fatal assertion leaves only this function, so the calling test goes on after a failure
    // here unless it checks for one.
    ASSERT_TRUE(storage().assignOrUpdate(m_root, settings).hasValue());
  }

  fyrne::Path disk(std::string_view relative) const { return m_folder.path("disk/" + std::string(relative)); }
  void setFreeSpace(std::string_view relative, unsigned long long bytes) {
    fyrne::platform::setVolumeFreeSpaceForTesting(m_folder.native("disk/" + std::string(relative)).string(), bytes);
  }
  void patchSettings(const std::function<void(model::DownloadSettings&)>& change) {
    // The change edits the settings stored on the data root, so it belongs after startWith, which
    // puts them there.
    ASSERT_TRUE(storage().patch<model::DownloadSettings>(m_root, change));
  }

  static model::AvailableProductVariantVersion versionOf(long long variantId, long long versionId) {
    model::AvailableProductVariantVersion available;
    available.variantId = variantId;
    available.partnerId = 3;
    available.version.versionId = versionId;
    available.version.variantId = variantId;
    // Ids follow from the variant: versionOf(4, 7) gives product 40 and version text "2.0.7". The
    // partner is 3, as it is for installed products.
    available.version.productId = variantId * 10;
    available.version.versionStr = "2.0." + std::to_string(versionId);
    return available;
  }

  // A catalog product below `parent` (the data root when none) with version 7 available.
  fyrne::EntityId addProduct(long long variantId, std::string name, long long bundleProductId = 0,
                             std::optional<fyrne::EntityId> parent = std::nullopt) {
    model::ProductVariant variant;
    variant.variantId = variantId;
    // Zero means that the product is in no bundle. Variant 4 alone gets product 40; with bundle
    // product 90 it gets 90 and counts as a bundle part, while the version assigned below still
    // carries product 40.
    variant.productId = bundleProductId != 0 ? bundleProductId : variantId * 10;
    variant.productName = std::move(name);
    variant.isBundlePart = bundleProductId != 0;
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, parent.value_or(m_root)).hasValue());
    EXPECT_TRUE(storage().assignOrUpdate(entity, variant).hasValue());
    EXPECT_TRUE(storage().assignOrUpdate(entity, versionOf(variantId, 7)).hasValue());
    return entity;
  }

  // Marks the product installed in `folder` (made when missing) with version `versionId`.
  model::LocalProductVariant install(fyrne::EntityId product, const fyrne::Path& folder, long long versionId) {
    // An existing folder is no error here; a folder that can't be made throws and fails the test.
    std::filesystem::create_directories(std::string(folder.text()));
    model::LocalProductVariant local;
    // Copies the catalog data without checking for it, so the product must already carry a
    // ProductVariant, as those from addProduct do.
    local.variant = *storage().get<model::ProductVariant>(product)->value();
    local.variantId = local.variant.variantId;
    local.partnerId = 3;
    local.versionId = versionId;
    // The text is fixed whatever versionId says. With versionId 7 the installed id equals the one
    // addProduct offers, though the texts still differ: "1.0.0" against "2.0.7".
    local.versionStr = "1.0.0";
    local.installPath = folder;
    local.isComplete = true;
    EXPECT_TRUE(storage().assignOrUpdate(product, local).hasValue());
    EXPECT_TRUE(storage().assignOrUpdate(product, model::ProductInstalledTag{}).hasValue());
    return local;
  }

  template <typename T>
  std::optional<T> componentOf(fyrne::EntityId entity) {
    // Hands back a copy, so a test can keep the value and compare it after the storage has
    // changed. A missing component and one without a value both give nullopt.
    auto component = storage().get<T>(entity);
    return component && component->value() != nullptr ? std::optional<T>(*component->value()) : std::nullopt;
  }

  static const model::ProductTaskError* taskErrorOf(const fyrne::Result<fyrne::Nothing>& result) {
    // Null stands for success as well as for a failure of another kind. The pointer leads into the
    // result's own error, so the result has to outlive it.
    return result ? nullptr : result.error().payload().tryGet<model::ProductTaskError>();
  }
  static std::vector<ProductTaskIssue> issuesOf(const fyrne::Result<fyrne::Nothing>& result) {
    const model::ProductTaskError* error = taskErrorOf(result);
    // An empty list alone does not prove success, since a failure without a ProductTaskError gives
    // one too; describe tells the two apart.
    return error != nullptr ? std::vector<ProductTaskIssue>(error->issues.begin(), error->issues.end())
                            : std::vector<ProductTaskIssue>{};
  }
  static std::string describe(const fyrne::Result<fyrne::Nothing>& result) {
    if (result) {
      return "success";
    }
    // Tries the most specific text first: the details of an internal error, then the formatted
    // task error, and the plain error message when the payload is neither.
    const auto* internal = result.error().payload().tryGet<common::model::InternalError>();
    if (internal != nullptr) {
      return internal->details;
    }
    const model::ProductTaskError* error = taskErrorOf(result);
    return error != nullptr ? model::formatProductTaskError(*error) : std::string(result.error().message());
  }
};

}  // namespace qeth::app::testing
