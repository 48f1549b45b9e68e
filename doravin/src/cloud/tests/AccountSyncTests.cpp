#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cloud/actions/ApiSyncClientDetails.h"
#include "cloud/actions/ApiSyncPartners.h"
#include "cloud/actions/ApiSyncProductGroups.h"
#include "cloud/actions/ApiSyncUser.h"
#include "cloud/model/ClientDetails.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/SyncedTag.h"
#include "common/model/AuthError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/detail/BasicStorageView.h"
#include "fyrne/platform/Process.h"
#include "support/CloudApiTest.h"

namespace qeth::cloud {
namespace {

using nlohmann::json;
using test::apiPath;
using test::jsonAnswer;

json clientDetails(const std::string& latest, bool mandatory) {
  return {{"latestVersion", latest},
          {"mandatoryUpdate", mandatory},
          {"downloadUrl", "https://downloads.example/doravin"},
          {"changelogs", {{latest, "notes"}}},
          {"authBaseUrl", "https://elsewhere.example"}};
}

json partner(long long id, const std::string& name) {
  return {{"id", id}, {"displayName", name}, {"authAlias", "alias-" + std::to_string(id)}};
}

json group(long long id, const std::string& name, std::optional<long long> parentId = std::nullopt) {
  json record = {{"id", id}, {"name", name}, {"sortWeight", 1}};
  if (parentId) {
    record["parentId"] = *parentId;
  }
  return record;
}

model::Partner partnerRecord(long long id) {
  model::Partner record;
  record.id = id;
  return record;
}

model::ProductGroup groupRecord(long long id) {
  model::ProductGroup record;
  record.id = id;
  return record;
}

model::PartnerUserAssociation association(long long partnerId, std::string email) {
  model::PartnerUserAssociation record;
  record.partnerId = partnerId;
  record.email = std::move(email);
  return record;
}

class AccountSyncTest : public test::CloudApiTest {
protected:
  // Every child of `parent` with its component types, for "nothing changed" checks.
  std::map<fyrne::EntityId, std::vector<fyrne::TypeId>> snapshot(fyrne::EntityId parent) {
    std::map<fyrne::EntityId, std::vector<fyrne::TypeId>> state;
    const fyrne::detail::BasicStorageView<0, fyrne::EntityHandle> all(
        storage().view(parent, fyrne::TypeId{0}, fyrne::detail::ViewFlavour<0>{}));
    for (const fyrne::EntityHandle& child : all) {
      state[child.entity()] = storage().getTypes(child.entity());
    }
    return state;
  }
};

TEST_F(AccountSyncTest, ClientDetailsAsksWithoutTokenAndDoesNotRepeatA401) {
  start({{"routes", {{"GET " + apiPath("/clientdetails"), {jsonAnswer(200, clientDetails("2.0.2", false)),
                                                           {{"status", 401}, {"body", ""}}}}}}});
  fyrne::Result<fyrne::Any> answered = run(fyrne::Any(actions::ApiSyncClientDetails{}));
  ASSERT_TRUE(answered) << describe(answered);

  fyrne::Result<fyrne::Any> refused = run(fyrne::Any(actions::ApiSyncClientDetails{}));
  ASSERT_FALSE(refused);
  const auto* auth = refused.error().payload().tryGet<common::model::AuthError>();
  ASSERT_NE(auth, nullptr) << describe(refused);
  EXPECT_EQ(static_cast<int>(auth->statusCode), 401);
  EXPECT_EQ(auth->details, "Unauthorized");

  // Two runs, two requests: the 401 went neither to a refresh nor to a second send.
  const std::vector<json> requests = m_api->requests();
  ASSERT_EQ(requests.size(), 2U);
  for (const json& request : requests) {
    EXPECT_EQ(request.at("method"), "GET");
    EXPECT_EQ(request.at("path"), "/client/api/v4/clientdetails");
    EXPECT_EQ(request.at("query"), "clientId=client-app&os=Linux&version=2.0.2");
    EXPECT_FALSE(request.at("headers").contains("authorization"));
  }
}

TEST_F(AccountSyncTest, ClientDetailsComparesTheLatestVersionWithOurs) {
  struct Case {
    std::string latest;
    bool mandatory;
    std::string outcome;                 // "success", "mismatch" or the BackendError's details
    std::optional<bool> isNewerVersion;  // none: nothing stored
  };
  const std::vector<Case> cases = {
      {"2.0.2", true, "success", false},
      {"2.0.3", false, "success", true},
      {"2.1.0", false, "success", true},
      {"3.0.0", false, "success", true},
      {"2.0.10", false, "success", true},
      {"2.0.1", false, "success", false},
      {"1.9.9", false, "success", false},
      {"1.99.99", false, "success", false},
      {"2.0.3-beta", false, "success", true},
      {"2.1", false, "Invalid version format", std::nullopt},
      {"v2.0.3", false, "Invalid version format", std::nullopt},
      {"2.0.3", true, "mismatch", true},
      {"1.9.9", true, "success", false},
  };
  json answers = json::array();
  for (const Case& c : cases) {
    answers.push_back(jsonAnswer(200, clientDetails(c.latest, c.mandatory)));
  }
  json incomplete = clientDetails("2.0.2", false);
  incomplete.erase("authBaseUrl");
  answers.push_back(jsonAnswer(200, incomplete));
  start({{"routes", {{"GET " + apiPath("/clientdetails"), answers}}}});

  const auto typeOfDetails = fyrne::typeInfo<model::ClientDetails>().id;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latest + (c.mandatory ? " mandatory" : ""));
    // A row that stores nothing starts without a record; the others replace the one before.
    if (!c.isNewerVersion) {
      storage().remove(m_root, typeOfDetails);
    }
    fyrne::Result<fyrne::Any> result = run(fyrne::Any(actions::ApiSyncClientDetails{}));
    if (c.outcome == "mismatch") {
      ASSERT_FALSE(result);
      const auto* mismatch = result.error().payload().tryGet<common::model::VersionMismatchError>();
      ASSERT_NE(mismatch, nullptr) << describe(result);
      EXPECT_EQ(mismatch->severity, fyrne::LogLevel::kWarning);
      EXPECT_EQ(mismatch->requiredVersion, c.latest);
    } else if (c.outcome == "success") {
      EXPECT_TRUE(result) << describe(result);
    } else {
      EXPECT_EQ(describe(result), "BackendError: " + c.outcome);
    }
    const std::optional<model::ClientDetails> stored = component<model::ClientDetails>(m_root);
    ASSERT_EQ(stored.has_value(), c.isNewerVersion.has_value());
    if (stored) {
      EXPECT_EQ(stored->latestVersion, c.latest);
      EXPECT_EQ(stored->mandatoryUpdate, c.mandatory);
      EXPECT_EQ(stored->isNewerVersion, c.isNewerVersion);
      EXPECT_EQ(stored->authBaseUrl, "https://elsewhere.example");
    }
  }

