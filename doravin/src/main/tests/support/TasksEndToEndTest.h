#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "fyrne/gui/Element.h"
#include "support/ProductFlowsTest.h"

namespace qeth::program::testing {

// The product flows' end-to-end test with what the task side bar's tests share: products whose
// archive nginx serves at its throttled location, so that a download lasts seconds, and the rows
// of the side bar (id "taskRow.{variantId}") with their parts.
class TasksEndToEndTest : public ProductFlowsTest {
protected:
  static constexpr const char* kLargeArchive = "large.zip";

  // Signs in with every product downloadable; the products of `slowVariants` have the large
  // archive of largeFiles(), served at nginx's `location` (2 MiB a second at "/slow/", 4 KiB a
  // second at "/crawl/"); `change` changes the fake cloud's routes before.
  void signInWithSlowDownloads(const std::vector<long long>& slowVariants, const std::string& location = "/slow/",
                               const std::function<void(CloudScenario&)>& change = {}) {
    CloudScenario scenario = CatalogScenario().cloud();
    for (const CatalogScenario::Product& product : CatalogScenario::products()) {
      const long long packageId = product.variantId + 7000;
      const bool slow = std::find(slowVariants.begin(), slowVariants.end(), product.variantId) != slowVariants.end();
      addPackage(scenario, product.variantId * 10, packageId, slow ? kLargeArchive : "product.zip",
                 slow ? largeFiles() : packageFiles(), false);
      if (slow) {
        serveSlowly(scenario, packageId, kLargeArchive, location);
      }
    }
    if (change) {
      change(scenario);
    }
    ASSERT_NO_FATAL_FAILURE(signInWith(scenario));
    ASSERT_TRUE(driver().waitUntil("every product in the own catalog", [&] {
      return childrenWith<app::model::ProductVariant>(driver().dataRoot()).size() == CatalogScenario::products().size();
    }));
  }

  // The package's download address points at nginx's throttled `location`.
  void serveSlowly(CloudScenario& scenario, long long packageId, const std::string& archiveName,
                   const std::string& location = "/slow/") {
    const auto size = static_cast<long long>(std::filesystem::file_size(m_nginx.servedFile(archiveName)));
    scenario.routes[CloudScenario::route("GET", "/packages/" + std::to_string(packageId) + "/download")] =
        CloudScenario::answer({{"url", m_nginx.url(location + archiveName)}, {"size", size}, {"checksum", "not checked"}});
  }

  // A small text and 10 MB of random bytes, which no compression shrinks: about five seconds of
  // download at the throttled location.
  static std::map<std::string, std::string> largeFiles() {
    std::mt19937_64 random(0x7a5c);
    std::string noise(10 * 1000 * 1000, '\0');
    for (char& byte : noise) {
      byte = static_cast<char>(random() & 0xFFU);
    }
    return {{"Read Me.txt", "large"}, {"Samples/noise.bin", std::move(noise)}};
  }

  // ---- The side bar and its rows ------------------------------------------------------------
  fyrne::gui::Element sideBar() { return driver().byId("taskSideBar"); }
  float sideBarWidth() { return ProgramDriver::rect(sideBar()).wh.x; }
  static std::string rowId(long long variantId) { return "taskRow." + std::to_string(variantId); }
  fyrne::gui::Element row(long long variantId) { return driver().byId(rowId(variantId)); }
  // The displayed part of the row with the id; invalid when it does not show.
  fyrne::gui::Element rowPart(long long variantId, const std::string& id) { return inside(row(variantId), id); }
  std::string rowText(long long variantId, const std::string& id) { return ProgramDriver::text(rowPart(variantId, id)); }

