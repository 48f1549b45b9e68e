// A first start that finds the earlier application's files: the application module imports them
// through its controller, signs in with the carried-over token, and the catalog sync that follows
// confirms the imported products against the fake cloud API.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/RequireDataImportTag.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "fyrne/ActionRunner.h"
#include "support/AppModuleCloudTest.h"
#include "support/CatalogTest.h"
#include "support/LegacyFileBytes.h"

namespace qeth::app {
namespace {

namespace bytes = testing::legacy_bytes;
using cloud::test::apiPath;
using cloud::test::jsonAnswer;
using cloud::test::recordFixture;
using fyrne::EntityId;
using fyrne::typeInfo;
using json = nlohmann::json;
using testing::getRoute;
using testing::page;
using testing::variant;
using testing::version;

constexpr const char* kEarlierFolder = "home/AppData/Roaming/Brenthaval/Doravin/";

class LegacyImportEndToEndTest : public testing::AppCloudModuleTest {
protected:
  void SetUp() override {
    AppCloudModuleTest::SetUp();
    m_environment.set("HOME", m_folder.native("home").string());
    m_environment.set("USERPROFILE", std::nullopt);
  }

  template <typename T>
  bool has(EntityId entity) {
    return storage().has(entity, typeInfo<T>().id);
  }
  AppStatus status() {
    const auto state = component<model::AppState>(m_root);
    return state ? state->status : AppStatus::kUnknown;
  }
  CatalogSyncPhase phaseOf(EntityId entity) {
    const auto state = component<model::CatalogSyncState>(entity);
    return state ? state->phase : CatalogSyncPhase::kPending;
  }