  // An answer without a required field stores nothing.
  fyrne::Result<fyrne::Any> result = run(fyrne::Any(actions::ApiSyncClientDetails{}));
  EXPECT_EQ(describe(result), "BackendError: Failed to parse server response as ClientDetails: Non-optional field "
                              "\"cloud.model.ClientDetails.authBaseUrl\" is missing");
  EXPECT_EQ(component<model::ClientDetails>(m_root)->latestVersion, "1.9.9");
}

TEST_F(AccountSyncTest, UserSyncLinksListedPartnersAndUnlinksTheRest) {
  const json user = {{"authUserId", "u-1"},
                     {"partners",
                      {{{"partnerId", 1}, {"email", "first@example"}, {"username", "a"}},
                       {{"partnerId", 3}, {"email", "unknown@example"}, {"username", "c"}},
                       {{"partnerId", 2}, {"email", "two@example"}, {"username", "b"}},
                       {{"partnerId", 1}, {"email", "later@example"}, {"username", "a2"}}}}};
  start({{"routes",
          {{"POST " + apiPath("/users"),
            {jsonAnswer(200, user), {{"status", 500}, {"body", "down"}},
             jsonAnswer(200, {{"authUserId", "u-1"}, {"partners", json::array()}})}}}}});
  const fyrne::EntityId one = addChild(partnerRecord(1));
  const fyrne::EntityId two = addChild(partnerRecord(2));
  // A former partner entity: it keeps its link whatever the user list says.
  const fyrne::EntityId former = addChild(association(2, "old@example"));

  ASSERT_TRUE(run(fyrne::Any(actions::ApiSyncUser{})));
  const std::vector<json> requests = m_api->requestsTo(apiPath("/users"));
  ASSERT_EQ(requests.size(), 1U);
  const json body = {{"AppHash", "PROD92W-2-2"},
                     {"AppVersion", "2.0.2"},
                     {"Platform", "Linux"},
                     {"PlatformVersion", fyrne::getOsVersionString()}};
  EXPECT_EQ(requests[0].at("body"), body.dump());
  EXPECT_EQ(requests[0].at("query"), "");
  EXPECT_EQ(requests[0].at("headers").value("authorization", ""), "Bearer a-1");
  EXPECT_EQ(component<model::PartnerUserAssociation>(one)->email, "later@example");
  EXPECT_EQ(component<model::PartnerUserAssociation>(two)->email, "two@example");
  EXPECT_EQ(component<model::PartnerUserAssociation>(former)->email, "old@example");
  EXPECT_EQ(childrenWith<model::Partner>(m_root).size(), 2U);

  const auto before = snapshot(m_root);
  EXPECT_FALSE(run(fyrne::Any(actions::ApiSyncUser{})));
  EXPECT_EQ(snapshot(m_root), before);
  EXPECT_EQ(component<model::PartnerUserAssociation>(one)->email, "later@example");

  ASSERT_TRUE(run(fyrne::Any(actions::ApiSyncUser{})));
  EXPECT_FALSE(component<model::PartnerUserAssociation>(one));
  EXPECT_FALSE(component<model::PartnerUserAssociation>(two));
  EXPECT_TRUE(component<model::PartnerUserAssociation>(former));
}