  // Waits until the row's label reads `label`.
  bool waitForLabel(long long variantId, const std::string& label,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return driver().waitUntil("\"" + label + "\" in the row of " + std::to_string(variantId),
                              [&] { return rowText(variantId, "taskLabel") == label; }, limit);
  }
  // The buttons the row shows, by id, in order.
  std::vector<std::string> rowButtons(long long variantId) {
    std::vector<std::string> shown;
    for (const char* id : {"pause", "resume", "retry", "cancel", "open"}) {
      if (rowPart(variantId, id).isValid()) {
        shown.emplace_back(id);
      }
    }
    return shown;
  }
  void clickRowButton(long long variantId, const std::string& id) {
    ASSERT_TRUE(driver().waitUntil("the button \"" + id + "\" of the row of " + std::to_string(variantId),
                                   [&] { return rowPart(variantId, id).isValid(); }));
    driver().click(rowPart(variantId, id));
  }

  // How many pixels of the bar's fill colour its track shows along its middle line.
  int barPixels(long long variantId) {
    const fyrne::gui::Element fill = ProgramDriver::byId("taskBar", row(variantId));
    const std::optional<std::uint32_t> colour = ProgramDriver::fillColor(fill);
    if (!fill.isValid() || !colour) {
      ADD_FAILURE() << "no bar fill in the row of " << variantId;
      return 0;
    }
    const fyrne::gfx::Rect<float> track = ProgramDriver::rect(fill.parent());
    const int y = static_cast<int>(track.xy.y + track.wh.y / 2);
    int count = 0;
    for (int x = static_cast<int>(track.xy.x); x < static_cast<int>(track.xy.x + track.wh.x); ++x) {
      const std::optional<std::uint32_t> shown = driver().pixel(x, y);
      count += shown && closeColors(*shown, *colour) ? 1 : 0;
    }
    return count;
  }

  // ---- Downloads ----------------------------------------------------------------------------
  // Downloads the products through their cards' buttons, each as its row shows, and waits until
  // every one is installed: as many finished tasks in the side bar.
  void installThroughCards(const std::vector<long long>& ids) {
    for (const long long id : ids) {
      request(id, app::gui::DoravinEvents::DownloadProductEvent{});
      ASSERT_TRUE(driver().waitUntil("the task's row", [&] { return row(id).isValid(); })) << id;
    }
    ASSERT_TRUE(driver().waitUntil("every download complete", [&] {
      return std::all_of(ids.begin(), ids.end(), [&](long long id) {
        return has<app::model::ProductInstalledTag>(product(id)) && rowText(id, "taskLabel") == "Complete";
      });
    }, std::chrono::seconds(60)));
  }
  std::optional<app::model::ProductTask> task(long long variantId) {
    return driver().component<app::model::ProductTask>(product(variantId));
  }
  // The downloaded (or partly downloaded) archive of the product's package below the temporary
  // folder ("{packageId}_{size}_{size}.zip"); empty when there is none.
  std::filesystem::path partialArchive(long long variantId) {
    const std::string prefix = std::to_string(variantId + 7000) + "_";
    const std::filesystem::path temp = m_folders.root() / "temp";
    if (!std::filesystem::exists(temp)) {
      return {};
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp)) {
      if (entry.is_regular_file() && entry.path().filename().string().rfind(prefix, 0) == 0) {
        return entry.path();
      }
    }
    return {};
  }
  // The access log's lines of the throttled location.
  std::vector<std::string> slowRequests() const {
    std::vector<std::string> lines;
    for (const std::string& line : m_nginx.accessLog()) {
      if (line.find(" /slow/") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  }
  // Waits until no download runs, as after a pause: the cancelled transfer has closed its file.
  bool waitForNoDownload() {
    return driver().waitUntil("no download running",
                              [&] { return driver().system().actionRunner().queueSize("download") == 0; });
  }
  // Waits until the product's card offers its Download button again, enabled.
  bool waitForDownloadOffered(long long variantId) {
    const fyrne::gui::Element card = driver().byId(cardId(variantId));
    return driver().waitUntil("the card offering the download again", [&] {
      const fyrne::gui::Element button = inside(card, "productDownloadButton");
      return button.isValid() && !disabled(button);
    });
  }
};

}  // namespace qeth::program::testing
