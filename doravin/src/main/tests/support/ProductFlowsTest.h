#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductVariant.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiEventInfo.h"
#include <fyrne/gui/PropNames.h>
#include "fyrne/platform/VolumeSpace.h"
#include "support/BrowserEndToEndTest.h"

namespace qeth::program::testing {

// The catalog end-to-end test with what the product flows' tests share: requests raised on a
// product's card as its buttons raise them, the dialogs' parts looked up inside the dialog, and the
// disk's free space under the test's folder held at plenty unless a test lowers it.
class ProductFlowsTest : public BrowserEndToEndTest {
protected:
  void SetUp() override { fyrne::platform::setVolumeFreeSpaceForTesting(m_folders.root().string(), 1ULL << 50); }
  void TearDown() override {
    BrowserEndToEndTest::TearDown();
    fyrne::platform::clearVolumeSpaceForTesting();
  }

  // Makes the request as the user does: a click on the card's button that raises it. A request
  // without a button of its own (locating: the folder button's flow leads there only when the
  // folder is gone) is raised on the card.
  template <typename Event>
  void request(long long variantId, Event event = {}) {
    ASSERT_NO_FATAL_FAILURE(showCard(variantId));
    const fyrne::gui::Element card = driver().byId(cardId(variantId));
    const char* button = nullptr;
    if constexpr (std::is_same_v<Event, app::gui::DoravinEvents::DownloadProductEvent>) {
      button = "productDownloadButton";
    } else if constexpr (std::is_same_v<Event, app::gui::DoravinEvents::UpdateProductEvent>) {
      button = "productUpdateButton";
    } else if constexpr (std::is_same_v<Event, app::gui::DoravinEvents::OpenProductFolderEvent>) {
      button = "productDownloadedButton";
    }
    if (button == nullptr) {
      ASSERT_NO_FATAL_FAILURE(raiseOnCard(variantId, std::move(event)));
      return;
    }
    const fyrne::gui::Element target = ProgramDriver::byId(button, card);
    ASSERT_TRUE(driver().waitUntil(std::string("the card's ") + button, [&] {
      return target.isValid() && target.displayed() && !disabled(target);
    })) << variantId;
    clickInView(target);
  }
  // Raises the request on the product's card directly, as its button does; for a request made
  // while a dialog holds the window, where no click reaches the card.
  template <typename Event>
  void raiseOnCard(long long variantId, Event event = {}) {
    ASSERT_NO_FATAL_FAILURE(showCard(variantId));
    (void)driver().byId(cardId(variantId)).dispatchEvent(std::move(event));
  }
  // Narrows the own catalog's list to the product by its name, so that its card shows, and waits
  // for the card's parts, which a card builds once the grid displays it.
  void showCard(long long variantId) {
    const std::optional<app::model::ProductVariant> variant =
        driver().component<app::model::ProductVariant>(product(variantId));
    ASSERT_TRUE(variant);
    ASSERT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
        driver().dataRoot(), [&](app::model::ProductListViewState& view) { view.textFilter = variant->productName; }));
    ASSERT_TRUE(driver().waitUntil("the card of " + variant->productName, [&] {
      return ProgramDriver::byId("productInfo", driver().byId(cardId(variantId))).isValid();
    }));
  }
  // Makes the request through the list's action button and its menu, as the user does.
  template <typename Event>
  void requestOnList(Event) {
    const char* item = std::is_same_v<Event, app::gui::DoravinEvents::DownloadSelectedProductsEvent> ? "downloadselected"
                                                                                                    : "updateselected";
    ASSERT_TRUE(driver().waitUntil("the list's action button", [&] {
      const fyrne::gui::Element button = driver().byId("listActionButton");
      return button.isValid() && button.displayed();
    }));
    driver().click(driver().byId("listActionButton"));
    ASSERT_TRUE(driver().waitUntil("the list's action menu", [&] { return driver().byId("listActionMenu").isValid(); }));
    driver().click(ProgramDriver::byId(item, driver().byId("listActionMenu")));
  }

  // Signs in as the catalog test does, with every product of the catalog downloadable: each
  // version has one package, the archive of packageFiles() served by nginx (or the product's own
  // of m_ownPackages); none is installed. With `heldVariantId`, the package list of that product
  // is answered only once the test releases "packages" (servers().api().release). `adjust`
  // changes the routes last.
  void signInWithEveryProductDownloadable(std::optional<long long> heldVariantId = std::nullopt,
                                          const std::function<void(CloudScenario&)>& adjust = {}) {
    CloudScenario scenario = CatalogScenario().cloud();
    for (const CatalogScenario::Product& product : CatalogScenario::products()) {
      const auto own = m_ownPackages.find(product.variantId);
      addPackage(scenario, product.variantId * 10, product.variantId + 7000,
                 own != m_ownPackages.end() ? own->second.first : "product.zip",
                 own != m_ownPackages.end() ? own->second.second : m_firstVersionFiles,
                 heldVariantId == product.variantId);
    }
    // A second version of one product, which offerSecondVersion() offers.
    addPackage(scenario, kSecondVersionId, kSecondPackageId, "second.zip", m_secondVersionFiles, false);
    if (adjust) {
      adjust(scenario);
    }
    ASSERT_NO_FATAL_FAILURE(signInWith(scenario));
    ASSERT_TRUE(driver().waitUntil("every product in the own catalog", [&] {
      return childrenWith<app::model::ProductVariant>(driver().dataRoot()).size() == CatalogScenario::products().size();
    }));
  }
  // Gives the version one package: the archive of `files`, served by nginx as `archiveName`. With
  // `held`, the version's package list is answered once the test releases "packages".
  void addPackage(CloudScenario& scenario, long long versionId, long long packageId, const std::string& archiveName,
                  const std::map<std::string, std::string>& files, bool held) {
    const std::filesystem::path archive = m_nginx.servedFile(archiveName);
    long long size = 0;
    if (!std::filesystem::exists(archive)) {
      size = app::testing::zipFiles(m_folders.root() / ("archive-" + archiveName), archive, files, m_archiveStamp);
    } else {
      size = static_cast<long long>(std::filesystem::file_size(archive));
    }
    nlohmann::json answers =
        CloudScenario::answer(CloudScenario::page(nlohmann::json::array({{{"id", packageId}, {"size", size}}})));
    if (held) {
      answers[0]["waitFor"] = "packages";
    }
    scenario.routes[CloudScenario::route("GET", "/packages")].push_back(
        {{"when", {{"query", {{"productvariantversionid", versionId}}}}}, {"answers", answers}});
    nlohmann::json listing = nlohmann::json::array();
    for (const auto& [path, content] : files) {
      listing.push_back({{"path", path}, {"type", "F"}, {"size", content.size()}});
    }
    const std::string package = "/packages/" + std::to_string(packageId);
    scenario.routes[CloudScenario::route("GET", package + "/files")] = CloudScenario::answer(listing);
    scenario.routes[CloudScenario::route("GET", package + "/download")] = CloudScenario::answer(
        {{"url", m_nginx.url("/files/" + archiveName)}, {"size", size}, {"checksum", "not checked"}});
  }

  // What the task row of the product shows: its label, its sizes and the fill of its bar (the
  // bar's width over its track's; -1 without a row).
  struct TaskRowFigures {
    std::string label;
    std::string sizes;
    float fill = -1.0F;
    bool operator==(const TaskRowFigures&) const = default;
    friend void PrintTo(const TaskRowFigures& row, std::ostream* out) {
      *out << row.label << " \"" << row.sizes << "\" filled " << row.fill;
    }
  };
  TaskRowFigures taskRowFigures(long long variantId) {
    const fyrne::gui::Element row = driver().byId("taskRow." + std::to_string(variantId));
    const fyrne::gui::Element bar = inside(row, "taskBar");
    if (!bar.isValid()) {
      return {};
    }
    const float track = ProgramDriver::rect(bar.parent()).wh.x;
    return {ProgramDriver::text(inside(row, "taskLabel")), ProgramDriver::text(inside(row, "taskSizes")),
            track > 0 ? ProgramDriver::rect(bar).wh.x / track : 0.0F};
  }

  // Downloads version 1.0.0 of the product, offers 2.0.0 and updates to it through the download
  // dialog with its choice for updates, "Overwrite existing files"; `beforeUpdate` runs once
  // 1.0.0 is installed. While the dialog asks, the finished download's row keeps its figures. The
  // install folder, or an empty path after a failure.
  std::filesystem::path installAndUpdate(long long id, const std::function<void()>& beforeUpdate = {}) {
    namespace Events = app::gui::DoravinEvents;
    const fyrne::EntityId entity = product(id);
    request(id, Events::DownloadProductEvent{});
    if (!driver().waitUntil("version 1 installed", [&] { return has<app::model::ProductInstalledTag>(entity); },
                            std::chrono::seconds(60))) {
      return {};
    }
    const std::filesystem::path folder = installPathOf(entity);
    EXPECT_EQ(treeOf(folder), m_firstVersionFiles);
    TaskRowFigures finished;
    EXPECT_TRUE(driver().waitUntil("the finished row", [&] {
      finished = taskRowFigures(id);
      return finished.label == "Complete" && !finished.sizes.empty();
    }));
    EXPECT_FLOAT_EQ(finished.fill, 1.0F) << finished.sizes;
    if (beforeUpdate) {
      beforeUpdate();
    }
    offerSecondVersion(id);
    changeSettings([](app::model::DownloadSettings& settings) { settings.alwaysAskForLocation = true; });

    request(id, Events::UpdateProductEvent{});
    if (!waitForElement("downloadDialog")) {
      return {};
    }
    const fyrne::gui::Element dialog = driver().byId("downloadDialog");
    EXPECT_EQ(ProgramDriver::text(inside(dialog, "popupTitle")), "Update Tape Organ Standard");
    EXPECT_EQ(ProgramDriver::text(inside(dialog, "updateLine")), "Update 1.0.0 -> 2.0.0");
    EXPECT_EQ(ProgramDriver::text(inside(dialog, "destinationPath")), folder.string());
    EXPECT_EQ(taskRowFigures(id), finished) << "the finished row reads \"" << taskRowFigures(id).sizes << "\"";
    driver().screenshot("update-dialog");
    driver().click(inside(dialog, "popupConfirm"));
    if (!waitForGone("downloadDialog") || !driver().waitUntil("version 2 installed", [&] {
          const auto local = driver().component<app::model::LocalProductVariant>(entity);
          return local && local->versionStr == "2.0.0" && local->isComplete &&
                 has<app::model::ProductTaskCompletedTag>(entity);
        }, std::chrono::seconds(60))) {
      return {};
    }
    return folder;
  }

  // Offers the product the second version "2.0.0" (whose package the scenario of
  // signInWithEveryProductDownloadable() serves), as a catalog sync that finds it does.
  void offerSecondVersion(long long variantId) {
    std::optional<app::model::AvailableProductVariantVersion> offered =
        driver().component<app::model::AvailableProductVariantVersion>(product(variantId));
    ASSERT_TRUE(offered);
    offered->version.versionId = kSecondVersionId;
    offered->version.versionStr = "2.0.0";
    offered->version.totalExtractedSize = fyrne::ByteSize(kSecondExtractedSize);
    offered->version.releaseDate = fyrne::TimePoint(std::chrono::seconds(kSecondReleaseDate));
    ASSERT_TRUE(driver().assign(product(variantId), *offered));
    ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::UpdateLocalProductTags{}), product(variantId)));
  }
  static constexpr long long kSecondVersionId = 99001;
  static constexpr unsigned long long kSecondExtractedSize = 2'500'000;  // "2.5 MB"
  static constexpr long long kSecondReleaseDate = 1740787200;           // 2025-03-01
  static constexpr long long kSecondPackageId = 99002;
  static std::map<std::string, std::string> secondVersionFiles() {
    return {{"Read Me.txt", "hello again"}, {"Sounds/two.wav", "two"}};
  }

  // The files of every product's package in signInWithEveryProductDownloadable().
  static std::map<std::string, std::string> packageFiles() { return {{"Read Me.txt", "hello"}, {"Sounds/one.wav", "one"}}; }

  // What signInWithEveryProductDownloadable() packs into the first and the second version's
  // archives, and the time stamp their files get (none: the time they are written); a test may
  // set them before signing in.
  std::map<std::string, std::string> m_firstVersionFiles = packageFiles();
  std::map<std::string, std::string> m_secondVersionFiles = secondVersionFiles();
  std::optional<std::filesystem::file_time_type> m_archiveStamp;
  // Products whose package is an archive of their own: variant id → (archive name, files).
  std::map<long long, std::pair<std::string, std::map<std::string, std::string>>> m_ownPackages;


  // The displayed element with the id inside `within`.
  fyrne::gui::Element inside(const fyrne::gui::Element& within, std::string_view id) const {
    fyrne::gui::Element found;
    ProgramDriver::visitDisplayed(within, [&](const fyrne::gui::Element& element) {
      if (!found.isValid() && element.hasId() && element.id() == id) {
        found = element;
      }
    });
    return found;
  }

  // The texts shown inside the element, joined by "|".
  std::string textsOf(const fyrne::gui::Element& element) {
    if (!element.isValid()) {
      return "";
    }
    std::string joined;
    for (const std::string& text : driver().texts(element)) {
      joined += (joined.empty() ? "" : "|") + text;
    }
    return joined;
  }

  // Waits for the element, then for two more frames, so that what a dialog added after it opened
  // has its place before a click aims at it.
  bool waitForElement(const std::string& id) {
    if (!driver().waitUntil("the element \"" + id + "\"", [&] { return driver().byId(id).isValid(); })) {
      return false;
    }
    driver().frames(2);
    return true;
  }
  bool waitForGone(const std::string& id) {
    return driver().waitUntil("no element \"" + id + "\"", [&] { return !driver().byId(id).isValid(); });
  }


  void changeSettings(const std::function<void(app::model::DownloadSettings&)>& change) {
    std::optional<app::model::DownloadSettings> settings = driver().component<app::model::DownloadSettings>(driver().dataRoot());
    ASSERT_TRUE(settings);
    change(*settings);
    ASSERT_TRUE(driver().assign(driver().dataRoot(), *settings));
  }

  std::string installPathOf(fyrne::EntityId entity) {
    const auto local = driver().component<app::model::LocalProductVariant>(entity);
    return local ? std::string(local->installPath.text()) : std::string();
  }

  fyrne::EntityId product(long long variantId) {
    const std::optional<fyrne::EntityId> entity = ownProduct(variantId);
    EXPECT_TRUE(entity) << variantId;
    return entity.value_or(fyrne::EntityId{0});
  }

  // The files below the folder (relative path → content).
  static std::map<std::string, std::string> treeOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        files[std::filesystem::relative(entry.path(), folder).generic_string()] = readText(entry.path());
      }
    }
    return files;
  }
};

}  // namespace qeth::program::testing
