// Mirroring a partner store's catalog page by page below its partner entity.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductPartnerUrl.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/SyncedTag.h"
#include "support/CatalogTest.h"

namespace qeth::app {
namespace {

using model::AvailableProductVariantVersion;
using model::CatalogSyncState;
using nlohmann::json;
using testing::kVariantsRoute;
using testing::page;
using testing::variant;
using testing::version;

const std::string kGroupsRoute = testing::getRoute("/productGroups");

// Variants `first` to `first + count - 1`, each with one version.
std::vector<json> variants(long long first, int count) {
  std::vector<json> items;
  for (long long id = first; id < first + count; ++id) {
    items.push_back(variant(id, {version(id * 10, "1.0.0")}));
  }
  return items;
}

class PartnerCatalogSyncTest : public testing::CatalogTest {
protected:
  // Starts the fake cloud with the product groups and `pages` as the answers to the variant
  // requests, in order.
  void startWith(const std::vector<json>& pages) {
    // A sync asks for the product groups first and then sends its variant requests, so the groups
    // route needs an answer even in tests that have no groups. The first entry of pages answers
    // the request that only asks for the count, not the first page of items.
    start({{"routes", {{kGroupsRoute, {testing::jsonAnswer(200, json::array())}}, {kVariantsRoute, pages}}}});
  }

  fyrne::EntityId addPartner(long long id, bool associated = true) {
    const fyrne::EntityId partner = addEntity(m_root, cloud::model::Partner{id, "Harbor", "harbor", {}, {}, {}});
    if (associated) {
      expectStored(partner, cloud::model::PartnerUserAssociation{id, "ana@example.test", "ana"});
    }
    return partner;
  }

  fyrne::Result<fyrne::Nothing> sync(fyrne::EntityId partner, bool force = false) {
    actions::DoSyncPartnerCatalog action;
    action.forceUpdate = force;
    return runner().run(action, partner);
  }

  // The bodies of the variant requests received, as (pageSize, pageIndex).
  std::vector<std::pair<int, int>> pageRequests() {
    std::vector<std::pair<int, int>> pages;
    for (const json& request : api().requestsTo(testing::apiPath("/productvariants/details"))) {
      const json body = json::parse(request.at("body").get<std::string>());
      pages.emplace_back(body.at("pageSize").get<int>(), body.at("pageIndex").get<int>());
    }
    return pages;
  }

