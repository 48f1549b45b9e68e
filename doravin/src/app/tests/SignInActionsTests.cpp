// Signing in and out, signing in through a partner store, and the offline switch.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/signin/DoLoginAndSync.h"
#include "app/actions/signin/DoLoginWithPartner.h"
#include "app/actions/signin/DoLogout.h"
#include "app/actions/signin/DoSwitchToOfflineMode.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/RequireSyncTag.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "support/CatalogTest.h"
#include "support/GuiTestHooks.h"

namespace qeth::app {
namespace {

using nlohmann::json;
using cloud::test::kTokenPath;
using cloud::test::recordFixture;
using model::RequireSyncTag;
using testing::apiPath;
using testing::jsonAnswer;

json clientDetails(const std::string& latest, bool mandatory) {
  json details = recordFixture("client.json");
  details["latestVersion"] = latest;
  details["mandatoryUpdate"] = mandatory;
  return details;
}

// The sign-in cloud: client details without an update, the two partners of the fixture (7
// "harbor-sounds" with a redirect address, 9 "quarry" without), tokens and the user.
json signInRoutes() {
  return {{testing::getRoute("/clientdetails"), {jsonAnswer(200, clientDetails("2.0.2", false))}},
          {testing::getRoute("/partners"), {jsonAnswer(200, recordFixture("partners.json"))}},
          {"POST " + std::string(kTokenPath), {jsonAnswer(200, recordFixture("token.json"))}},
          {"POST " + apiPath("/users"), {jsonAnswer(200, recordFixture("user.json"))}}};
}

class SignInActionsTest : public testing::CatalogTest {
protected:
  // The parameters of every ApiSignIn run from now on, as the finalizer saw them.
  std::shared_ptr<std::vector<cloud::actions::ApiSignIn>> recordSignIns() {
    auto signIns = std::make_shared<std::vector<cloud::actions::ApiSignIn>>();
    EXPECT_TRUE(runner().registerActionFinalizer<cloud::actions::ApiSignIn>(
        [signIns](const fyrne::ActionContext*, const cloud::actions::ApiSignIn& action,
                  const fyrne::Result<fyrne::Any>&) { signIns->push_back(action); }));
    return signIns;
  }

  fyrne::Result<fyrne::Nothing> login(std::optional<std::string> code = {}, std::optional<std::string> referrer = {}) {
    return runner().run(actions::DoLoginAndSync{std::move(code), std::move(referrer)}, m_root);
  }

  std::vector<std::string> requestPaths() {
    std::vector<std::string> paths;
    for (const json& request : api().requests()) {
      paths.push_back(request.at("path"));
    }
    return paths;
  }

