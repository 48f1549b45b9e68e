// The catalog a signed-in user browses, as it arrives in the running program: the connected
// partner's products and groups from the fake cloud, merged into the user's own catalog, one of
// them installed, and nothing for the partner the account is not connected to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "support/CatalogEndToEndTest.h"
#include "support/CatalogScenario.h"

namespace qeth::program::testing {
namespace {

using UiCatalogTest = CatalogEndToEndTest;

TEST_F(UiCatalogTest, TheConnectedPartnersCatalogArrivesWithOneProductInstalledAndTheOtherPartnerStaysUnconnected) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  driver().screenshot("signed-in-with-catalog");
  const std::optional<fyrne::EntityId> connected = partnerEntity(CatalogScenario::kConnectedPartnerId);
  const std::optional<fyrne::EntityId> other = partnerEntity(CatalogScenario::kOtherPartnerId);
  ASSERT_TRUE(connected && other);

  // The groups, with their tree.
  std::map<long long, cloud::model::ProductGroup> groups;
  for (const fyrne::EntityId entity : childrenWith<cloud::model::ProductGroup>(*connected)) {
    const auto group = driver().component<cloud::model::ProductGroup>(entity);
    ASSERT_TRUE(group);
    groups[group->id] = *group;
  }
  const nlohmann::json served = CatalogScenario::groups();
  ASSERT_EQ(groups.size(), served.size());
  for (const nlohmann::json& record : served) {
    const long long id = record.at("id");
    ASSERT_EQ(groups.count(id), 1U) << id;
    EXPECT_EQ(groups[id].name, record.at("name").get<std::string>());
    EXPECT_EQ(groups[id].parentId, record.contains("parentId") ? std::optional<long long>(record.at("parentId"))
                                                               : std::nullopt);
  }

  // The partner's catalog and the user's own, which merges it: every product with its facts,
  // and in the partner's catalog its group.
  const std::vector<CatalogScenario::Product> expected = CatalogScenario::products();
  for (const fyrne::EntityId catalogEntity : {*connected, driver().dataRoot()}) {
    SCOPED_TRACE(catalogEntity == *connected ? "partner's catalog" : "own catalog");
    std::map<long long, app::model::ProductVariant> products = productsOf(catalogEntity);
    ASSERT_EQ(products.size(), expected.size());
    for (const CatalogScenario::Product& product : expected) {
      ASSERT_EQ(products.count(product.variantId), 1U) << product.name;
      const app::model::ProductVariant& stored = products[product.variantId];
      EXPECT_EQ(stored.productName, product.name);
      EXPECT_EQ(stored.brandName, product.brand);
      EXPECT_EQ(stored.latestVersion, product.version);
      EXPECT_EQ(stored.totalExtractedSize.value, static_cast<unsigned long long>(product.extractedSize));
      EXPECT_EQ(stored.thumbnailUrl, catalog().pictureUrl(product.variantId, "m"));
    }
    for (const fyrne::EntityId entity : childrenWith<app::model::ProductVariant>(catalogEntity)) {
      const auto offered = driver().component<app::model::AvailableProductVariantVersion>(entity);
      ASSERT_TRUE(offered);
      EXPECT_EQ(offered->partnerId, CatalogScenario::kConnectedPartnerId);
    }
  }
  for (const fyrne::EntityId entity : childrenWith<app::model::ProductVariant>(*connected)) {
    const auto product = driver().component<app::model::ProductVariant>(entity);
    const auto association = driver().component<app::model::ProductGroupAssociation>(entity);
    ASSERT_TRUE(product && association);
    const auto listed = std::find_if(expected.begin(), expected.end(), [&](const auto& p) {
      return p.variantId == product->variantId;
    });
    ASSERT_NE(listed, expected.end());
    EXPECT_EQ(std::vector<long long>(association->groups.begin(), association->groups.end()),
              std::vector<long long>{listed->groupId})
        << product->productName;
  }

  // The one installed product: its files in the content folder, its record complete at the
  // offered version, and no task left.
  const std::optional<fyrne::EntityId> installed = ownProduct(CatalogScenario::kInstalledVariantId);
  ASSERT_TRUE(installed);
  const auto local = driver().component<app::model::LocalProductVariant>(*installed);
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->isComplete);
  EXPECT_EQ(local->versionStr, "1.1.0");
  const std::filesystem::path folder(std::string(local->installPath.text()));
  EXPECT_EQ(folder.parent_path(), contentFolder()) << folder;
  for (const auto& [path, content] : CatalogScenario::installedFiles()) {
    EXPECT_EQ(readText(folder / path), content) << path;
  }
  EXPECT_FALSE(has<app::model::ProductInstallData>(*installed));
  EXPECT_EQ(childrenWith<app::model::LocalProductVariant>(driver().dataRoot()).size(), 1U);
  EXPECT_EQ(servers().api().requestsTo("/client/api/v4/packages/" + std::to_string(CatalogScenario::kInstalledPackageId) +
                                       "/download").size(),
            1U);

  // The account is connected to one partner only; the other has no catalog (the sign-in's forced
  // sync asks the cloud for it too, and the fake cloud lists nothing for it).
  EXPECT_TRUE(driver().component<cloud::model::PartnerUserAssociation>(*connected).has_value());
  EXPECT_FALSE(driver().component<cloud::model::PartnerUserAssociation>(*other).has_value());
  EXPECT_TRUE(productsOf(*other).empty());
  EXPECT_TRUE(childrenWith<cloud::model::ProductGroup>(*other).empty());
}

}  // namespace
}  // namespace qeth::program::testing
