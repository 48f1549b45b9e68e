#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/actions/signin/LoginWithPartner.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "common/model/InternalError.h"
#include "fyrne/gui/events/AppStartEvent.h"
#include "support/AppModuleCloudTest.h"
#include "support/CatalogTest.h"
#include "support/GuiTestHooks.h"
#include "support/NginxServer.h"
#include "support/ProductTaskTest.h"
#include "support/SignInBrowser.h"
#include "support/SignInServer.h"
#include "support/ZippedFiles.h"

namespace qeth::app::testing {

// The application module on loopback as a user meets it: signed out at first, signing in at the
// sign-in server through the browser stand-in, the catalog and the packages of one product of
// one partner from the fake cloud API, and the packages' archives (made by zip) served by nginx.
// The content folder is "content" and the temporary folder "temp" in the test's folder.
class AppRoadTest : public AppCloudModuleTest {
protected:
  static constexpr long long kPartnerId = 9;
  static constexpr long long kVariantId = 300;

  // A version of the product, installed from one package.
  struct Release {
    long long versionId;
    std::string version;
    long long packageId;
    std::string archive;  // the served "<archive>.zip"
    std::map<std::string, std::string> files;
    int daysOld = 0;
    std::string location = "/files/";  // where nginx serves the archive ("/slow/": at 2 MiB per second)
  };

