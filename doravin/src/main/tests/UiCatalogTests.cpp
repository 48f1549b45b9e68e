// The catalog a signed-in user browses, as it arrives in the running program: the connected
// partner's products and groups from the fake cloud, merged into the user's own catalog, and
// nothing for the partner the account is not connected to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/model/AppStatus.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "support/CatalogScenario.h"
#include "support/EndToEndTest.h"

namespace qeth::program::testing {
namespace {

using app::AppStatus;
using app::CatalogSyncPhase;

// The partner a request of the fake cloud's log names: its JSON body's "partnerId", else its
// query's; empty when it names none.
std::string askedPartner(const nlohmann::json& request) {
  const std::string body = request.at("body");
  if (!body.empty()) {
    const nlohmann::json fields = nlohmann::json::parse(body, nullptr, false);
    return fields.is_object() && fields.contains("partnerId") ? fields.at("partnerId").dump() : std::string();
  }
  const std::string query = "&" + request.at("query").get<std::string>();
  const std::size_t at = query.find("&partnerId=");
  return at == std::string::npos ? std::string() : query.substr(at + 11, query.find('&', at + 1) - at - 11);
}

class UiCatalogTest : public EndToEndTest {
protected:
  // Signs in through the browser road at the connected partner and waits until the main view
  // shows online and the partner's catalog and the user's are synced.
  void signInWithCatalog(const CatalogScenario& catalog = {}) {
    startAt("signInView", catalog.cloud());
    ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
    ASSERT_TRUE(driver().waitUntil("the main view, online, with the catalogs synced", [&] {
      const std::optional<fyrne::EntityId> partner = partnerEntity(CatalogScenario::kConnectedPartnerId);
      return driver().status() == AppStatus::kOnline && driver().byId("mainView").isValid() && partner &&
             synced(*partner) && synced(driver().dataRoot());
    }, std::chrono::seconds(60))) << opener().output();
  }

  bool synced(fyrne::EntityId catalog) {
    const std::optional<app::model::CatalogSyncState> state = driver().component<app::model::CatalogSyncState>(catalog);
    return state && state->phase == CatalogSyncPhase::kComplete;
  }

  std::optional<fyrne::EntityId> partnerEntity(long long id) {
    for (const fyrne::EntityHandle& entry : driver().storage().view<cloud::model::Partner>(driver().dataRoot())) {
      const std::optional<cloud::model::Partner> partner = driver().component<cloud::model::Partner>(entry.entity());
      if (partner && partner->id == id) {
        return entry.entity();
      }
    }
    return std::nullopt;
  }

  // The entities below `parent` that hold a T.
  template <typename T>
  std::vector<fyrne::EntityId> childrenWith(fyrne::EntityId parent) {
    std::vector<fyrne::EntityId> found;
    for (const fyrne::EntityHandle& entry : driver().storage().view<T>(parent)) {
      found.push_back(entry.entity());
    }
    return found;
  }

  // The catalog's products by variant id.
  std::map<long long, app::model::ProductVariant> productsOf(fyrne::EntityId catalog) {
    std::map<long long, app::model::ProductVariant> products;
    for (const fyrne::EntityId entity : childrenWith<app::model::ProductVariant>(catalog)) {
      const auto product = driver().component<app::model::ProductVariant>(entity);
      if (product) {
        products[product->variantId] = *product;
      }
    }
    return products;
  }
};

TEST_F(UiCatalogTest, TheConnectedPartnersProductsAndGroupsArriveAndTheOtherPartnerStaysUnconnected) {
  const CatalogScenario catalog;
  signInWithCatalog(catalog);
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
      EXPECT_EQ(stored.thumbnailUrl,
                catalog.pictureOrigin + "/pictures/" + std::to_string(product.variantId) + "-m.png");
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

  // The account is connected to one partner only; the other has no catalog and was never asked for one.
  EXPECT_TRUE(driver().component<cloud::model::PartnerUserAssociation>(*connected).has_value());
  EXPECT_FALSE(driver().component<cloud::model::PartnerUserAssociation>(*other).has_value());
  EXPECT_TRUE(productsOf(*other).empty());
  EXPECT_TRUE(childrenWith<cloud::model::ProductGroup>(*other).empty());
  for (const char* path : {"/client/api/v4/productGroups", "/client/api/v4/productvariants/details"}) {
    std::set<std::string> asked;
    for (const nlohmann::json& request : servers().api().requestsTo(path)) {
      asked.insert(askedPartner(request));
    }
    EXPECT_EQ(asked, std::set<std::string>{std::to_string(CatalogScenario::kConnectedPartnerId)}) << path;
  }
}

}  // namespace
}  // namespace qeth::program::testing
