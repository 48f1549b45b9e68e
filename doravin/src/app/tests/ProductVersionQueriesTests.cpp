// Which version of a product the asset browser can explore, and the versions the account may
// download, asked of the cloud API.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/actions/catalog/FindBrowsableVersionId.h"
#include "app/actions/catalog/GetAllAvailableVersions.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/InternalError.h"
#include "support/AppCloudTest.h"

namespace qeth::app {
namespace {

using nlohmann::json;
using testing::apiPath;
using testing::jsonAnswer;
using model::AvailableProductVariantVersion;
using model::LocalProductVariant;
using model::ProductVariant;

constexpr std::string_view kDetailsRoute = "POST /client/api/v4/productvariants/details";

AvailableProductVariantVersion available(long long variantId, long long versionId, long long partnerId = 3) {
  AvailableProductVariantVersion result;
  result.variantId = variantId;
  result.partnerId = partnerId;
  result.version.versionId = versionId;
  result.version.variantId = variantId;
  return result;
}

LocalProductVariant installed(long long variantId, long long versionId) {
  LocalProductVariant result;
  result.variantId = variantId;
  result.versionId = versionId;
  result.variant.variantId = variantId;
  return result;
}

ProductVariant catalogEntry(long long variantId, long long latestVersionId) {
  ProductVariant result;
  result.variantId = variantId;
  result.latestVersionId = latestVersionId;
  return result;
}

class ProductVersionQueriesTest : public testing::AppCloudTest {
protected:
  template <typename T>
  static std::string describe(const fyrne::Result<T>& result) {
    if (result) {
      return "success";
    }
    const auto* backend = result.error().payload().template tryGet<common::model::BackendError>();
    return std::string(result.error().message()) + (backend != nullptr ? ": " + backend->details : std::string());
  }

  // A partner entity below the data root, connected to the account when `connected`, with its
  // browsable versions per variant as children.
  fyrne::EntityId addPartner(long long id, bool connected,
                             const std::vector<std::pair<long long, std::vector<long long>>>& browsable) {
    const fyrne::EntityId partner = addChild(cloud::model::Partner{id, "Partner", "alias", {}, {}, {}});
    if (connected) {
      EXPECT_TRUE(storage().assignOrUpdate(partner, cloud::model::PartnerUserAssociation{id, "a@b.test", "user"}));
    }
    for (const auto& [variantId, versionIds] : browsable) {
      const fyrne::EntityId entry = storage().create();
      EXPECT_TRUE(storage().setParent(entry, partner));
      EXPECT_TRUE(storage().assignOrUpdate(entry, model::BrowsableProductVariantVersions{variantId, versionIds}));
    }
    return partner;
  }

  // A product entity below the data root with whichever of the three components are given.
  fyrne::EntityId addProduct(const std::optional<AvailableProductVariantVersion>& version,
                             const std::optional<LocalProductVariant>& local,
                             const std::optional<ProductVariant>& entry) {
    const fyrne::EntityId product = storage().create();
    EXPECT_TRUE(storage().setParent(product, m_root));
    if (version) {
      EXPECT_TRUE(storage().assignOrUpdate(product, *version));
    }
    if (local) {
      EXPECT_TRUE(storage().assignOrUpdate(product, *local));
    }
    if (entry) {
      EXPECT_TRUE(storage().assignOrUpdate(product, *entry));
    }
    return product;
  }