  // The partner entities, each with the partner's id.
  std::vector<std::pair<long long, fyrne::EntityId>> partners() {
    std::vector<std::pair<long long, fyrne::EntityId>> found;
    for (const fyrne::EntityId entity : childrenWith<cloud::model::Partner>(m_root)) {
      found.emplace_back(component<cloud::model::Partner>(entity)->id, entity);
    }
    return found;
  }
};

TEST_F(SignInActionsTest, RenewingTheSignInSyncsDetailsPartnersTokensAndUserInThisOrder) {
  start({{"routes", signInRoutes()}});
  const auto signIns = recordSignIns();
  ASSERT_EQ(outcome(login()), "success");

  EXPECT_EQ(requestPaths(), (std::vector<std::string>{apiPath("/clientdetails"), apiPath("/partners"),
                                                      std::string(kTokenPath), apiPath("/users")}));
  EXPECT_FALSE(has<RequireSyncTag>(m_root));
  ASSERT_EQ(signIns->size(), 1U);
  EXPECT_FALSE((*signIns)[0].authCode);
  EXPECT_FALSE((*signIns)[0].authAlias);
  EXPECT_FALSE((*signIns)[0].authRedirectUrl);
  // Both partners are new and asked to sync their catalogs; the user has an account at each.
  const auto found = partners();
  ASSERT_EQ(found.size(), 2U);
  for (const auto& [id, entity] : found) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(has<cloud::model::CreatedTag>(entity));
    EXPECT_TRUE(has<RequireSyncTag>(entity));
    EXPECT_TRUE(has<cloud::model::PartnerUserAssociation>(entity));
  }
  ASSERT_TRUE(component<cloud::model::AuthData>(m_root));
  EXPECT_EQ(component<cloud::model::AuthData>(m_root)->refresh_token, recordFixture("token.json")["refresh_token"]);
}

TEST_F(SignInActionsTest, TheReferrerChoosesThePartnersRedirectAddress) {
  start({{"routes", signInRoutes()}});
  const auto signIns = recordSignIns();
  struct Case {
    std::string referrer;
    std::optional<std::string> redirect;
  };
  const std::vector<Case> cases = {
      {"harbor-sounds", "https://harbor.example.test/connect"},
      {"quarry", std::nullopt},
      {"nobody", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.referrer);
    signIns->clear();
    ASSERT_EQ(outcome(login(std::nullopt, c.referrer)), "success");
    ASSERT_EQ(signIns->size(), 1U);
    EXPECT_EQ((*signIns)[0].authAlias, c.referrer);
    EXPECT_EQ((*signIns)[0].authRedirectUrl, c.redirect);
    EXPECT_FALSE(has<RequireSyncTag>(m_root));
  }
}

// A browser sign-in through partner 7 hands its code back; the code grant goes out with the
// partner's redirect address and the data root is marked for the user interface.
TEST_F(SignInActionsTest, ACodeFromThePartnersSignInPageIsExchanged) {
  start({{"routes", signInRoutes()}});
  m_module->pendingSignIns().begin(api().origin(), "harbor-sounds", "https://harbor.example.test/connect", "state-1");
  ASSERT_TRUE(m_module->receiveRedirect("Brenthaval-Doravin://authentication?code=c-1&state=state-1"));

  ASSERT_EQ(outcome(login("c-1", "harbor-sounds")), "success");
  EXPECT_TRUE(has<RequireSyncTag>(m_root));
  const std::vector<json> tokenRequests = api().requestsTo(kTokenPath);
  ASSERT_EQ(tokenRequests.size(), 1U);
  const std::string body = tokenRequests[0].at("body");
  EXPECT_NE(body.find("code=c-1"), std::string::npos) << body;
  EXPECT_NE(body.find("redirect_uri=https%3A%2F%2Fharbor.example.test%2Fconnect"), std::string::npos) << body;
}

TEST_F(SignInActionsTest, NewPartnersAreMarkedEvenWhenTheTokenRequestFails) {
  json routes = signInRoutes();
  routes["POST " + std::string(kTokenPath)] = json::array({jsonAnswer(400, {{"error", "invalid_grant"}})});
  start({{"routes", routes}});

  EXPECT_NE(outcome(login()), "success");
  EXPECT_EQ(partners().size(), 2U);
  for (const auto& [id, entity] : partners()) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(has<RequireSyncTag>(entity));
  }
  EXPECT_TRUE(api().requestsTo(apiPath("/users")).empty());
}

TEST_F(SignInActionsTest, AMandatoryUpdateStopsTheSignInWithTheVersionMismatch) {
  json routes = signInRoutes();
  routes[testing::getRoute("/clientdetails")] = json::array({jsonAnswer(200, clientDetails("9.0.0", true))});
  start({{"routes", routes}});

  const fyrne::Result<fyrne::Nothing> result = login();
  ASSERT_FALSE(result);
  const auto* mismatch = result.error().payload().tryGet<common::model::VersionMismatchError>();
  ASSERT_NE(mismatch, nullptr) << outcome(result);
  EXPECT_EQ(mismatch->requiredVersion, "9.0.0");
  EXPECT_EQ(requestPaths(), (std::vector<std::string>{apiPath("/clientdetails")}));
}

TEST_F(SignInActionsTest, ACancellationWhileThePartnersAreFetchedEndsBeforeTheTokenRequest) {
  json routes = signInRoutes();
  json held = jsonAnswer(200, recordFixture("partners.json"));
  held["waitFor"] = "partners";
  routes[testing::getRoute("/partners")] = {held};
  start({{"routes", routes}});

  const fyrne::Result<fyrne::Any> result = runAndCancel(actions::DoLoginAndSync{}, m_root, 2, "partners");
  EXPECT_EQ(outcome(result), "Action was canceled");
  EXPECT_TRUE(api().requestsTo(kTokenPath).empty());
  EXPECT_TRUE(api().requestsTo(apiPath("/users")).empty());
}