TEST_F(AccountSyncTest, PartnerSyncMirrorsTheListAcrossRuns) {
  const json abc = {partner(1, "A"), partner(2, "B"), partner(3, "C")};
  start({{"routes",
          {{"GET " + apiPath("/partners"),
            {jsonAnswer(200, abc), jsonAnswer(200, abc), jsonAnswer(200, {partner(1, "A"), partner(3, "C")}),
             jsonAnswer(200, abc), {{"status", 503}, {"body", ""}},
             jsonAnswer(200, {partner(4, "front"), partner(4, "back")}), jsonAnswer(200, json::array())}}}}});
  const auto sync = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const fyrne::TimePoint before = std::chrono::system_clock::now();
    fyrne::Result<fyrne::Any> result = run(fyrne::Any(actions::ApiSyncPartners{}));
    EXPECT_TRUE(result) << describe(result);
    return before;
  };
  const auto partnerOf = [&](long long id) { return childById<model::Partner>(m_root, id).value_or(fyrne::EntityId{0}); };

  // First run: created from the back of the list, each marked new and stamped.
  fyrne::TimePoint before = sync();
  const fyrne::EntityId a = partnerOf(1), b = partnerOf(2), c = partnerOf(3);
  EXPECT_EQ(childrenWith<model::Partner>(m_root), (std::vector<fyrne::EntityId>{c, b, a}));
  EXPECT_TRUE(c < b && b < a);
  std::map<fyrne::EntityId, fyrne::TimePoint> stamps;
  for (fyrne::EntityId e : {a, b, c}) {
    ASSERT_TRUE(component<model::CreatedTag>(e));
    EXPECT_EQ(component<model::CreatedTag>(e)->createdAt, fyrne::TimePoint{});
    stamps[e] = component<model::SyncedTag>(e).value().syncedAt;
    EXPECT_GE(stamps[e], before - std::chrono::microseconds(1));
  }
  const fyrne::EntityId bChild = storage().create();
  ASSERT_TRUE(storage().setParent(bChild, b));
  ASSERT_TRUE(storage().assignOrUpdate(b, association(2, "b@example")));

  // The same list again: the same entities, no longer new, stamped again.
  sync();
  EXPECT_EQ(childrenWith<model::Partner>(m_root), (std::vector<fyrne::EntityId>{c, b, a}));
  for (fyrne::EntityId e : {a, b, c}) {
    EXPECT_FALSE(component<model::CreatedTag>(e));
    EXPECT_GT(component<model::SyncedTag>(e).value().syncedAt, stamps[e]);
  }

  // B dropped: only its Partner goes.
  sync();
  EXPECT_EQ(childrenWith<model::Partner>(m_root), (std::vector<fyrne::EntityId>{c, a}));
  EXPECT_TRUE(storage().contains(b));
  EXPECT_EQ(storage().getParent(bChild), b);
  EXPECT_TRUE(component<model::PartnerUserAssociation>(b));
  EXPECT_TRUE(component<model::SyncedTag>(b));

  // B listed again: a new entity, marked new.
  sync();
  const fyrne::EntityId newB = partnerOf(2);
  EXPECT_NE(newB, b);
  EXPECT_TRUE(component<model::CreatedTag>(newB));
  EXPECT_FALSE(component<model::Partner>(b));
  EXPECT_FALSE(component<model::CreatedTag>(a));

  // A failed request changes nothing.
  const auto state = snapshot(m_root);
  const auto syncedA = component<model::SyncedTag>(a)->syncedAt;
  EXPECT_FALSE(run(fyrne::Any(actions::ApiSyncPartners{})));
  EXPECT_EQ(snapshot(m_root), state);
  EXPECT_EQ(component<model::SyncedTag>(a)->syncedAt, syncedA);

  // One new id twice: one entity with the front record and no mark of being new.
  sync();
  const fyrne::EntityId d = partnerOf(4);
  EXPECT_EQ(childrenWith<model::Partner>(m_root), std::vector<fyrne::EntityId>{d});
  EXPECT_EQ(component<model::Partner>(d)->displayName, "front");
  EXPECT_FALSE(component<model::CreatedTag>(d));

  sync();
  EXPECT_TRUE(childrenWith<model::Partner>(m_root).empty());
  EXPECT_TRUE(storage().contains(d));

  for (const json& request : m_api->requests()) {
    EXPECT_FALSE(request.at("headers").contains("authorization"));
  }
}

