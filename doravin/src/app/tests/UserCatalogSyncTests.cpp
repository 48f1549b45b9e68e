// Merging the partner catalogs and the installed products into the account's catalog.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/SyncedTag.h"
#include "fyrne/ActionContext.h"
#include "support/CatalogTest.h"

namespace qeth::app {
namespace {

using nlohmann::json;
using model::AvailableProductVariantVersion;
using model::CatalogSyncState;
using model::LocalProductVariant;
using testing::kVariantsRoute;
using testing::page;
using testing::variant;
using testing::version;

// Runs the user catalog sync on the account's root entity and checks what it leaves in the
// storage. The tests build partner entities below the root with their offers as children, put
// products directly below the root, run the action once and read the products back as short texts.
// The first fixture covers merging, removal and the refusal when a partner is not synchronized. A
// second one builds on it with prepared cloud answers and imported products, which the same sync
// must confirm, reject or leave marked. Scenarios in a loop share one root, so its children are
// destroyed between them.
class UserCatalogSyncTest : public testing::CatalogTest {
protected:
  // A partner entity with a completed catalog sync, and with the user's account there unless
  // `associated` is false.
  fyrne::EntityId addPartner(long long id, bool associated = true) {
    // The partner is a child of the root like the products, so destroyChildren(m_root) clears it
    // together with its offers.
    const fyrne::EntityId partner = addEntity(m_root, cloud::model::Partner{id, "Store", "store", {}, {}, {}});
    CatalogSyncState state;
    state.isComplete = true;
    expectStored(partner, state);
    if (associated) {
      expectStored(partner, cloud::model::PartnerUserAssociation{id, "ana@example.test", "ana"});
    }
    return partner;
  }
  // An entry of the partner's catalog offering `versionText` of the variant.
  void offer(fyrne::EntityId partner, long long variantId, const std::string& versionText) {
    // The id comes from the stored Partner, so the entity passed in must have one. The offer
    // becomes a child of the partner and not of the root, which keeps it out of catalog() until a
    // sync merges it.
    const long long partnerId = *storage().getField<&cloud::model::Partner::id>(partner);
    addEntity(partner, variantRecord(variantId, "Offered"), availableRecord(variantId, versionText, partnerId));
  }

  fyrne::Result<fyrne::Nothing> sync() { return runner().run(actions::DoSyncUserCatalog{}, m_root); }