  CatalogSyncState stateOf(fyrne::EntityId partner) {
    return component<CatalogSyncState>(partner).value_or(CatalogSyncState{});
  }
};

TEST_F(PartnerCatalogSyncTest, PagesThroughTheCatalogAndRemovesWhatItNoLongerLists) {
  // The first answer only gives the total of 257. With 256 items to a page that takes two
  // requests, index 0 with variants 1 to 256 and index 1 with variant 257, and with the product
  // groups four requests are made in all.
  startWith({page({}, 257), page(variants(1, 256), 257), page(variants(257, 1), 257)});
  const fyrne::EntityId partner = addPartner(7);
  const fyrne::EntityId withdrawn = addEntity(partner, variantRecord(999));

  ASSERT_EQ(outcome(sync(partner)), "success");
  const std::vector<json> requests = api().requests();
  ASSERT_EQ(requests.size(), 4U);
  EXPECT_EQ(requests[0].at("path"), testing::apiPath("/productGroups"));
  EXPECT_EQ(pageRequests(), (std::vector<std::pair<int, int>>{{0, 0}, {256, 0}, {256, 1}}));
  EXPECT_EQ(json::parse(requests[1].at("body").get<std::string>()).at("partnerId"), 7);

  EXPECT_FALSE(storage().contains(withdrawn));
  const std::vector<fyrne::EntityId> entries = childrenWith<model::ProductVariant>(partner);
  ASSERT_EQ(entries.size(), 257U);
  for (const fyrne::EntityId entry : entries) {
    EXPECT_TRUE(has<cloud::model::SyncedTag>(entry));
  }
  const CatalogSyncState state = stateOf(partner);
  EXPECT_TRUE(state.isComplete);
  EXPECT_EQ(state.progress, 1.0F);
  EXPECT_EQ(state.totalItemCount, 257);
  EXPECT_EQ(state.processedItemCount, 257);
  // The second of slack lets a start and a finish read at the same instant pass, while a finish
  // time left at the epoch would still fail against a start taken from the clock.
  EXPECT_GT(state.finishTime, state.startTime - std::chrono::seconds(1));
}

// A total of 0 ends the requests after the count, yet the cleanup still runs and both earlier
// entries go. The progress has to come out as 1 although 0 of 0 gives no usable fraction.
TEST_F(PartnerCatalogSyncTest, AnEmptyCatalogRequestsNoPageAndRemovesEveryEntry) {
  startWith({page({}, 0)});
  const fyrne::EntityId partner = addPartner(7);
  addEntity(partner, variantRecord(1));
  addEntity(partner, variantRecord(2));

  ASSERT_EQ(outcome(sync(partner)), "success");
  EXPECT_EQ(pageRequests(), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_TRUE(childrenWith<model::ProductVariant>(partner).empty());
  const CatalogSyncState state = stateOf(partner);
  EXPECT_TRUE(state.isComplete);
  EXPECT_EQ(state.progress, 1.0F);
}

TEST_F(PartnerCatalogSyncTest, EachVariantIsMirroredWithItsVersionsAddressAndGroups) {
  // Variant 501 has versions but none flagged true, so it keeps an entry without an available
  // version. 502 has no versions and gets no entry. 503 has an empty address, which counts as
  // none. In 504 version 5041 is flagged false and passed over, 5042 becomes the available one and
  // 5043 is left as browsable.
  const std::vector<json> items = {
      variant(501, {version(5011, "2.0.0", false), version(5012, "1.0.0", false)}, "https://store.example/501"),
      variant(502, {}),
      variant(503, {version(5031, "1.0.0")}, ""),
      variant(504, {version(5041, "3.0.0", false, 0), version(5042, "2.0.0", true), version(5043, "1.0.0", true, 3)},
              "https://store.example/504", {12, 15}),
  };
  startWith({page({}, 4), page(items, 4)});
  const fyrne::EntityId partner = addPartner(7);
  // Earlier entries of the listed variants, with what the run must take away.
  addEntity(partner, variantRecord(501), availableRecord(501, "1.0.0", 7));
  addEntity(partner, variantRecord(502), availableRecord(502, "1.0.0", 7));
  // The listed 503 comes with an empty address and only version 5031, so both the old address and
  // the old browsable list must disappear while the entry itself stays.
  addEntity(partner, variantRecord(503), model::ProductPartnerUrl{"https://store.example/old"},
            model::BrowsableProductVariantVersions{503, {5031}});
  ASSERT_EQ(outcome(sync(partner)), "success");

  // An empty optional means the component must be absent, not empty; for browsable an absent
  // component and an empty list count as the same.
  struct Row {
    long long variantId;
    bool hasEntry;
    std::optional<long long> availableVersion;
    std::optional<std::string> url;
    std::vector<long long> browsable;
    std::vector<long long> groups;
  };
  const std::vector<Row> rows = {
      {501, true, {}, "https://store.example/501", {}, {}},
      {502, false, {}, {}, {}, {}},
      {503, true, 5031, {}, {}, {}},
      {504, true, 5042, "https://store.example/504", {5043}, {12, 15}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variantId);
    const std::optional<fyrne::EntityId> entry = childById<model::ProductVariant>(partner, row.variantId);
    ASSERT_EQ(entry.has_value(), row.hasEntry);
    if (!entry) {
      continue;
    }
    EXPECT_EQ(component<model::ProductVariant>(*entry)->productId, row.variantId + 10000);
    const auto available = component<AvailableProductVariantVersion>(*entry);
    ASSERT_EQ(available.has_value(), row.availableVersion.has_value());
    if (available) {
      EXPECT_EQ(available->version.versionId, *row.availableVersion);
      EXPECT_EQ(available->partnerId, 7);
    }
    const auto url = component<model::ProductPartnerUrl>(*entry);
    EXPECT_EQ(url ? std::optional<std::string>(url->url) : std::nullopt, row.url);
    const auto browsable = component<model::BrowsableProductVariantVersions>(*entry);
    EXPECT_EQ(browsable ? std::vector<long long>(browsable->versionIds.begin(), browsable->versionIds.end())
                        : std::vector<long long>{},
              row.browsable);
    const auto groups = component<model::ProductGroupAssociation>(*entry);
    // The group association is present even for a variant in no group; only its list is empty.
    ASSERT_TRUE(groups);
    EXPECT_EQ(std::vector<long long>(groups->groups.begin(), groups->groups.end()), row.groups);
  }
}

TEST_F(PartnerCatalogSyncTest, AFreshCatalogIsNotDownloadedAgain) {
  // The one answer serves all four cases that sync, and it is an empty catalog, so a sync leaves
  // its mark by removing the partner's entries.
  startWith({page({}, 0)});
  struct Case {
    const char* label;
    bool associated;
    int hoursAgo;
    int missingEntries;
    bool force;
    bool syncs;
  };
  // The age limit lies between 23 and 25 hours. Within it a catalog still counts as changed when
  // fewer entries are present than the stored total of 3. A partner without an account is left
  // alone even at 25 hours, and force overrides both the age and the missing account.
  const std::vector<Case> cases = {
      {"23 hours ago, unchanged", true, 23, 0, false, false},
      {"25 hours ago", true, 25, 0, false, true},
      {"one entry fewer", true, 23, 1, false, true},
      {"forced", true, 23, 0, true, true},
      {"no account at the partner", false, 25, 0, false, false},
      {"no account at the partner, forced", false, 23, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fyrne::EntityId partner = addPartner(7, c.associated);
    CatalogSyncState state;
    state.isComplete = true;
    state.finishTime = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now() -
                                                                              std::chrono::hours(c.hoursAgo));
    state.totalItemCount = 3;
    expectStored(partner, state);
    for (int i = 0; i < 3 - c.missingEntries; ++i) {
      addEntity(partner, variantRecord(i + 1));
    }
    // The request log runs on through all cases, so each one compares with the count at its own
    // start.
    const std::size_t before = api().requests().size();
    ASSERT_EQ(outcome(sync(partner, c.force)), "success");
    EXPECT_EQ(api().requests().size() > before, c.syncs);
    EXPECT_EQ(childrenWith<model::ProductVariant>(partner).empty(), c.syncs);
    // The next case adds partner 7 again and must not find this one or its entries.
    storage().destroy(partner);
  }
}

TEST_F(PartnerCatalogSyncTest, AFailingPageKeepsTheEarlierPagesAndRemovesNothing) {
  // A total of 300 needs two pages. The first brings only two records and the second answers 500,
  // so the count of processed items is 2, taken from the records received and not from the page
  // size.
  startWith({page({}, 300), page(variants(1, 2), 300), testing::jsonAnswer(500, {{"message", "down"}})});
  const fyrne::EntityId partner = addPartner(7);
  const fyrne::EntityId earlier = addEntity(partner, variantRecord(999));

  EXPECT_NE(outcome(sync(partner)), "success");
  // Variant 999 is unlisted so far, but what is missing can only be judged once every page has
  // arrived, so a failed run must not remove anything.
  EXPECT_TRUE(storage().contains(earlier));
  EXPECT_TRUE(childById<model::ProductVariant>(partner, 1));
  EXPECT_TRUE(childById<model::ProductVariant>(partner, 2));
  const CatalogSyncState state = stateOf(partner);
  EXPECT_FALSE(state.isComplete);
  EXPECT_EQ(state.processedItemCount, 2);
}

// A record that does not read (an id in words, nesting past the reader's limit) is skipped
// alone: the others of its page and of the product groups are synced and the sync succeeds.
TEST_F(PartnerCatalogSyncTest, UnreadableRecordsAreSkippedAndTheOthersSynced) {
  json wordId = variant(2, {version(20, "1.0.0")});
  wordId["id"] = "two";
  json deep = variant(3, {version(30, "1.0.0")});
  // This string only marks the place: once the page is dumped to text, its six characters, quotes
  // included, give way to 1200 nested arrays.
  deep["extra"] = "DEEP";
  std::string nesting;
  for (int i = 0; i < 1200; ++i) {
    nesting += "[";
  }
  nesting += std::string(1200, ']');
  json answer = page({variant(1, {version(10, "1.0.0")}), wordId, deep, variant(4, {version(40, "1.0.0")})}, 4);
  std::string body = answer.at("json").dump();
  body.replace(body.find("\"DEEP\""), 6, nesting);
  const json pageText = {{"status", 200}, {"contentType", "application/json"}, {"body", body}};
  const json groups = json::array({{{"id", 1}, {"name", "One"}, {"sortWeight", 0}},
                                   {{"id", "x"}, {"name", "Bad"}, {"sortWeight", 1}},
                                   {{"id", 3}, {"name", "Three"}, {"sortWeight", 2}}});
  start({{"routes", {{kGroupsRoute, {testing::jsonAnswer(200, groups)}}, {kVariantsRoute, {page({}, 4), pageText}}}}});
  const fyrne::EntityId partner = addPartner(7);

  ASSERT_EQ(outcome(sync(partner)), "success");
  for (const long long id : {1LL, 4LL}) {
    EXPECT_TRUE(childById<model::ProductVariant>(partner, id)) << id;
  }
  // The counts show that nothing was stored for the two bad variants or for the group with the id
  // x. Only two of the announced 4 variants have entries, yet the sync is complete.
  EXPECT_EQ(childrenWith<model::ProductVariant>(partner).size(), 2U);
  EXPECT_EQ(childrenWith<cloud::model::ProductGroup>(partner).size(), 2U);
  EXPECT_TRUE(stateOf(partner).isComplete);
}

// Canceled while the second page is held back: the first page's entries stay, nothing is
// removed, and the state stays incomplete with its progress below 1.
TEST_F(PartnerCatalogSyncTest, ACancellationAfterTheFirstPageLeavesTheStateIncomplete) {
  json held = page(variants(257, 1), 257);
  held["waitFor"] = "second page";
  startWith({page({}, 257), page(variants(1, 256), 257), held});
  const fyrne::EntityId partner = addPartner(7);
  const fyrne::EntityId earlier = addEntity(partner, variantRecord(999));

  actions::DoSyncPartnerCatalog action;
  action.forceUpdate = true;
  // The 4 matches the requests up to the held one: product groups, count, first page, second page.
  const fyrne::Result<fyrne::Any> result = runAndCancel(action, partner, 4, "second page");
  EXPECT_EQ(outcome(result), "Action was canceled");
  EXPECT_TRUE(storage().contains(earlier));
  // The first page's 256 entries and the earlier one make 257. The bounds are open upward because
  // the held record may still get in before the cancellation is seen.
  EXPECT_GE(childrenWith<model::ProductVariant>(partner).size(), 257U);
  const CatalogSyncState state = stateOf(partner);
  EXPECT_FALSE(state.isComplete);
  EXPECT_GE(state.processedItemCount, 256);
  // 256 of 257 would be about 0.996, so 0.99 shows the cap that holds until a run is complete.
  EXPECT_FLOAT_EQ(state.progress, 0.99F);
}

TEST_F(PartnerCatalogSyncTest, APartnerWithoutAnIdIsNotFound) {
  startWith({page({}, 0)});
  const fyrne::EntityId partner = addPartner(0);
  // An id of 0 counts as no id. The run is forced so that a freshness check can not end it first,
  // and the refusal comes before any request and before a state is written.
  const fyrne::Result<fyrne::Nothing> result = sync(partner, true);
  ASSERT_EQ(outcome(result), "Partner not found");
  EXPECT_EQ(result.error().payload().tryGet<common::model::InternalError>()->severity, fyrne::LogLevel::kError);
  EXPECT_TRUE(api().requests().empty());
  EXPECT_FALSE(has<CatalogSyncState>(partner));
}

}  // namespace
}  // namespace qeth::app