TEST_F(AccountSyncTest, ProductGroupSyncRunsOnlyOnAPartnerEntity) {
  start({{"routes", {{"GET " + apiPath("/productGroups"), {jsonAnswer(200, json::array())}}}}});
  const fyrne::EntityId partnerEntity = addChild(partnerRecord(12));
  const fyrne::EntityId groupEntity = storage().create();
  ASSERT_TRUE(storage().setParent(groupEntity, partnerEntity));
  ASSERT_TRUE(storage().assignOrUpdate(groupEntity, groupRecord(5)));

  for (fyrne::EntityId entity : {m_root, groupEntity}) {
    fyrne::Result<fyrne::Any> result = run(fyrne::Any(actions::ApiSyncProductGroups{}), entity);
    const common::model::InternalError* error = internalError(result);
    ASSERT_NE(error, nullptr) << describe(result);
    EXPECT_EQ(error->severity, fyrne::LogLevel::kWarning);
    EXPECT_EQ(error->details, "Action must be called on partner entity");
  }
  EXPECT_TRUE(m_api->requests().empty());
}

TEST_F(AccountSyncTest, ProductGroupSyncKeepsFlatGroupsPerPartner) {
  const json twelve = {group(1, "front", 99), group(2, "child", 1), group(1, "back")};
  start({{"routes",
          {{"GET " + apiPath("/productGroups"),
            {jsonAnswer(200, twelve), jsonAnswer(200, json::array({group(1, "other")})), jsonAnswer(200, twelve),
             jsonAnswer(200, json::array())}}}}});
  const fyrne::EntityId p12 = addChild(partnerRecord(12));
  const fyrne::EntityId p13 = addChild(partnerRecord(13));
  const fyrne::EntityId unlisted = storage().create();
  ASSERT_TRUE(storage().setParent(unlisted, p12));
  ASSERT_TRUE(storage().assignOrUpdate(unlisted, groupRecord(5)));

  ASSERT_TRUE(run(fyrne::Any(actions::ApiSyncProductGroups{}), p12));
  const std::vector<json> requests = m_api->requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].at("path"), "/client/api/v4/productGroups");
  EXPECT_EQ(requests[0].at("query"), "partnerId=12");
  EXPECT_EQ(requests[0].at("headers").value("authorization", ""), "Bearer a-1");

  // Flat below the partner whatever the parent ids, the front record of a repeated id kept, the
  // unlisted group stripped but kept as an entity.
  const fyrne::EntityId g1 = childById<model::ProductGroup>(p12, 1).value();
  const fyrne::EntityId g2 = childById<model::ProductGroup>(p12, 2).value();
  EXPECT_EQ(childrenWith<model::ProductGroup>(p12).size(), 2U);
  EXPECT_EQ(component<model::ProductGroup>(g1)->name, "front");
  EXPECT_EQ(component<model::ProductGroup>(g1)->parentId, 99);
  EXPECT_EQ(component<model::ProductGroup>(g2)->parentId, 1);
  EXPECT_EQ(storage().getParent(g2), p12);
  EXPECT_TRUE(storage().contains(unlisted));
  EXPECT_FALSE(component<model::ProductGroup>(unlisted));
  EXPECT_FALSE(component<model::CreatedTag>(g1));
  const fyrne::TimePoint stamped = component<model::SyncedTag>(g1).value().syncedAt;

  // Another partner's group of the same id is an entity of its own.
  fyrne::Result<fyrne::Any> synced = run(fyrne::Any(actions::ApiSyncProductGroups{}), p13);
  ASSERT_TRUE(synced) << describe(synced);
  const fyrne::EntityId other = childById<model::ProductGroup>(p13, 1).value();
  EXPECT_NE(other, g1);
  EXPECT_EQ(component<model::ProductGroup>(g1)->name, "front");

  // The same list again creates nothing and stamps again.
  const auto groups = childrenWith<model::ProductGroup>(p12);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(run(fyrne::Any(actions::ApiSyncProductGroups{}), p12));
  EXPECT_EQ(childrenWith<model::ProductGroup>(p12), groups);
  EXPECT_EQ(snapshot(p12).size(), 3U);
  EXPECT_GT(component<model::SyncedTag>(g1)->syncedAt, stamped);

  ASSERT_TRUE(run(fyrne::Any(actions::ApiSyncProductGroups{}), p12));
  EXPECT_TRUE(childrenWith<model::ProductGroup>(p12).empty());
  EXPECT_EQ(childrenWith<model::ProductGroup>(p13), std::vector<fyrne::EntityId>{other});
}

}  // namespace
}  // namespace qeth::cloud
