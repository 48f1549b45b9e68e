#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/model/AppStatus.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "support/CatalogScenario.h"
#include "support/EndToEndTest.h"
#include "support/NginxServer.h"
#include "support/ZippedFiles.h"

namespace qeth::program::testing {

// The end-to-end test over the catalog of CatalogScenario: the products' pictures (one colour
// each) and the installed product's archive served by nginx, the user signed in at the connected
// partner with the catalogs synced (the sign-in's syncs of every partner ended), and that product
// installed through the task actions as a download installs it. Products go to "content" in the
// test's folder, downloads to "temp".
class CatalogEndToEndTest : public EndToEndTest {
protected:
  // `addRoutes` adds to (or changes) the fake cloud's routes of the catalog.
  void signInWithCatalog(const std::function<void(CloudScenario&)>& addRoutes = {}) {
    ASSERT_NO_FATAL_FAILURE(signInWith(servedCatalog(addRoutes)));
    installProduct();
  }

  // Serves the catalog's files with nginx (the installed product's archive and the pictures) and
  // gives the fake cloud's routes of the catalog, changed by `addRoutes`.
  CloudScenario servedCatalog(const std::function<void(CloudScenario&)>& addRoutes = {}) {
    const std::filesystem::path archive = m_nginx.servedFile("installed.zip");
    m_catalog.archiveSize = app::testing::zipFiles(m_folders.root() / "archive", archive, CatalogScenario::installedFiles());
    m_catalog.archiveUrl = m_nginx.url("/files/installed.zip");
    servePictures();
    CloudScenario scenario = m_catalog.cloud();
    if (addRoutes) {
      addRoutes(scenario);
    }
    return scenario;
  }

  // prepare(), with the CA of nginx, which serves the scenario's files, trusted as well.
  void prepareServing(const CloudScenario& scenario) {
    prepare(scenario);
    std::ofstream(servers().caBundle(), std::ios::app) << readText(m_nginx.caFile());
  }

  // Starts the program with the fake cloud answering from `scenario` (whose files nginx serves),
  // sets the download folders and signs in at the connected partner; waits until the main view
  // shows, online, with the connected partner's catalog and the user's own synced.
  void signInWith(const CloudScenario& scenario) {
    ASSERT_NO_FATAL_FAILURE(startAtSignIn(scenario));
    ASSERT_TRUE(driver().clickText("Sign in with Quarry Instruments"));
    ASSERT_TRUE(waitForSyncedMainView());
  }

  // The steps of signInWith before the click: the program started, the sign-in view shown and
  // the download folders set.
  void startAtSignIn(const CloudScenario& scenario) {
    prepareServing(scenario);
    ASSERT_TRUE(driver().start());
    ASSERT_TRUE(waitForView("signInView"));
    std::filesystem::create_directories(contentFolder());
    std::filesystem::create_directories(m_folders.root() / "temp");
    app::model::DownloadSettings settings;
    settings.defaultContentPath = contentFolder().string();
    settings.defaultTempPath = (m_folders.root() / "temp").string();
    settings.alwaysAskForLocation = false;
    ASSERT_TRUE(driver().assign(driver().dataRoot(), settings));
  }

  // Waits until the main view shows, online, with the sign-in's catalog syncs ended and the sorts
  // and filters they started done. A filter pass clears the selection, so one still to come
  // would undo what a test selects next; the queues stay empty over a few frames, as the storage's
  // observers start a pass at a frame's tick.
  bool waitForSyncedMainView() {
    int quietFrames = 0;
    const bool reached = driver().waitUntil("the main view, online, with the catalogs synced", [&] {
      const std::optional<fyrne::EntityId> partner = partnerEntity(CatalogScenario::kConnectedPartnerId);
      const fyrne::ActionRunner& runner = driver().system().actionRunner();
      const bool settled = driver().status() == app::AppStatus::kOnline && driver().byId("mainView").isValid() &&
                           partner && synced(*partner) && synced(driver().dataRoot()) &&
                           runner.queueSize("app") == 0 && runner.queueSize("lists") == 0;
      quietFrames = settled ? quietFrames + 1 : 0;
      return quietFrames > 5;
    }, std::chrono::seconds(60));
    EXPECT_TRUE(reached) << "opened " << ::testing::PrintToString(opener().opened()) << ", redirects "
                         << ::testing::PrintToString(opener().redirects()) << ", later instances' exits "
                         << ::testing::PrintToString(opener().laterExitCodes()) << "\n"
                         << opener().output();
    return reached;
  }

