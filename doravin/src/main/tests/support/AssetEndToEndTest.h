#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/ProductAudioAsset.h"
#include "fyrne/Any.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include <fyrne/gui/PropNames.h>
#include "support/AssetScenario.h"
#include "support/ProductFlowsTest.h"

namespace qeth::program::testing {

// The asset browser of a signed-in user over the catalog of CatalogScenario with the assets of
// AssetScenario (its options are set before signInWithAssets()): opened as the user opens it,
// with the card's "Browse assets", and read through its element ids.
class AssetEndToEndTest : public ProductFlowsTest {
protected:
  using Asset = AssetScenario::Asset;

  // Makes the previews, then signs in as the catalog test does, with the assets in the cloud.
  // nginx serves the previews at `previewRoute` (one of its routes: "/files" at once, "/paced"
  // slowly).
  void signInWithAssets(std::string_view previewRoute = "/files") {
    m_assets.makePreviews(m_nginx.servedFile("previews"), m_nginx.url(std::string(previewRoute) + "/previews"));
    ASSERT_NO_FATAL_FAILURE(signInWithCatalog([&](CloudScenario& scenario) { m_assets.addTo(scenario); }));
  }
  AssetScenario& assets() noexcept { return m_assets; }
  // signInWithAssets(previewRoute), then the installed product's browser with its five rows.
  void browseInstalledProduct(std::string_view previewRoute = "/files") {
    ASSERT_NO_FATAL_FAILURE(signInWithAssets(previewRoute));
    ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  }

  // Chooses "Browse assets" in the product's context menu; waits for the browser.
  void openBrowser(long long variantId) {
    ASSERT_NO_FATAL_FAILURE(showCard(variantId));
    const Element card = driver().byId(cardId(variantId));
    clickInView(ProgramDriver::byId("productContextButton", card));
    ASSERT_TRUE(driver().waitUntil("the context menu", [&] { return driver().byId("productContextMenu").isValid(); },
                                   std::chrono::seconds(10)));
    const Element item = ProgramDriver::byId("explore", driver().byId("productContextMenu"));
    ASSERT_TRUE(item.isValid()) << "no \"Browse assets\" for " << variantId;
    driver().click(item);
    ASSERT_TRUE(waitForView("assetBrowser"));
  }
  // Opens the browser and waits until the list has loaded and shows `count` rows.
  void openAndWaitForRows(long long variantId, std::size_t count) {
    ASSERT_NO_FATAL_FAILURE(openBrowser(variantId));
    std::vector<long long> shown;
    ASSERT_TRUE(driver().waitUntil("the asset rows", [&] {
      shown = rowIds();
      return syncPhase() == app::AssetSyncPhase::kComplete && shown.size() == count;
    }, std::chrono::seconds(30))) << ::testing::PrintToString(shown);
    driver().frames(3);
  }

  std::optional<app::AssetSyncPhase> syncPhase() {
    const auto state = driver().component<app::model::AssetSyncState>(driver().dataRoot());
    return state ? std::optional<app::AssetSyncPhase>(state->phase) : std::nullopt;
  }
  app::model::AssetListViewState viewState() {
    return driver().component<app::model::AssetListViewState>(driver().dataRoot()).value_or(app::model::AssetListViewState{});
  }

  // The asset ids of the displayed rows, from the top of the screen down.
  std::vector<long long> rowIds() {
    std::vector<std::pair<float, long long>> rows;
    for (const Element& row : displayedWithIdPrefix(driver().byId("assetTable"), "assetRow.")) {
      rows.emplace_back(ProgramDriver::rect(row).xy.y, std::stoll(std::string(row.id().substr(9))));
    }
    std::sort(rows.begin(), rows.end());
    std::vector<long long> ids;
    for (const auto& [y, id] : rows) {
      ids.push_back(id);
    }
    return ids;
  }
  // Waits until the rows show these assets in this order.
  bool waitForRows(const std::string& what, const std::vector<long long>& expected) {
    std::vector<long long> shown;
    const bool reached = driver().waitUntil(what, [&] {
      shown = rowIds();
      return shown == expected;
    }, std::chrono::seconds(20));
    EXPECT_TRUE(reached) << what << ": shown " << ::testing::PrintToString(shown) << ", expected "
                         << ::testing::PrintToString(expected);
    return reached;
  }
  Element row(long long assetId) { return driver().byId("assetRow." + std::to_string(assetId)); }
  // The row's cell of the column with the header label.
  static Element cell(const Element& row, const std::string& label) {
    return ProgramDriver::byId("assetHeader." + label, row);
  }