  fyrne::Result<fyrne::Array<AvailableProductVariantVersion>> versionsOf(fyrne::EntityId product) {
    return runner().run(actions::GetAllAvailableVersions{}, product);
  }
};

TEST_F(ProductVersionQueriesTest, FindsTheBrowsableVersionAtAConnectedPartner) {
  start({});
  // The unconnected partner comes first in storage order and lists what no connected one does.
  const fyrne::EntityId unconnected = addPartner(1, false, {{10, {100, 101}}, {30, {300}}});
  addPartner(2, true, {{10, {101}}, {20, {200}}});
  addPartner(4, true, {{30, {300, 301}}});
  ASSERT_EQ((*storage().view<cloud::model::Partner>(m_root).begin()).entity(), unconnected);

  struct Row {
    const char* label;
    std::optional<AvailableProductVariantVersion> version;
    std::optional<LocalProductVariant> local;
    std::optional<ProductVariant> entry;
    long long expected;
  };
  const std::vector<Row> rows = {
      {"available version browsable", available(10, 101), installed(10, 100), catalogEntry(10, 102), 101},
      {"available version not browsable, installed one is", available(10, 102), installed(10, 101), {}, 0},
      {"installed version browsable", {}, installed(20, 200), catalogEntry(20, 201), 200},
      {"latest version looked up", {}, {}, catalogEntry(20, 200), 200},
      {"no component", {}, {}, {}, 0},
      {"variant id 0", {}, {}, catalogEntry(0, 200), 0},
      {"version id 0", available(10, 0), {}, catalogEntry(10, 101), 0},
      {"only at the unconnected partner", available(10, 100), {}, {}, 0},
      {"at the second connected partner", available(30, 301), {}, {}, 301},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const fyrne::EntityId product = addProduct(row.version, row.local, row.entry);
    EXPECT_EQ(runner().run(actions::FindBrowsableVersionId{}, product), row.expected);
    storage().destroy(product);
  }
  EXPECT_TRUE(api().requests().empty());
}

TEST_F(ProductVersionQueriesTest, ListsTheVersionsWithAccessInTheCloudsOrder) {
  const json variant = {
      {"id", 10},
      {"productDetails", {{"id", 77}, {"name", "Strings"}, {"flat", false}}},
      {"productGroupIds", json::array()},
      {"productVariantVersions",
       {
           {{"id", 103}, {"version", "3.0.0"}, {"releaseDateUnix", 1733875200}, {"totalSize", 3000},
            {"totalFiles", 30}, {"totalAssets", 31}, {"totalExtractedSize", 4000}, {"hasAccess", true}},
           {{"id", 102}, {"version", "2.0.0"}, {"releaseDateUnix", 1704067200}, {"totalSize", 2000},
            {"totalFiles", 20}, {"totalExtractedSize", 2500}, {"hasAccess", false}},
           {{"id", 101}, {"version", "1.0.0"}, {"releaseDateUnix", 1609459200}, {"totalSize", -5},
            {"totalFiles", 0}, {"totalAssets", 0}, {"totalExtractedSize", -6}, {"hasAccess", true}},
       }},
  };
  json locked = variant;
  locked["productVariantVersions"][0]["hasAccess"] = false;
  locked["productVariantVersions"][2]["hasAccess"] = false;
  const auto page = [](const json& item) {
    return jsonAnswer(200, {{"items", {item}}, {"pageIndex", 0}, {"totalPages", 1}, {"totalCount", 1},
                            {"hasPreviousPage", false}, {"hasNextPage", false}});
  };
  start({{"routes", {{std::string(kDetailsRoute), {page(variant), page(locked)}}}}});
  const fyrne::EntityId product = addProduct(available(10, 103, 3), {}, catalogEntry(10, 103));

  const auto versions = versionsOf(product);
  ASSERT_TRUE(versions) << describe(versions);
  ASSERT_EQ(api().requests().size(), 1U);
  EXPECT_EQ(api().requests()[0].at("path"), apiPath("/productvariants/details"));
  EXPECT_EQ(json::parse(std::string(api().requests()[0].at("body"))), (json{{"ids", {10}}, {"partnerId", 3}}));

  ASSERT_EQ(versions->size(), 2U);
  const AvailableProductVariantVersion& newest = (*versions)[0];
  EXPECT_EQ(newest.variantId, 10);
  EXPECT_EQ(newest.partnerId, 3);
  EXPECT_EQ(newest.version.versionId, 103);
  EXPECT_EQ(newest.version.variantId, 10);
  EXPECT_EQ(newest.version.productId, 77);
  EXPECT_EQ(newest.version.versionStr, "3.0.0");
  EXPECT_EQ(newest.version.releaseDate, fyrne::TimePoint(std::chrono::seconds(1733875200)));
  EXPECT_EQ(newest.version.totalDownloadSize.value, 3000U);
  EXPECT_EQ(newest.version.totalExtractedSize.value, 4000U);
  EXPECT_EQ(newest.version.totalFiles, 30);
  EXPECT_EQ(newest.version.totalAssets, 31);
  // Negative sizes count as 0; counts of 0 stay absent.
  const AvailableProductVariantVersion& oldest = (*versions)[1];
  EXPECT_EQ(oldest.version.versionId, 101);
  EXPECT_EQ(oldest.version.totalDownloadSize.value, 0U);
  EXPECT_EQ(oldest.version.totalExtractedSize.value, 0U);
  EXPECT_FALSE(oldest.version.totalFiles);
  EXPECT_FALSE(oldest.version.totalAssets);

  const auto none = versionsOf(product);
  ASSERT_TRUE(none) << describe(none);
  EXPECT_TRUE(none->empty());
}

TEST_F(ProductVersionQueriesTest, RefusesBeforeAskingTheCloud) {
  start({});
  const fyrne::EntityId listed = addProduct(available(10, 103), {}, catalogEntry(10, 103));
  const fyrne::EntityId unavailable = addProduct({}, installed(11, 5), catalogEntry(11, 6));

  struct Row {
    const char* label;
    AppStatus status;
    fyrne::EntityId product;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"offline", AppStatus::kOffline, listed, "The action can not be performed at this time"},
      {"no available version", AppStatus::kOnline, unavailable, "Product not available"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    setStatus(row.status);
    const auto versions = versionsOf(row.product);
    ASSERT_FALSE(versions);
    const auto* refusal = versions.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(refusal, nullptr) << versions.error().message();
    EXPECT_EQ(refusal->details, row.message);
  }
  EXPECT_TRUE(api().requests().empty());
}

}  // namespace
}  // namespace qeth::app