TEST_F(SignInActionsTest, APartnersSignInPageOpensOnlyWhileSignedOut) {
  start({{"routes", json::object()}});
  const fyrne::EntityId partner =
      addEntity(m_root, cloud::model::Partner{7, "Harbor Sounds", "harbor-sounds", {}, {}, {}});
  struct Case {
    AppStatus status;
    std::string browserFailure;  // empty: the browser opens
    std::string expected;
  };
  const std::vector<Case> cases = {
      {AppStatus::kOnline, "", "The action can not be performed at this time"},
      {AppStatus::kOffline, "", "success"},
      {AppStatus::kAuthError, "", "success"},
      {AppStatus::kOffline, "no browser", "Failed to open URL: no browser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected + " in status " + std::to_string(static_cast<int>(c.status)));
    setStatus(c.status);
    testing::GuiTestHooks::failOpenUrl(c.browserFailure);
    const std::size_t before = testing::GuiTestHooks::openedUrls().size();
    const fyrne::Result<fyrne::Nothing> result = runner().run(actions::DoLoginWithPartner{}, partner);
    EXPECT_EQ(outcome(result), c.expected);
    const std::vector<std::string> opened = testing::GuiTestHooks::openedUrls();
    if (c.status == AppStatus::kOnline) {
      EXPECT_EQ(opened.size(), before);
    } else {
      ASSERT_EQ(opened.size(), before + 1);
      EXPECT_NE(opened.back().find("kc_idp_hint=harbor-sounds"), std::string::npos) << opened.back();
    }
  }
}

TEST_F(SignInActionsTest, SigningOutWithoutTheServerStillSignsOutAndReducesTheCatalog) {
  start({{"routes", json::object()}});
  const fyrne::EntityId partner = addEntity(m_root, cloud::model::Partner{7, "Harbor", "harbor", {}, {}, {}},
                                            cloud::model::PartnerUserAssociation{7, "ana@example.test", "ana"});
  const fyrne::EntityId offered = addEntity(m_root, variantRecord(100), availableRecord(100, "1.0.0", 7));
  const fyrne::EntityId installed =
      addEntity(m_root, variantRecord(200), availableRecord(200, "2.0.0", 7), localRecord(200, "1.0.0"));
  api().stop();

  ASSERT_EQ(outcome(runner().run(actions::DoLogout{}, m_root)), "success");
  EXPECT_FALSE(has<cloud::model::AuthData>(m_root));
  EXPECT_FALSE(has<cloud::model::PartnerUserAssociation>(partner));
  EXPECT_FALSE(storage().contains(offered));
  EXPECT_FALSE(has<model::AvailableProductVariantVersion>(installed));
  EXPECT_TRUE(has<model::LocalProductVariant>(installed));
  ASSERT_TRUE(component<model::CatalogSyncState>(m_root));
  EXPECT_TRUE(component<model::CatalogSyncState>(m_root)->isComplete);
}

TEST_F(SignInActionsTest, GoingOfflineTakesEveryAvailableVersionAway) {
  start({{"routes", json::object()}});
  const fyrne::EntityId offered = addEntity(m_root, variantRecord(100), availableRecord(100, "1.0.0"));
  const fyrne::EntityId installed = addEntity(m_root, variantRecord(200), availableRecord(200, "2.0.0"),
                                              localRecord(200, "1.0.0"), model::ProductInstalledTag{},
                                              model::ProductUpdateAvailableTag{});

  ASSERT_EQ(outcome(runner().run(actions::DoSwitchToOfflineMode{}, m_root)), "success");
  EXPECT_FALSE(has<model::AvailableProductVariantVersion>(offered));
  EXPECT_FALSE(has<model::AvailableProductVariantVersion>(installed));
  EXPECT_FALSE(has<model::ProductUpdateAvailableTag>(installed));
  EXPECT_TRUE(has<model::ProductInstalledTag>(installed));
  EXPECT_TRUE(has<model::LocalProductVariant>(installed));
}

}  // namespace
}  // namespace qeth::app