  // The header's cells (the "assetHeader.*" elements outside the rows), left to right.
  std::vector<Element> headerCells() {
    std::vector<std::pair<float, Element>> cells;
    for (const Element& element : displayedWithIdPrefix(driver().byId("assetTable"), "assetHeader.")) {
      if (!insideRow(element)) {
        cells.emplace_back(ProgramDriver::rect(element).xy.x, element);
      }
    }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Element> ordered;
    for (const auto& [x, element] : cells) {
      ordered.push_back(element);
    }
    return ordered;
  }
  std::vector<std::string> headerLabels() {
    std::vector<std::string> labels;
    for (const Element& header : headerCells()) {
      labels.emplace_back(header.id().substr(12));
    }
    return labels;
  }
  Element headerCell(const std::string& label) {
    for (const Element& header : headerCells()) {
      if (header.id().substr(12) == label) {
        return header;
      }
    }
    return {};
  }

  // The displayed elements below `within` whose ids start with `prefix`, in document order.
  static std::vector<Element> displayedWithIdPrefix(const Element& within, std::string_view prefix) {
    std::vector<Element> found;
    ProgramDriver::visitDisplayed(within, [&](const Element& element) {
      if (element.hasId() && element.id().substr(0, prefix.size()) == prefix) {
        found.push_back(element);
      }
    });
    return found;
  }

  // ---- The player ---------------------------------------------------------------------------
  Element player() { return ProgramDriver::byId("assetPlayer", driver().byId("assetBrowser")); }
  // The player's opacity as it applies; 0 when it is not displayed.
  float playerOpacity() {
    using fyrne::gui::detail::kProp;
    const Element shown = player();
    if (!shown.isValid() || !shown.displayed()) {
      return 0.0f;
    }
    return ProgramDriver::prop<float>(shown, kProp<"opacity">).value_or(1.0f);
  }
  bool waitForOpacity(const std::string& what, float wanted) {
    float opacity = -1.0f;
    const bool reached = driver().waitUntil(what, [&] {
      opacity = playerOpacity();
      return std::abs(opacity - wanted) < 0.001f;
    }, std::chrono::seconds(10));
    EXPECT_TRUE(reached) << what << ": opacity " << opacity;
    return reached;
  }
  // The player's current sound; none while it holds none.
  std::optional<fyrne::audio::Sound> sound() {
    using fyrne::gui::detail::kProp;
    const Element shown = player();
    if (!shown.isValid()) {
      return std::nullopt;
    }
    std::optional<fyrne::audio::Sound> held = ProgramDriver::prop<fyrne::audio::Sound>(shown, kProp<"qeth.sound">);
    return held && *held != fyrne::audio::Sound() ? held : std::nullopt;
  }
  // Waits until the player holds a sound that plays.
  std::optional<fyrne::audio::Sound> waitForPlaying(const std::string& what) {
    std::optional<fyrne::audio::Sound> playing;
    EXPECT_TRUE(driver().waitUntil(what, [&] {
      playing = sound();
      return playing && playing->playing() && playing->position() > 0;
    }, std::chrono::seconds(20)));
    return playing;
  }
  // The icon file of the player's button: play, pause or loading.
  std::string playIcon() {
    using fyrne::gui::detail::kProp;
    const std::optional<fyrne::Path> path =
        ProgramDriver::prop<fyrne::Path>(ProgramDriver::byId("assetPlayButton", player()), kProp<"path">);
    return path ? std::string(path->text()) : std::string();
  }
  // The played part's width as a fraction of the player's waveform.
  float cursorFraction() {
    const Element waveform = ProgramDriver::byId("assetPlayerWaveform", player());
    const Element cursor = ProgramDriver::byId("assetPlayerCursor", player());
    const float width = ProgramDriver::rect(waveform).wh.x;
    return width > 0 && cursor.displayed() ? ProgramDriver::rect(cursor).wh.x / width : 0.0f;
  }
  fyrne::audio::AudioBackendStatus backendStatus() {
    fyrne::Result<fyrne::Any> status = driver().system().actionRunner().run(
        fyrne::Any(fyrne::audio::actions::GetBackendStatus{}), driver().dataRoot());
    const auto* value = status ? status->tryGet<fyrne::audio::AudioBackendStatus>() : nullptr;
    return value != nullptr ? *value : fyrne::audio::AudioBackendStatus::kUnavailable;
  }

  // Whether the log holds, from line `from` on, a failed script callback (the script runtime
  // reports those on the logger "script"; the scripts' own loggers are "script.<name>").
  bool scriptErrorLogged(std::size_t from = 0) {
    const std::vector<std::string> lines = driver().logLines();
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].rfind("[script] ", 0) == 0) {
        ADD_FAILURE() << lines[i];
        return true;
      }
    }
    return false;
  }

private:
  static bool insideRow(Element element) {
    for (; element.isValid(); element = element.parent()) {
      if (element.hasId() && element.id().substr(0, 9) == "assetRow.") {
        return true;
      }
    }
    return false;
  }

  AssetScenario m_assets;
};

}  // namespace qeth::program::testing