  // The telemetry buffer's metrics with their labels by key, and its log records with their level.
  std::vector<std::string> bufferedRecords() {
    const std::scoped_lock lock(telemetry().lock());
    std::vector<std::string> records;
    for (const auto& item : telemetry().buffered().metrics) {
      std::string text = "metric " + item.name;
      for (const auto& [key, value] : item.labels.value_or(fyrne::Dictionary<std::string>{})) {
        text += " " + key + "=" + value;
      }
      records.push_back(std::move(text));
    }
    for (const auto& item : telemetry().buffered().logs) {
      records.push_back("log " + item.level + " " + item.message);
    }
    return records;
  }
};

// Two owned products of partner 7 in the cache: variant 100, new to this application, and
// variant 200, whose catalog entity is in place when the import runs. Both partners offer one
// of them; the lookup by id then confirms the versions the cache names.
TEST_F(LegacyImportEndToEndTest, FirstStartImportsTheEarlierDataAndTheCatalogSyncConfirmsIt) {
  m_folder.write(std::string(kEarlierFolder) + "Doravin.settings",
                 bytes::settings({{"refresh_token", "r-legacy"}}));
  const auto product = [&](long long variantId, const std::string& name, long long versionId) {
    return bytes::productNode(variantId, name, "",
                              {bytes::textEntry("Location", m_folder.native("library/" + name).string()),
                               bytes::int64Entry("ProductVersionId", versionId),
                               bytes::int64Entry("ProductVersion", 1LL << 32)});
  };
  m_folder.write(std::string(kEarlierFolder) + "ProductsCache",
                 bytes::cache(bytes::node({}, {product(100, "Strings", 11), product(200, "Brass", 21)})));
  ASSERT_FALSE(std::filesystem::exists(m_folder.native("settings/doravin.conf")));

  const json firstPartnerPage = page({variant(100, {version(12, "1.1.0"), version(11, "1.0.0")})}, 1);
  const json secondPartnerPage = page({variant(200, {version(21, "1.0.0")})}, 1);
  const json lookup = page({variant(100, {version(12, "1.1.0"), version(11, "1.0.0")}),
                            variant(200, {version(21, "1.0.0")})},
                           2);
  json client = recordFixture("client.json");
  client["latestVersion"] = "2.0.2";
  client["mandatoryUpdate"] = false;
  start({{"routes",
          {{getRoute("/clientdetails"), {jsonAnswer(200, client)}},
           {getRoute("/partners"), {jsonAnswer(200, recordFixture("partners.json"))}},
           {"POST " + std::string(cloud::test::kTokenPath), {jsonAnswer(200, recordFixture("token.json"))}},
           {"POST " + apiPath("/users"), {jsonAnswer(200, recordFixture("user.json"))}},
           {getRoute("/productGroups"), {jsonAnswer(200, json::array())}},
           {testing::kVariantsRoute, {firstPartnerPage, firstPartnerPage, secondPartnerPage, secondPartnerPage, lookup}},
           {getRoute("/packages"), {testing::packagesAnswer({{{"id", 1}, {"size", 100}}})}},
           {getRoute("/packages/1/files"),
            {testing::listingAnswer({{{"path", "Strings/a.wav"}, {"type", "F"}, {"size", 10}}})}},
           {"POST " + apiPath("/telemetry"), {jsonAnswer(200, json::object())}}}}});

  // The start found no user data: the import is queued and has not run yet.
  EXPECT_TRUE(has<model::RequireDataImportTag>(m_root));
  EXPECT_EQ(status(), AppStatus::kStartupDataImport);
  model::ProductVariant catalogRecord;
  catalogRecord.variantId = 200;
  catalogRecord.productName = "Catalog name";
  const EntityId catalogEntity = addChild(catalogRecord);
  // The user allows usage statistics before the import ends, so that its metric is kept.
  setPrivacy(true, true);

  ASSERT_TRUE(host().tickUntil([&] { return !has<model::RequireDataImportTag>(m_root); }));
  EXPECT_EQ(status(), AppStatus::kStartupConnect) << "the start goes on with the sign-in";
  const std::vector<std::string> records = bufferedRecords();
  for (const std::string expected :
       {"metric quillomere_restoreAppData_total foundProductData=true foundUserData=true importedProductData=true "
        "importedUserData=true importedVariantCount=2 skippedVariantCount=0",
        "log Information Imported legacy data from previous installation: ud true iud true fpd true ipd true ivc 2 "
        "svc 0 - ude \"OK\" - pde \"OK\""}) {
    EXPECT_EQ(std::ranges::count(records, expected), 1) << expected;
  }
  const std::optional<EntityId> imported = childById<model::LocalProductVariant>(m_root, 100);
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(childById<model::LocalProductVariant>(m_root, 200), catalogEntity) << "imported onto the catalog entity";
  ASSERT_TRUE(component<model::LocalProductVariant>(catalogEntity));
  EXPECT_EQ(component<model::LocalProductVariant>(catalogEntity)->variant.productName, "Catalog name");
  EXPECT_EQ(component<model::LocalProductVariant>(*imported)->variant.productName, "Strings");
  ASSERT_TRUE(component<cloud::model::AuthData>(m_root));
  EXPECT_EQ(component<cloud::model::AuthData>(m_root)->refresh_token, "r-legacy");

  ASSERT_TRUE(host().tickUntil([&] {
    const std::vector<EntityId> partners = childrenWith<cloud::model::Partner>(m_root);
    return status() != AppStatus::kStartupConnect && phaseOf(m_root) == CatalogSyncPhase::kComplete &&
           partners.size() == 2 &&
           std::ranges::all_of(partners, [&](EntityId p) { return phaseOf(p) == CatalogSyncPhase::kComplete; });
  }));
  EXPECT_EQ(status(), AppStatus::kOnline);

  // The sign-in used the carried-over token.
  const auto tokenRequests = m_api->requestsTo(std::string(cloud::test::kTokenPath));
  ASSERT_FALSE(tokenRequests.empty());
  EXPECT_NE(tokenRequests[0].at("body").get<std::string>().find("refresh_token=r-legacy"), std::string::npos);

  // One lookup of partner 7's imported variants after the two partners' pages.
  const auto variantRequests = m_api->requestsTo(apiPath("/productvariants/details"));
  ASSERT_EQ(variantRequests.size(), 5U);
  json lookupBody = json::parse(variantRequests[4].at("body").get<std::string>());
  std::sort(lookupBody["ids"].begin(), lookupBody["ids"].end());
  EXPECT_EQ(lookupBody, (json{{"ids", {100, 200}}, {"partnerId", 7}}));

  const struct {
    const char* name;
    EntityId entity;
    long long variantId;
  } products[] = {{"new to this application", *imported, 100}, {"on the catalog entity", catalogEntity, 200}};
  for (const auto& p : products) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(childById<model::LocalProductVariant>(m_root, p.variantId), p.entity);
    EXPECT_FALSE(has<model::ProductImportedTag>(p.entity)) << "confirmed";
    EXPECT_TRUE(has<model::ProductInstalledTag>(p.entity));
    const std::string cloudName = "Product " + std::to_string(p.variantId);
    ASSERT_TRUE(component<model::ProductVariant>(p.entity));
    EXPECT_EQ(component<model::ProductVariant>(p.entity)->productName, cloudName);
    const std::optional<model::LocalProductVariant> local = component<model::LocalProductVariant>(p.entity);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->variant.productName, cloudName);
    EXPECT_EQ(local->versionStr, "1.0.0");
    EXPECT_EQ(local->extractionProtocolFileNames.size(), 1U) << "the protocols were rebuilt";
    const auto sameVariant = [&](EntityId entity) {
      return component<model::ProductVariant>(entity)->variantId == p.variantId;
    };
    EXPECT_EQ(std::ranges::count_if(childrenWith<model::ProductVariant>(m_root), sameVariant), 1)
        << "one catalog entity per variant";
  }
}

}  // namespace
}  // namespace qeth::app