  // The scenario the fake cloud answers from; its options are set before signInWithCatalog().
  const CatalogScenario& catalog() const noexcept { return m_catalog; }
  CatalogScenario& catalogToServe() noexcept { return m_catalog; }
  std::filesystem::path contentFolder() const { return m_folders.root() / "content"; }

  // The user's catalog's entity of a product.
  std::optional<fyrne::EntityId> ownProduct(long long variantId) {
    return childWhere<app::model::ProductVariant>(driver().dataRoot(),
                                                  [&](const auto& product) { return product.variantId == variantId; });
  }

  // The catalog's products by variant id.
  std::map<long long, app::model::ProductVariant> productsOf(fyrne::EntityId catalog) {
    std::map<long long, app::model::ProductVariant> products;
    for (const fyrne::EntityId entity : childrenWith<app::model::ProductVariant>(catalog)) {
      if (const auto product = driver().component<app::model::ProductVariant>(entity)) {
        products[product->variantId] = *product;
      }
    }
    return products;
  }

  bool synced(fyrne::EntityId catalog) {
    const auto state = driver().component<app::model::CatalogSyncState>(catalog);
    return state && state->phase == app::CatalogSyncPhase::kComplete;
  }

  std::optional<fyrne::EntityId> partnerEntity(long long id) {
    return childWhere<cloud::model::Partner>(driver().dataRoot(), [&](const auto& partner) { return partner.id == id; });
  }

  // The first entity below `parent` whose T matches.
  template <typename T, typename Matches>
  std::optional<fyrne::EntityId> childWhere(fyrne::EntityId parent, const Matches& matches) {
    for (const fyrne::EntityId entity : childrenWith<T>(parent)) {
      const std::optional<T> record = driver().component<T>(entity);
      if (record && matches(*record)) {
        return entity;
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

  template <typename T>
  bool has(fyrne::EntityId entity) {
    return driver().storage().has(entity, fyrne::typeInfo<T>().id);
  }

  static std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fyrne::net::test::NginxServer m_nginx{std::vector<fyrne::net::test::NginxServer::GeneratedFile>{}};

private:
  // Both pictures of every product, written by solid_png.py where nginx serves them.
  void servePictures() {
    const std::filesystem::path folder = m_nginx.servedFile("pictures");
    std::filesystem::create_directories(folder);
    std::string command =
        "/usr/bin/python3 " + app::testing::quoted(std::string(FYRNE_SOURCE_DIR) + "/doravin/src/main/tests/support/solid_png.py");
    for (const CatalogScenario::Product& product : CatalogScenario::products()) {
      for (const char* size : {"s", "m"}) {
        const std::string name = std::to_string(product.variantId) + "-" + size + ".png";
        command += " " + app::testing::quoted(folder / name) + " " + CatalogScenario::pictureColor(product.variantId);
      }
    }
    app::testing::runCommand(command);
    m_catalog.pictureFolder = m_nginx.url("/files/pictures");
  }

  CatalogScenario m_catalog;

protected:
  // The download task of the product, run to its end and then cleared as the user clears a
  // finished task.
  void installProduct() {
    const std::optional<fyrne::EntityId> entity = ownProduct(CatalogScenario::kInstalledVariantId);
    ASSERT_TRUE(entity);
    fyrne::ActionRunner& runner = driver().system().actionRunner();
    app::actions::CreateProductTask download;
    download.taskKind = app::ProductTaskKind::kDownload;
    download.doCreateTask = true;
    ASSERT_TRUE(runner.run(fyrne::Any(download), *entity));
    ASSERT_TRUE(driver().waitUntil("the installed product's download",
                                   [&] { return has<app::model::ProductTaskCompletedTag>(*entity); },
                                   std::chrono::seconds(60)));
    ASSERT_TRUE(runner.run(fyrne::Any(app::actions::CancelProductTask{}), *entity));
    ASSERT_TRUE(driver().waitUntil("the finished task cleared",
                                   [&] { return !has<app::model::ProductInstallData>(*entity); }));
    // The task side bar opened for the task; it closes again before the test goes on, so that no
    // click lands on a list that is still moving.
    ASSERT_TRUE(driver().waitUntil("the task side bar closed", [&] {
      const fyrne::gui::Element sideBar = driver().byId("taskSideBar");
      return sideBar.isValid() && ProgramDriver::rect(sideBar).wh.x == 0.0F;
    }));
  }
};

}  // namespace qeth::program::testing