  // Zips every release's files into its served archive, starts the fake cloud API and the
  // application, and waits until its start has found no sign-in (status kAuthError). The fake
  // API answers the catalog syncs in order: the n-th offers the releases up to the n-th (the last
  // one from then on); a version's package list is that of its release. `moreRoutes` replace or
  // add to those routes.
  void startSignedOut(const std::vector<Release>& releases, const nlohmann::json& moreRoutes = nlohmann::json::object()) {
    nlohmann::json client = cloud::test::recordFixture("client.json");
    client["latestVersion"] = "2.0.2";
    client["mandatoryUpdate"] = false;
    nlohmann::json partners = nlohmann::json::array();
    for (const nlohmann::json& partner : cloud::test::recordFixture("partners.json")) {
      if (partner.at("id") == kPartnerId) {
        partners.push_back(partner);
      }
    }
    nlohmann::json user = cloud::test::recordFixture("user.json");
    nlohmann::json accounts = nlohmann::json::array();
    for (const nlohmann::json& account : user.at("partners")) {
      if (account.at("partnerId") == kPartnerId) {
        accounts.push_back(account);
      }
    }
    user["partners"] = accounts;
    nlohmann::json routes = {
        {getRoute("/clientdetails"), {jsonAnswer(200, client)}},
        {getRoute("/partners"), {jsonAnswer(200, partners)}},
        {"POST " + apiPath("/users"), {jsonAnswer(200, user)}},
        {getRoute("/productGroups"), {jsonAnswer(200, nlohmann::json::array())}},
        {kVariantsRoute, nlohmann::json::array()},
        {getRoute("/packages"), nlohmann::json::array()},
    };
    std::vector<nlohmann::json> offered;
    for (const Release& release : releases) {
      const long long size = zipFiles(m_folder.native("src") / release.archive,
                                      m_nginx.servedFile(release.archive + ".zip"), release.files, release.daysOld);
      offered.insert(offered.begin(), version(release.versionId, release.version));
      // A sync asks for the count first, then for the page.
      const nlohmann::json catalog = page({variant(kVariantId, offered)}, 1);
      routes[kVariantsRoute].push_back(catalog);
      routes[kVariantsRoute].push_back(catalog);
      routes[getRoute("/packages")].push_back(
          {{"when", {{"query", {{"productvariantversionid", release.versionId}}}}},
           {"answers", nlohmann::json::array({packagesAnswer({package(release.packageId, size)})})}});
      std::vector<nlohmann::json> listing;
      for (const auto& [path, content] : release.files) {
        listing.push_back(listedFile(path));
      }
      const std::string packagePath = "/packages/" + std::to_string(release.packageId);
      routes[getRoute(packagePath + "/files")] = nlohmann::json::array({listingAnswer(listing)});
      routes[getRoute(packagePath + "/download")] =
          nlohmann::json::array({jsonAnswer(200, {{"url", m_nginx.url(release.location + release.archive + ".zip")},
                                                  {"size", size},
                                                  {"checksum", "not checked"}})});
    }
    routes.update(moreRoutes);
    m_api = std::make_unique<cloud::test::FakeCloudApi>(nlohmann::json{{"routes", routes}});
    const fs::path trusted = m_folder.native("trusted.pem");
    std::ofstream(trusted) << readText(m_api->caFile()) << readText(m_server.caFile()) << readText(m_nginx.caFile());
    startSystem(trusted, m_api->origin(), m_server.origin());
    // A user who never signed in has no tokens.
    storage().remove(m_root, fyrne::typeInfo<cloud::model::AuthData>().id);
    fs::create_directories(m_folder.native("content"));
    fs::create_directories(m_folder.native("temp"));
    model::DownloadSettings settings;
    settings.defaultContentPath = m_folder.path("content");
    settings.defaultTempPath = m_folder.path("temp");
    settings.alwaysAskForLocation = false;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, settings));
    ASSERT_TRUE(host().tickUntil([&] { return status() == AppStatus::kAuthError; }))
        << "status " << static_cast<int>(status());
  }

  // Signs in as a user does: the sign-in through the partner opens the sign-in page, where the
  // browser signs in and consents; the redirect it ends at reaches a second instance of the
  // program, which hands it on. Waits until the sign-in and the catalog syncs that follow it
  // are done.
  void signIn() {
    const std::optional<fyrne::EntityId> partner = childById<cloud::model::Partner>(m_root, kPartnerId);
    ASSERT_TRUE(partner);
    const std::size_t opened = GuiTestHooks::openedUrls().size();
    ASSERT_TRUE(runner().run(fyrne::Any(actions::LoginWithPartner{}), *partner));
    ASSERT_EQ(GuiTestHooks::openedUrls().size(), opened + 1);
    const std::string address = cloud::test::signInWithBrowser(m_server.caFile(), GuiTestHooks::openedUrls().back());
    ASSERT_FALSE(address.empty());
    host().events().queueEvent(fyrne::gui::events::AppStartEvent{true, {"/opt/doravin/doravin", address}});
    host().events().flush();
    waitForCatalog();
  }

  // Waits until the account's catalog and its partner's are synced and the status is kOnline.
  void waitForCatalog() {
    const auto complete = [&](fyrne::EntityId entity) {
      const auto state = component<model::CatalogSyncState>(entity);
      return state && state->phase == CatalogSyncPhase::kComplete;
    };
    ASSERT_TRUE(host().tickUntil([&] {
      const std::optional<fyrne::EntityId> partner = childById<cloud::model::Partner>(m_root, kPartnerId);
      return status() == AppStatus::kOnline && partner && complete(*partner) && complete(m_root) &&
             runner().queueSize("app") == 0;
    }));
  }

  // Runs the download task of the product to its end; the folder it installed into, or none
  // (with the failure added).
  std::optional<fs::path> download(fyrne::EntityId entity) {
    actions::CreateProductTask download;
    download.taskKind = ProductTaskKind::kDownload;
    download.doCreateTask = true;
    const fyrne::Result<fyrne::Any> created = runner().run(fyrne::Any(download), entity);
    if (!created) {
      ADD_FAILURE() << outcome(created);
      return std::nullopt;
    }
    if (!host().tickUntil([&] { return has<model::ProductTaskCompletedTag>(entity); })) {
      ADD_FAILURE() << "the download did not complete";
      return std::nullopt;
    }
    return fs::path(std::string(component<model::LocalProductVariant>(entity)->installPath.text()));
  }

  AppStatus status() {
    const auto state = component<model::AppState>(m_root);
    return state ? state->status : AppStatus::kUnknown;
  }

  // The catalog's entity of the product and the version it offers.
  std::optional<std::pair<fyrne::EntityId, std::string>> offeredProduct() {
    const std::optional<fyrne::EntityId> entity = childById<model::ProductVariant>(m_root, kVariantId);
    if (!entity) {
      return std::nullopt;
    }
    const auto available = component<model::AvailableProductVariantVersion>(*entity);
    return std::pair{*entity, available ? available->version.versionStr : std::string()};
  }

  template <typename T>
  bool has(fyrne::EntityId entity) {
    return storage().has(entity, fyrne::typeInfo<T>().id);
  }

  // "success", or the error's message with the task error or internal error it carries.
  static std::string outcome(const fyrne::Result<fyrne::Any>& result) {
    if (result) {
      return "success";
    }
    const fyrne::Any& payload = result.error().payload();
    if (const auto* task = payload.tryGet<model::ProductTaskError>()) {
      return std::string(result.error().message()) + ": " + model::formatProductTaskError(*task);
    }
    if (const auto* internal = payload.tryGet<common::model::InternalError>()) {
      return std::string(result.error().message()) + ": " + internal->details;
    }
    return std::string(result.error().message());
  }

  static std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  cloud::test::SignInServer m_server;
  fyrne::net::test::NginxServer m_nginx{std::vector<fyrne::net::test::NginxServer::GeneratedFile>{}};
};

}  // namespace qeth::app::testing