  // The catalog entities, each as "<variant> <product name> <available version>@<partner>",
  // "+local" for a local product and "+synced" for a SyncedTag; sorted.
  std::vector<std::string> catalog() {
    std::vector<std::string> entities;
    // Entities without a ProductVariant are passed over, so a bare local product is listed only
    // once the sync has given it a catalog record.
    for (const fyrne::EntityId entity : childrenWith<model::ProductVariant>(m_root)) {
      const model::ProductVariant variant = *component<model::ProductVariant>(entity);
      std::string text = std::to_string(variant.variantId) + " " + variant.productName;
      if (const auto available = component<AvailableProductVariantVersion>(entity)) {
        text += " " + available->version.versionStr + "@" + std::to_string(available->partnerId);
      }
      text += has<LocalProductVariant>(entity) ? " +local" : "";
      text += has<cloud::model::SyncedTag>(entity) ? " +synced" : "";
      entities.push_back(std::move(text));
    }
    // The order is that of the texts, not of the numbers: "1000 ..." would come before "200 ...".
    // Expected lists must be written in this order.
    std::sort(entities.begin(), entities.end());
    return entities;
  }
};

TEST_F(UserCatalogSyncTest, MergesTheNewestOfferOfEachVariantWithTheInstalledProducts) {
  start({{"routes", json::object()}});
  struct Case {
    const char* label;
    // Passed to addPartner for both partners: when false, neither has an account of the user, and
    // their offers must be ignored.
    bool signedIn;
    // (partner 1 or 2, variant, version)
    std::vector<std::tuple<int, long long, std::string>> offers;
    // A catalog entity of the variant, with a local product of this version (none: without).
    std::vector<std::pair<long long, std::optional<std::string>>> present;
    // A local product of the variant with no catalog record.
    std::vector<long long> bareLocal;
    std::vector<std::string> expected;
  };
  // Versions compare number by number: 10 is above 2, so 1.10.0 wins although it sorts lower as
  // text. In the signed-out case variant 100 loses its offer but stays because it is installed,
  // 200 has no local product and disappears, and 300 gains a catalog record from its local product
  // alone.
  const std::vector<Case> cases = {
      {"1.10.0 above 1.2.0", true, {{1, 100, "1.2.0"}, {2, 100, "1.10.0"}}, {}, {}, {"100 Offered 1.10.0@2 +synced"}},
      {"equal versions: the first partner", true, {{1, 100, "1.0.0"}, {2, 100, "1.0.0"}}, {}, {},
       {"100 Offered 1.0.0@1 +synced"}},
      {"a word counts as 0.0.0", true, {{1, 100, "beta"}, {2, 100, "0.0.1"}}, {}, {}, {"100 Offered 0.0.1@2 +synced"}},
      {"an installed product keeps its record", true, {{1, 100, "2.0.0"}}, {{100, "1.0.0"}}, {},
       {"100 Installed 2.0.0@1 +local +synced"}},
      {"signed out", false, {{1, 100, "2.0.0"}, {1, 200, "2.0.0"}}, {{100, "1.0.0"}, {200, std::nullopt}}, {300},
       {"100 Installed +local", "300 Embedded +local"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<fyrne::EntityId> partners = {addPartner(1, c.signedIn), addPartner(2, c.signedIn)};
    for (const auto& [partner, variantId, versionText] : c.offers) {
      // The cases count partners from 1, the vector from 0.
      offer(partners[static_cast<std::size_t>(partner - 1)], variantId, versionText);
    }
    for (const auto& [variantId, localVersion] : c.present) {
      // The entity starts with an old offer, 1.5.0 of partner 1. Left in place it would show as
      // "1.5.0@1", so the expected texts also prove that the sync replaced it or, when signed out,
      // removed it.
      const fyrne::EntityId entity =
          addEntity(m_root, variantRecord(variantId, "Installed"), availableRecord(variantId, "1.5.0", 1));
      if (localVersion) {
        expectStored(entity, localRecord(variantId, *localVersion));
      }
    }
    for (const long long variantId : c.bareLocal) {
      addEntity(m_root, localRecord(variantId, "1.0.0"));
    }

    ASSERT_EQ(outcome(sync()), "success");
    EXPECT_EQ(catalog(), c.expected);
    const std::optional<CatalogSyncState> state = component<CatalogSyncState>(m_root);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->isComplete);
    EXPECT_EQ(state->progress, 1.0F);
    // Clears partners, offers and products for the next case. Components of the root itself, such
    // as its CatalogSyncState, are not touched by this.
    storage().destroyChildren(m_root);
  }
}

TEST_F(UserCatalogSyncTest, AnInstalledProductGetsItsTagsFromTheMergedVersion) {
  start({{"routes", json::object()}});
  offer(addPartner(1), 100, "2.0.0");
  // The product has no offer of its own, so the update tag can only come from the merge: 2.0.0
  // from the partner against the installed 1.0.0.
  const fyrne::EntityId installed = addEntity(m_root, variantRecord(100, "Installed"), localRecord(100, "1.0.0"));
  ASSERT_EQ(outcome(sync()), "success");
  EXPECT_TRUE(has<model::ProductInstalledTag>(installed));
  EXPECT_TRUE(has<model::ProductUpdateAvailableTag>(installed));
}

TEST_F(UserCatalogSyncTest, AnUnsynchronizedPartnerOfTheUserLeavesTheCatalogAlone) {
  start({{"routes", json::object()}});
  for (const bool stateMissing : {true, false}) {
    SCOPED_TRACE(stateMissing ? "no sync state" : "an incomplete sync");
    // This partner is synchronized, yet its variant 100 must not be merged either: one
    // unsynchronized partner stops the whole merge.
    offer(addPartner(1), 100, "1.0.0");
    const fyrne::EntityId partner = addPartner(2);
    offer(partner, 200, "1.0.0");
    if (stateMissing) {
      storage().remove(partner, fyrne::typeInfo<CatalogSyncState>().id);
    } else {
      expectStored(partner, CatalogSyncState{});
    }
    // Neither installed nor offered, so a merge that went through would drop it. Its survival
    // shows that the run stopped before removing anything.
    addEntity(m_root, variantRecord(999, "Withdrawn"));

    EXPECT_EQ(outcome(sync()), "Partner not synchronized");
    EXPECT_EQ(catalog(), (std::vector<std::string>{"999 Withdrawn"}));
    // The account catalog is not marked complete (the failed run keeps no sync state at all).
    const std::optional<CatalogSyncState> state = component<CatalogSyncState>(m_root);
    EXPECT_FALSE(state && state->isComplete);
    storage().destroyChildren(m_root);
  }
}

class ImportConfirmationTest : public UserCatalogSyncTest {
protected:
  // Starts the cloud with `found` as the answers to the lookups by id, in order, and one package
  // of one file for every version.
  void startWith(const std::vector<json>& found) {
    // The answers to the lookups are used up in order, so `found` must follow the order in which
    // the sync asks the partners. The package routes have one answer each, which serves every
    // confirmed version.
    start({{"routes",
            {{kVariantsRoute, found},
             {testing::getRoute("/packages"), {testing::packagesAnswer({{{"id", 1}, {"size", 100}}})}},
             {testing::getRoute("/packages/1/files"),
              {testing::listingAnswer({{{"path", "Strings/a.wav"}, {"type", "F"}, {"size", 10}}})}}}}});
  }

  // An imported local product of `versionId`, bought at `partnerId`.
  fyrne::EntityId addImported(long long variantId, long long partnerId, long long versionId,
                              bool withCatalogRecord = false) {
    // The version text 0.0.0 is a placeholder that confirmation must overwrite. The product is
    // matched by its versionId, not by this text.
    LocalProductVariant local = localRecord(variantId, "0.0.0", true, partnerId);
    local.versionId = versionId;
    local.installPath = m_folder.path("lib/" + std::to_string(variantId));
    const fyrne::EntityId entity = addEntity(m_root, local, model::ProductImportedTag{});
    if (withCatalogRecord) {
      // The name differs from the cloud's "Product <id>", so a test can tell whether confirmation
      // replaced the existing record.
      expectStored(entity, variantRecord(variantId, "Imported"));
    }
    return entity;
  }

  std::vector<json> lookupBodies() {
    std::vector<json> bodies;
    for (const json& request : api().requestsTo(testing::apiPath("/productvariants/details"))) {
      bodies.push_back(json::parse(request.at("body").get<std::string>()));
    }
    return bodies;
  }
  std::vector<std::string> packageQueries() {
    std::vector<std::string> queries;
    for (const json& request : api().requestsTo(testing::apiPath("/packages"))) {
      queries.push_back(request.at("query"));
    }
    return queries;
  }
};

TEST_F(ImportConfirmationTest, OnlineTheCloudConfirmsOrRejectsEachImportedProduct) {
  // The first answer serves partner 7. Variant 41 lists 4102 before 4101, so taking the first
  // version instead of the matching one would give 2.0.0. Variant 42 lacks the imported version
  // 4299, and variant 43 is left out altogether. The 404 goes to partner 9.
  startWith({page({variant(41, {version(4102, "2.0.0"), version(4101, "1.0.0")}), variant(42, {version(4201, "1.0.0")}),
                   variant(44, {version(4401, "3.1.0")})},
                  3),
             testing::jsonAnswer(404, json::object())});
  // One catalog entry, fewer than the confirmations to come.
  offer(addPartner(1), 600, "1.0.0");
  const fyrne::EntityId confirmed = addImported(41, 7, 4101);
  const fyrne::EntityId elsewhere = addImported(51, 9, 5101);
  const fyrne::EntityId notOwned = addImported(42, 7, 4299);
  const fyrne::EntityId unknown = addImported(43, 7, 4301);
  const fyrne::EntityId alreadyInCatalog = addImported(44, 7, 4401, true);

  // The account catalog's progress as each protocol verification starts.
  auto progress = std::make_shared<std::vector<float>>();
  // The callback runs for a product entity, whose parent is the account root holding the sync
  // state. The vector is shared because the callback stays registered with the runner while the
  // test reads the values.
  ASSERT_TRUE(runner().registerActionFinalizer<actions::VerifyOrRestoreExtractionProtocols>(
      [progress](const fyrne::ActionContext* context, const actions::VerifyOrRestoreExtractionProtocols&,
                 const fyrne::Result<fyrne::Any>&) {
        auto state = context->storage()->get<CatalogSyncState>(context->storage()->getParent(context->entityId()));
        progress->push_back(state ? state->value()->progress : -1.0F);
      }));
  ASSERT_EQ(outcome(sync()), "success");

  // One request per partner, in the order the partners were first met.
  const std::vector<json> bodies = lookupBodies();
  ASSERT_EQ(bodies.size(), 2U);
  // The products were added as 41, 51, 42, 43, 44. The ids are grouped by partner, so 51 does not
  // split partner 7's request.
  EXPECT_EQ(bodies[0], (json{{"ids", {41, 42, 43, 44}}, {"partnerId", 7}}));
  EXPECT_EQ(bodies[1], (json{{"ids", {51}}, {"partnerId", 9}}));

  for (const fyrne::EntityId entity : {confirmed, alreadyInCatalog}) {
    SCOPED_TRACE(entity == confirmed ? "confirmed" : "already in the catalog");
    EXPECT_FALSE(has<model::ProductImportedTag>(entity));
    const std::optional<LocalProductVariant> local = component<LocalProductVariant>(entity);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->versionStr, entity == confirmed ? "1.0.0" : "3.1.0");
    EXPECT_EQ(local->variant.productName, "Product " + std::to_string(local->variantId));
    const std::optional<model::ProductVariant> entry = component<model::ProductVariant>(entity);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->productName, "Product " + std::to_string(local->variantId));
    EXPECT_EQ(local->extractionProtocolFileNames.size(), 1U) << "the protocols were rebuilt";
  }
  // Packages are requested for the two confirmed versions only, not for 4299, 4301 or 5101.
  EXPECT_EQ(packageQueries(), (std::vector<std::string>{"pageSize=99999&productvariantversionid=4101",
                                                        "pageSize=99999&productvariantversionid=4401"}));
  // A variant that was found without the imported version is a rejection, and the entity is
  // deleted. A variant missing from the answer, or a failed lookup, settles nothing: those
  // products keep their tag and the sync still succeeds.
  EXPECT_FALSE(storage().contains(notOwned));
  EXPECT_TRUE(has<model::ProductImportedTag>(unknown));
  EXPECT_TRUE(has<model::ProductImportedTag>(elsewhere));

  ASSERT_EQ(progress->size(), 2U);
  for (const float fraction : *progress) {
    // Two confirmations follow a single catalog entry, so progress counted against the entries
    // alone could pass the end. It has to stay below 1.0 until the sync is over.
    EXPECT_LE(fraction, 0.99F);
  }
  const std::optional<CatalogSyncState> state = component<CatalogSyncState>(m_root);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->progress, 1.0F);
  EXPECT_TRUE(state->isComplete);
}

TEST_F(ImportConfirmationTest, OfflineNothingIsAskedAndImportsStayMarked) {
  // This answer would confirm the product, so it is the offline status that keeps the tag in
  // place.
  startWith({page({variant(41, {version(4101, "1.0.0")})}, 1)});
  setStatus(AppStatus::kOffline);
  const fyrne::EntityId imported = addImported(41, 7, 4101);
  ASSERT_EQ(outcome(sync()), "success");
  EXPECT_TRUE(api().requests().empty());
  EXPECT_TRUE(has<model::ProductImportedTag>(imported));
  // An unconfirmed import still counts as installed; the two tags can stand together.
  EXPECT_TRUE(has<model::ProductInstalledTag>(imported));
}

}  // namespace
}  // namespace qeth::app
