// The application module against the fake cloud API: the connect times of HTTP requests, connecting
// a partner account in the browser, signing in with the catalog sync that follows, the telemetry
// upload with what it gives back when it fails, and the tokens that a refresh during a session
// renewed, saved at once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions/signin/ConnectToPartner.h"
#include "app/actions/signin/DoConnectToPartner.h"
#include "app/actions/signin/LoginAndSync.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/actions/ApiSendTelemetry.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/SyncedTag.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/AppModuleCloudTest.h"
#include "support/AppRoadTest.h"
#include "support/CatalogTest.h"
#include "support/GuiTestHooks.h"
#include "support/TimeScale.h"

namespace qeth::app {
namespace {

using cloud::test::apiPath;
using cloud::test::jsonAnswer;
using fyrne::Any;
using fyrne::EntityId;
using fyrne::typeInfo;

const std::string kTelemetryPath = apiPath("/telemetry");

using testing::AppCloudModuleTest;

// ---- connect times ----------------------------------------------------------------------------

TEST_F(AppCloudModuleTest, FinishedRequestsRecordTheirConnectTime) {
  startApp(nlohmann::json::object());
  const std::string url = m_api->origin() + "/probe";
  fyrne::net::actions::HttpGet get;
  get.url = url;
  // A package address as the cloud hands one out: signed in its query.
  fyrne::net::actions::HttpGet signedGet = get;
  signedGet.url = url + "?Expires=1700000000&Signature=c2lnbmVk#part";
  fyrne::net::actions::HttpGet withUser = get;
  withUser.url = "https://someone:pa55@127.0.0.1:" + std::to_string(m_api->port()) + "/probe";
  fyrne::net::actions::HttpGet quiet = get;
  quiet.suppressLogging = true;
  fyrne::net::actions::HttpGet refused;
  refused.url = "https://127.0.0.1:1/probe";
  fyrne::net::actions::HttpPost post;
  post.url = url;
  post.setContentType("application/json");
  post.params["probe"] = Any(std::string("1"));
  const struct {
    const char* name;
    Any request;
    bool succeeds;
    std::vector<std::string> recorded;
  } cases[] = {
      {"get", Any(get), true, {"GET " + url + " 200"}},
      {"post", Any(post), true, {"POST " + url + " 200"}},
      {"signed address", Any(signedGet), true, {"GET " + url + " 200"}},
      {"address with a user part", Any(withUser), true, {"GET " + url + " 200"}},
      {"get that asked not to be logged", Any(quiet), true, {}},
      {"failed get", Any(refused), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fyrne::Result<Any> result = runner().run(c.request);
    EXPECT_EQ(result.hasValue(), c.succeeds) << describe(result);
    std::vector<std::string> recorded;
    for (const auto& item : telemetry().takeBuffered().metrics) {
      ASSERT_EQ(item.name, "quillomere_httpConnectTimeSeconds");
      EXPECT_EQ(item.type, "histogram");
      EXPECT_GE(item.value, 0.0);
      ASSERT_TRUE(item.labels.has_value());
      std::string text;
      for (const std::string_view key : {"method", "url", "status"}) {
        const auto found = item.labels->find(key);
        text += (text.empty() ? "" : " ") + (found != item.labels->end() ? found->value : std::string("?"));
      }
      recorded.push_back(std::move(text));
    }
    EXPECT_EQ(recorded, c.recorded);
  }
}

// ---- connecting a partner ---------------------------------------------------------------------

TEST_F(AppCloudModuleTest, ConnectingAPartnerOpensTheAddressTheCloudGives) {
  startApp({{"GET " + apiPath("/users/connect"), {jsonAnswer(200, {{"state", "c0nn3ct"}})}}});
  cloud::model::Partner record;
  record.id = 9;
  record.authAlias = "pa";
  const EntityId partner = addChild(record);
  const struct {
    const char* name;
    AppStatus status;
    bool associated;
    std::string openFailure;
    std::string refusal;  // the start of the error's details; empty for success
    bool opens;
  } cases[] = {
      {"offline", AppStatus::kOffline, false, "", "The action can not be performed at this time", false},
      {"already connected", AppStatus::kOnline, true, "", "Already connected to pa", false},
      {"online", AppStatus::kOnline, false, "", "", true},
      {"no browser", AppStatus::kOnline, false, "no handler", "Failed to open URL: ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{c.status}));
    if (c.associated) {
      ASSERT_TRUE(storage().assignOrUpdate(partner, cloud::model::PartnerUserAssociation{}));
    } else {
      (void)storage().remove(partner, typeInfo<cloud::model::PartnerUserAssociation>().id);
    }
    testing::GuiTestHooks::failOpenUrl(c.openFailure);
    const std::size_t requestsBefore = m_api->requestsTo(apiPath("/users/connect")).size();
    const std::size_t openedBefore = testing::GuiTestHooks::openedUrls().size();

    EXPECT_TRUE(runner().run(Any(actions::ConnectToPartner{}), partner)) << "the facade succeeds";
    const fyrne::Result<Any> connected = runner().run(Any(actions::DoConnectToPartner{}), partner);

    const std::size_t runs = c.opens ? 2 : 0;
    EXPECT_EQ(m_api->requestsTo(apiPath("/users/connect")).size() - requestsBefore, runs);
    const std::vector<std::string> opened = testing::GuiTestHooks::openedUrls();
    ASSERT_EQ(opened.size() - openedBefore, runs);
    for (std::size_t i = openedBefore; i < opened.size(); ++i) {
      EXPECT_TRUE(opened[i].starts_with(m_api->origin() + "/realms/")) << opened[i];
      EXPECT_TRUE(opened[i].ends_with("&state=c0nn3ct")) << opened[i];
    }
    if (c.refusal.empty()) {
      EXPECT_TRUE(connected) << describe(connected);
      continue;
    }
    ASSERT_FALSE(connected);
    const auto* error = connected.error().payload().tryGet<common::model::InternalError>();
    ASSERT_NE(error, nullptr) << describe(connected);
    EXPECT_EQ(error->severity, fyrne::LogLevel::kError);
    EXPECT_TRUE(error->details.starts_with(c.refusal)) << error->details;
  }
}

// ---- signing in -------------------------------------------------------------------------------

// With the tokens stored, signing in renews them, and the controller then syncs both partners'
// catalogs and merges them into the account's catalog, beside an installed product.
TEST_F(AppCloudModuleTest, SigningInSyncsEveryPartnersCatalogIntoTheAccountsCatalog) {
  using testing::page;
  using testing::variant;
  using testing::version;
  nlohmann::json client = cloud::test::recordFixture("client.json");
  client["latestVersion"] = "2.0.2";
  client["mandatoryUpdate"] = false;
  // The partner synced first gets the first page twice (count, then items), the other one the second.
  const nlohmann::json firstPage =
      page({variant(100, {version(2, "1.1.0"), version(1, "1.0.0")}), variant(200, {version(3, "2.0.0")})}, 2);
  const nlohmann::json secondPage = page({variant(300, {version(4, "1.0.0")})}, 1);
  startApp({{testing::getRoute("/clientdetails"), {jsonAnswer(200, client)}},
            {testing::getRoute("/partners"), {jsonAnswer(200, cloud::test::recordFixture("partners.json"))}},
            {"POST " + std::string(cloud::test::kTokenPath), {jsonAnswer(200, cloud::test::recordFixture("token.json"))}},
            {"POST " + apiPath("/users"), {jsonAnswer(200, cloud::test::recordFixture("user.json"))}},
            {testing::getRoute("/productGroups"), {jsonAnswer(200, nlohmann::json::array())}},
            {testing::kVariantsRoute, {firstPage, firstPage, secondPage, secondPage}}});
  model::ProductVariant installedVariant;
  installedVariant.variantId = 100;
  installedVariant.productName = "Installed";
  model::LocalProductVariant local;
  local.variantId = 100;
  local.versionStr = "1.0.0";
  local.isComplete = true;
  local.variant = installedVariant;
  const EntityId installed = addChild(installedVariant);
  ASSERT_TRUE(storage().assignOrUpdate(installed, local));
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{AppStatus::kStartupConnect}));

  ASSERT_TRUE(runner().run(Any(actions::LoginAndSync{}), m_root));
  const auto phaseOf = [&](EntityId entity) {
    const auto state = component<model::CatalogSyncState>(entity);
    return state ? state->phase : CatalogSyncPhase::kPending;
  };
  std::set<CatalogSyncPhase> accountPhases;
  ASSERT_TRUE(host().tickUntil([&] {
    accountPhases.insert(phaseOf(m_root));
    const std::vector<EntityId> partners = childrenWith<cloud::model::Partner>(m_root);
    return partners.size() == 2 && phaseOf(m_root) == CatalogSyncPhase::kComplete &&
           std::ranges::all_of(partners, [&](EntityId p) { return phaseOf(p) == CatalogSyncPhase::kComplete; });
  }));

  // The first partner's end merges ahead of the other partner's sync: that merge waits for it
  // instead of failing the account's catalog.
  EXPECT_FALSE(accountPhases.contains(CatalogSyncPhase::kUnknownError));
  ASSERT_TRUE(component<model::AppState>(m_root));
  EXPECT_EQ(component<model::AppState>(m_root)->status, AppStatus::kOnline);
  EXPECT_EQ(m_api->requestsTo(std::string(cloud::test::kTokenPath)).size(), 1U) << "the stored tokens were renewed";

  // Each catalog entity as "<variant> <available version>@<partner>" with its tags.
  std::map<long long, std::string> catalog;
  for (const EntityId entity : childrenWith<model::ProductVariant>(m_root)) {
    std::string text;
    if (const auto available = component<model::AvailableProductVariantVersion>(entity)) {
      text = available->version.versionStr + "@" + std::to_string(available->partnerId);
    }
    text += component<cloud::model::SyncedTag>(entity) ? " synced" : "";
    text += component<model::ProductInstalledTag>(entity) ? " installed" : "";
    text += component<model::ProductUpdateAvailableTag>(entity) ? " update" : "";
    const long long id = component<model::ProductVariant>(entity)->variantId;
    EXPECT_FALSE(catalog.contains(id)) << "one entity per variant: " << id;
    catalog[id] = text;
  }
  // The partner that received the first variants request offered the first page.
  const auto variantRequests = m_api->requestsTo(apiPath("/productvariants/details"));
  ASSERT_EQ(variantRequests.size(), 4U);
  const auto partnerOf = [&](std::size_t request) {
    return nlohmann::json::parse(variantRequests[request].at("body").get<std::string>()).at("partnerId").get<long long>();
  };
  const long long first = partnerOf(0);
  const long long second = partnerOf(2);
  EXPECT_EQ(partnerOf(1), first);
  EXPECT_EQ(partnerOf(3), second);
  EXPECT_EQ((std::set<long long>{first, second}), (std::set<long long>{7, 9}));
  const std::string firstText = "@" + std::to_string(first);
  EXPECT_EQ(catalog, (std::map<long long, std::string>{{100, "1.1.0" + firstText + " synced installed update"},
                                                       {200, "2.0.0" + firstText + " synced"},
                                                       {300, "1.0.0@" + std::to_string(second) + " synced"}}));
  EXPECT_EQ(storage().getParent(installed), m_root);
  EXPECT_TRUE(component<model::LocalProductVariant>(installed)) << "the installed product kept its entity";

  // The partner entries sit below the partner that offers them.
  std::map<long long, std::vector<long long>> entries;
  for (const EntityId partner : childrenWith<cloud::model::Partner>(m_root)) {
    EXPECT_TRUE(component<cloud::model::PartnerUserAssociation>(partner));
    std::vector<long long>& ids = entries[component<cloud::model::Partner>(partner)->id];
    for (const EntityId entry : childrenWith<model::ProductVariant>(partner)) {
      ids.push_back(component<model::ProductVariant>(entry)->variantId);
    }
    std::ranges::sort(ids);
  }
  EXPECT_EQ(entries, (std::map<long long, std::vector<long long>>{{first, {100, 200}}, {second, {300}}}));
}

// ---- telemetry upload -------------------------------------------------------------------------

TEST_F(AppCloudModuleTest, AnUploadSendsWhatThePrivacySettingsAllow) {
  startApp({{"POST " + kTelemetryPath, {jsonAnswer(200, nlohmann::json::object())}}});
  const auto flush = [&] { EXPECT_TRUE(runner().run(Any(actions::FlushTelemetry{}))); };

  flush();
  EXPECT_TRUE(m_api->requestsTo(kTelemetryPath).empty()) << "nothing collected, nothing sent";

  telemetry().addLogEvent(0, "app", 2, "early");
  telemetry().addCounter("early_total", 1.0);
  telemetry().configured().store(false);
  flush();
  EXPECT_TRUE(m_api->requestsTo(kTelemetryPath).empty()) << "the privacy settings were not applied yet";
  EXPECT_EQ(buffered(), (std::vector<std::string>{"log early", "metric quillomere_early_total"}));

  setPrivacy(true, false);
  flush();
  const auto sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 1U);
  const nlohmann::json body = nlohmann::json::parse(sent[0].at("body").get<std::string>());
  EXPECT_EQ(body.size(), 1U) << body.dump();
  ASSERT_TRUE(body.contains("logs"));
  EXPECT_EQ(body["logs"].size(), 1U);
  EXPECT_EQ(body["logs"][0]["message"], "early");
  EXPECT_EQ(sent[0].at("headers").value("authorization", ""), "Bearer a-1");
  EXPECT_TRUE(buffered().empty()) << "the metrics collected before were discarded";
}

TEST_F(AppCloudModuleTest, AFailedUploadGivesItsRecordsBackInFrontOfNewerOnes) {
  const auto waiting = [](int status, std::string_view release) {
    nlohmann::json answer = jsonAnswer(status, nlohmann::json::object());
    answer["waitFor"] = release;
    return answer;
  };
  startApp({{"POST " + kTelemetryPath,
             {waiting(200, "sent"), waiting(500, "refused"), waiting(500, "refused after both switches off and on")}}});
  const struct {
    const char* name;  // also what lets the answer go
    bool down;
    bool switchedOffAndOn;  // both privacy switches, while the upload is out
    std::vector<std::string> after;
    bool sent;
  } cases[] = {
      {"sent", false, false, {"log during"}, true},
      {"refused", false, false, {"log before", "log during"}, false},
      {"refused after both switches off and on", false, true, {"log during"}, false},
      {"cloud down", true, false, {"log before", "log during"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)telemetry().takeBuffered();
    telemetry().addLogEvent(0, "app", 2, "before");
    if (c.down) {
      m_api->stop();
    }
    const std::size_t requests = m_api->requestsTo(kTelemetryPath).size();

    auto upload = runner().runAsync("upload", actions::FlushTelemetry{});
    ASSERT_TRUE(upload);
    if (!c.down) {
      ASSERT_TRUE(host().tickUntil([&] { return m_api->requestsTo(kTelemetryPath).size() > requests; }));
    }
    if (c.switchedOffAndOn) {
      setPrivacy(false, false);
      setPrivacy(true, true);
    }
    telemetry().addLogEvent(0, "app", 2, "during");
    if (!c.down) {
      m_api->release(c.name);
    }
    ASSERT_TRUE(host().tickUntil([&] { return upload->isFinished(); }));

    const std::optional<fyrne::Result<Any>> outcome = upload->result();
    ASSERT_TRUE(outcome.has_value() && outcome->hasValue()) << "the upload never fails";
    const bool* sent = outcome->value().tryGet<bool>();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(*sent, c.sent) << "the value tells whether the records went out";
    // Other records (a failed request's error line) may come in between; these two tell the order.
    std::vector<std::string> kept;
    for (const std::string& record : buffered()) {
      if (record == "log before" || record == "log during") {
        kept.push_back(record);
      }
    }
    EXPECT_EQ(kept, c.after);
  }
}

TEST_F(AppCloudModuleTest, TheModuleUploadsFirstWhenItShutsDown) {
  startApp({{"POST " + kTelemetryPath, {jsonAnswer(200, nlohmann::json::object())}}});
  telemetry().addLogEvent(0, "app", 2, "last words");
  stopApp();
  const auto sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_NE(sent[0].at("body").get<std::string>().find("last words"), std::string::npos);
}

// An endpoint that takes the upload and never answers holds up the end for at most the module's
// limit, whether the upload at the end is the only one or a periodic one is still out: what was
// not sent is in the backup file, readable by its owner alone, for the next start.
class AppShutdownUploadTest : public AppCloudModuleTest {
protected:
  void stopWithAnEndpointThatNeverAnswers(bool periodicUploadOut) {
    nlohmann::json held = jsonAnswer(200, nlohmann::json::object());
    held["waitFor"] = "never";
    ASSERT_NO_FATAL_FAILURE(startApp({{"POST " + kTelemetryPath, {held}}}));
    telemetry().addLogEvent(0, "app", 2, "before");
    std::vector<std::string> expected{"before"};
    if (periodicUploadOut) {
      ASSERT_TRUE(runner().runAsync(actions::kTelemetryUploadQueue, actions::FlushTelemetry{}));
      ASSERT_TRUE(host().tickUntil([&] { return !m_api->requestsTo(kTelemetryPath).empty(); }));
      telemetry().addLogEvent(0, "app", 2, "while out");
      expected.push_back("while out");
    }
    const auto stopping = std::chrono::steady_clock::now();
    stopApp();
    const auto took = std::chrono::steady_clock::now() - stopping;
    EXPECT_LT(took, fyrne::testing::scaledLimit(std::chrono::seconds(2)));
    EXPECT_FALSE(m_api->requestsTo(kTelemetryPath).empty()) << "the upload was tried";

    const std::filesystem::path backup = m_folder.native("local") / "Brenthaval/Doravin/logs/tlm.bak";
    std::ifstream in(backup, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::optional<cloud::actions::ApiSendTelemetry> kept = decodeTelemetryBackup(bytes);
    ASSERT_TRUE(kept) << backup;
    std::vector<std::string> messages;
    for (const auto& item : kept->logs) {
      if (item.message == "before" || item.message == "while out") {
        messages.push_back(item.message);
      }
    }
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(std::filesystem::status(backup).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
};

TEST_F(AppShutdownUploadTest, TheLastUploadEndsAtTheLimit) { stopWithAnEndpointThatNeverAnswers(false); }

TEST_F(AppShutdownUploadTest, APeriodicUploadStillOutIsCancelled) { stopWithAnEndpointThatNeverAnswers(true); }

// ---- tokens renewed during a session ----------------------------------------------------------

// The sign-in server hands out a new refresh token with each refresh and refuses a spent one
// presented again. A request whose access token the cloud refused renews the tokens during a
// session: the user data on disk holds the new refresh token soon after, without waiting for the
// periodic save, and no longer the spent one, so that a run killed from then on still starts
// signed in.
using AppTokenRenewalTest = testing::AppRoadTest;

TEST_F(AppTokenRenewalTest, TokensRenewedDuringASessionAreSavedAtOnce) {
  startSignedOut({{1, "1.0.0", 51, "v1", {{"a.txt", "alpha"}}}},
                 {{"POST " + kTelemetryPath,
                   {jsonAnswer(401, nlohmann::json::object()), jsonAnswer(200, nlohmann::json::object())}}});
  signIn();
  const std::filesystem::path saved = m_folder.native("settings") / "doravin.conf";
  const auto savedHolds = [&](const std::string& token) { return readText(saved).find(token) != std::string::npos; };
  const std::optional<cloud::model::AuthData> first = component<cloud::model::AuthData>(m_root);
  ASSERT_TRUE(first && !first->refresh_token.empty());
  ASSERT_TRUE(host().tickUntil([&] { return savedHolds(first->refresh_token); })) << "the sign-in was saved";

  // An upload meets the refused access token: one refresh at the sign-in server, then the upload
  // is sent again with the new one.
  setPrivacy(true, true);
  host().tick();
  telemetry().addLogEvent(0, "app", 2, "renewal");
  ASSERT_TRUE(runner().run(Any(actions::FlushTelemetry{})));
  const auto sent = m_api->requestsTo(kTelemetryPath);
  ASSERT_EQ(sent.size(), 2U);
  const std::optional<cloud::model::AuthData> renewed = component<cloud::model::AuthData>(m_root);
  ASSERT_TRUE(renewed && !renewed->refresh_token.empty());
  EXPECT_NE(renewed->refresh_token, first->refresh_token);
  EXPECT_EQ(sent[1].at("headers").value("authorization", ""), "Bearer " + renewed->access_token);
  const std::vector<std::string> grants = m_server.log();
  ASSERT_FALSE(grants.empty());
  EXPECT_EQ(nlohmann::json::parse(grants.back()).value("grant_type", ""), "refresh_token");
  EXPECT_EQ(nlohmann::json::parse(grants.back()).value("outcome", ""), "success");

  // Well before the periodic save would come.
  EXPECT_TRUE(host().tickUntil([&] { return savedHolds(renewed->refresh_token); }, std::chrono::seconds(20)))
      << "the renewed refresh token is not in the saved user data";
  EXPECT_FALSE(savedHolds(first->refresh_token)) << "the saved user data still holds the spent refresh token";
}

}  // namespace
}  // namespace qeth::app
