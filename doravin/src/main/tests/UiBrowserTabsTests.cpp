// The product browser's tabs and side bar: the connected partner's catalog with its group tree,
// the connect dialog of the partner the account is not connected to, and what a user finds after
// a restart: the list as it was left, a saved tab of a partner that is gone, the offline browser
// (whose store tabs and Refresh say why they do nothing), and the store's tab showing the installed and updated products as "My Products" does.
#include <gtest/gtest.h>

#include <SDL3/SDL_keycode.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/gui/DoravinEvents.h"
#include "app/model/AppStatus.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductInstalledTag.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/Image.h"
#include "support/BrowserEndToEndTest.h"
#include "support/DrawnGlyphs.h"
#include "support/ElementGeometry.h"
#include "support/ProductFlowsTest.h"
#include "support/WindowScreenshot.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

using UiBrowserTabsTest = BrowserEndToEndTest;

std::string partnerName(long long id) {
  for (const nlohmann::json& partner : CloudScenario::fixture("partners.json")) {
    if (partner.at("id") == id) {
      return partner.at("displayName").get<std::string>();
    }
  }
  return {};
}

TEST_F(UiBrowserTabsTest, PartnerTabsShowTheirCatalogAndGroupsOrOpenTheConnectDialog) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const std::vector<CatalogScenario::Product> all = CatalogScenario::products();
  ASSERT_TRUE(waitForCards("the own catalog", cardIds(all)));

  // One tab for the own products and one per partner, named as the partner is.
  std::vector<std::string> tabs;
  for (const Element& tab : ProgramDriver::children(driver().byId("tabBar"))) {
    tabs.push_back(tab.hasId() ? std::string(tab.id()) : "(no id)");
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"0", "7", "9"})) << "partners in the cloud's order";
  for (const long long partner : {CatalogScenario::kOtherPartnerId, CatalogScenario::kConnectedPartnerId}) {
    EXPECT_TRUE(driver().byText(partnerName(partner), part("tabBar", std::to_string(partner))).isValid())
        << "the tab of partner " << partner << " does not read " << partnerName(partner);
  }
  EXPECT_TRUE(driver().byId("availabilityFilter").isValid());
  EXPECT_FALSE(driver().byId("groupTree").isValid());

  // The connected partner's tab: its catalog with the group tree in place of the availability.
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)));
  ASSERT_TRUE(driver().waitUntil("the partner's tab", [&] {
    return selectedPartnerId() == CatalogScenario::kConnectedPartnerId && driver().byId("groupTree").isValid();
  }));
  EXPECT_FALSE(driver().byId("availabilityFilter").isValid());
  ASSERT_TRUE(waitForCards("the partner's catalog", cardIds(all)));
  for (const nlohmann::json& group : CatalogScenario::groups()) {
    const std::string node = "group-" + std::to_string(group.at("id").get<long long>());
    EXPECT_TRUE(driver().byText(group.at("name").get<std::string>(), part("groupTree", node)).isValid())
        << node << " does not show " << group.at("name");
  }
  driver().screenshot("partner-tab");

  // A group narrows the list, "Clear" restores it; the root's toggle hides and shows its children.
  struct GroupStep {
    const char* click;  // the node's id, or "clearGroups"
    std::vector<CatalogScenario::Product> cards;
  };
  const GroupStep groupSteps[] = {
      {"group-42", productsWhere([](const auto& p) { return p.groupId == 42; })},
      {"clearGroups", all},
  };
  for (const GroupStep& step : groupSteps) {
    SCOPED_TRACE(step.click);
    const Element target = std::string(step.click) == "clearGroups"
                               ? driver().byId("clearGroups")
                               : driver().byText("Keys", part("groupTree", step.click));
    ASSERT_TRUE(target.isValid());
    driver().click(target);
    ASSERT_TRUE(waitForCards(std::string("the cards after ") + step.click, cardIds(step.cards)));
    driver().screenshot(std::string("groups-") + step.click);
  }
  for (const bool collapsed : {true, false}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
    const Element toggle = part("groupTree", "groupToggle-41");
    ASSERT_TRUE(toggle.isValid());
    driver().click(toggle);
    ASSERT_TRUE(driver().waitUntil("the root's children", [&] {
      return driver().byId("group-42").isValid() != collapsed && driver().byId("group-43").isValid() != collapsed;
    }));
    EXPECT_TRUE(driver().byId("group-41").isValid());
    driver().screenshot(collapsed ? "groups-collapsed" : "groups-expanded");
  }

  // The other partner's tab opens the connect dialog and keeps the selection; "Connect" opens the
  // address made of the state the cloud answered.
  opener().setHold(true);
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kOtherPartnerId)));
  ASSERT_TRUE(waitForView("connectPopup"));
  EXPECT_TRUE(driver().byText("Connect your " + partnerName(CatalogScenario::kOtherPartnerId) + " account",
                              driver().byId("connectPopup"))
                  .isValid());
  EXPECT_EQ(selectedPartnerId(), CatalogScenario::kConnectedPartnerId);
  driver().screenshot("connect-dialog");
  // The sign-in's address was opened before: the connect address is the one opened after it.
  const std::size_t openedBefore = opener().opened().size();
  ASSERT_TRUE(driver().clickText("Connect"));
  ASSERT_TRUE(driver().waitUntil("the connect address opened",
                                 [&] { return opener().opened().size() > openedBefore; }))
      << opener().output();
  const std::vector<nlohmann::json> connects = servers().api().requestsTo("/client/api/v4/users/connect");
  ASSERT_EQ(connects.size(), 1U);
  const std::string opened = opener().opened().back();
  EXPECT_EQ(opened.rfind(servers().signInOrigin(), 0), 0U) << opened;
  EXPECT_NE(opened.find("state="), std::string::npos) << opened;
  EXPECT_EQ(selectedPartnerId(), CatalogScenario::kConnectedPartnerId);

  // Back to the own products.
  ASSERT_TRUE(clickEntry("tabBar", "0"));
  ASSERT_TRUE(driver().waitUntil("the own tab", [&] {
    return selectedPartnerId() == 0 && driver().byId("availabilityFilter").isValid();
  }));
  driver().screenshot("own-tab-again");
}

TEST_F(UiBrowserTabsTest, AfterARestartTheListIsAsLeftAGonePartnersTabKeepsTheOwnCatalogAndOfflineLimitsTheChoices) {
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  ASSERT_TRUE(waitForCards("the own catalog", cardIds(CatalogScenario::products())));
  const std::vector<CatalogScenario::Product> installed =
      productsWhere([](const auto& p) { return p.variantId == CatalogScenario::kInstalledVariantId; });

  // A filter that keeps nothing without a search text: the empty list's own text.
  ASSERT_TRUE(clickEntry("availabilityFilter", "3"));
  ASSERT_TRUE(waitForCards("no product with an update", {}));
  EXPECT_TRUE(waitForIdText("emptyListText", "No products yet."));
  EXPECT_FALSE(driver().byId("updateBadge").isValid()) << "the badge shows only above 0";
  driver().screenshot("no-updates");

  // The user's choices: rows, by size, the downloaded products.
  ASSERT_TRUE(clickEntry("layoutSwitch", "1"));
  driver().click(driver().byId("sortButton"));
  ASSERT_TRUE(driver().waitUntil("the sort pop-up", [&] { return driver().byId("sortMenu").isValid(); }));
  driver().click(part("sortMenu", "sortItem-2"));
  ASSERT_TRUE(clickEntry("availabilityFilter", "1"));
  ASSERT_TRUE(driver().waitUntil("the choices in the view state", [&] {
    const auto state = ownListState();
    return state && state->layout == app::ProductListLayout::kList && state->sortBy == app::ProductListSortBy::kFileSize &&
           state->availability == app::AvailabilityFilter::kInstalled;
  }));
  ASSERT_TRUE(waitForCards("the downloaded product", cardIds(installed)));
  driver().screenshot("choices");

  // The saved tab names a partner the data does not hold, as the tab of a partner gone since the
  // last run does; the program stops with it.
  constexpr long long kGonePartnerId = 77;
  ASSERT_TRUE(driver().assign(driver().dataRoot(), app::model::ProductBrowserViewState{kGonePartnerId}));
  driver().frames(2);
  driver().stop();
  const std::size_t linesBefore = driver().logLines().size();

  // The next start signs in by itself with the saved tokens and syncs the catalogs.
  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  const auto goneTabLogged = [&] {
    const std::vector<std::string> lines = driver().logLines();
    for (std::size_t i = linesBefore; i < lines.size(); ++i) {
      if (lines[i].rfind("[script.app] ", 0) == 0 && lines[i].find("ERROR: no partnerEntity found") != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(driver().waitUntil("the log line of the gone partner", goneTabLogged, std::chrono::seconds(10)))
      << driver().lastLogLines();
  EXPECT_EQ(selectedPartnerId(), kGonePartnerId);
  EXPECT_TRUE(driver().byId("availabilityFilter").isValid()) << "the own catalog's side bar";
  EXPECT_FALSE(driver().byId("groupTree").isValid());
  ASSERT_TRUE(waitForCards("the own catalog's downloaded product", cardIds(installed)));
  EXPECT_EQ(selectedEntries("availabilityFilter"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(selectedEntries("layoutSwitch"), (std::vector<std::string>{"1"}));
  ASSERT_TRUE(waitForIdText("sortButton", "sort by: Size"));
  const std::optional<fyrne::gfx::Vector2<int>> itemSize =
      ProgramDriver::prop<fyrne::gfx::Vector2<int>>(grid(), kProp<"qeth.cardGrid.itemSize">);
  ASSERT_TRUE(itemSize);
  EXPECT_EQ(itemSize->y, 54) << "rows, as left";
  EXPECT_EQ(ProgramDriver::prop<fyrne::gui::FlexWrap>(grid(), kProp<"flexWrap">), fyrne::gui::FlexWrap::kNoWrap);
  const std::vector<Element> rows = ProgramDriver::children(grid());
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(static_cast<int>(ProgramDriver::rect(rows.front()).wh.y), 54);
  driver().screenshot("restarted-as-left");

  // The cloud goes away and the user works offline: the switch shows every availability of the
  // own catalog.
  servers().cloudAddress().stop();
  ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::SwitchToOfflineMode{}), driver().dataRoot()));
  ASSERT_TRUE(driver().waitUntil("offline", [&] { return driver().status() == app::AppStatus::kOffline; }));
  ASSERT_TRUE(driver().waitUntil("every availability", [&] {
    const auto state = ownListState();
    return state && state->availability == app::AvailabilityFilter::kAll && selectedPartnerId() == 0;
  }));
  ASSERT_TRUE(waitForView("productBrowser"));
  ASSERT_TRUE(driver().waitUntil("\"All\" selected", [&] {
    return selectedEntries("availabilityFilter") == std::vector<std::string>{"0"};
  }));
  const std::vector<std::string> allCards = cardIds(CatalogScenario::products());
  ASSERT_TRUE(waitForCards("every product of the running program", allCards));
  EXPECT_TRUE(waitForIdText("offlineText", "Offline"));
  driver().screenshot("offline");

  // Offline the entries that need the cloud are disabled and a click on them changes nothing.
  for (const char* entry : {"0", "1", "2", "3"}) {
    const bool needsCloud = std::string(entry) == "2" || std::string(entry) == "3";
    EXPECT_EQ(disabled(part("availabilityFilter", entry)), needsCloud) << "entry " << entry;
  }
  for (const char* entry : {"2", "3"}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(clickEntry("availabilityFilter", entry));
    driver().frames(5);
    EXPECT_EQ(ownListState()->availability, app::AvailabilityFilter::kAll);
    EXPECT_EQ(selectedEntries("availabilityFilter"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(waitForCards("every product still", allCards));
  }
  driver().screenshot("offline-disabled-entries");

  // Offline a store's tab and Refresh change nothing and say why on the line under the list's
  // top bar, drawn in the hint's colour; the program stays offline.
  struct Offline {
    const char* what;
    Element clicked;
    std::string reason;
  };
  const std::vector<Offline> asked = {
      {"a store's tab", part("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)),
       "Go online to open " + partnerName(CatalogScenario::kConnectedPartnerId)},
      {"Refresh", driver().byId("refreshButton"), "Go online to refresh the catalog"},
  };
  for (const Offline& o : asked) {
    SCOPED_TRACE(o.what);
    ASSERT_TRUE(o.clicked.isValid());
    driver().click(o.clicked);
    ASSERT_TRUE(waitForIdText("listSyncProblem", o.reason));
    driver().frames(10);
    EXPECT_EQ(driver().status(), app::AppStatus::kOffline);
    EXPECT_EQ(selectedPartnerId(), 0);
    EXPECT_FALSE(driver().byId("connectPopup").isValid());
    EXPECT_EQ(ownListState()->availability, app::AvailabilityFilter::kAll);
    const Element line = driver().byId("listSyncProblem");
    const ElementGeometry::Rect box = ProgramDriver::rect(line);
    const ElementGeometry::Rect bar = ProgramDriver::rect(driver().byId("refreshButton"));
    EXPECT_GE(box.xy.y, bar.xy.y + bar.wh.y) << "under the top bar: " << ElementGeometry::describe(box);
    EXPECT_TRUE(ElementGeometry::inside(box, ProgramDriver::rect(driver().byId("productListView"))))
        << ElementGeometry::describe(box);
    EXPECT_EQ(ProgramDriver::colorProp(line, kProp<"textColor">), ProgramDriver::colorOf("#9aa3b5"))
        << "the hint's colour, not the failure's";
    const std::optional<fyrne::gfx::Image> window = fyrne::gfx::testing::readWindowImage(driver().sdlWindow());
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(TextInk(line, *window).in(box)) << "the reason is not drawn";
    driver().screenshot(std::string("offline-") + o.what);
  }
}

// The store's tab over the catalog in which every product can be downloaded.
class UiStoreTabTest : public ProductFlowsTest {
protected:
  static constexpr long long kPartner = CatalogScenario::kConnectedPartnerId;

  // What a card shows of its product's state.
  struct CardState {
    std::string version;
    std::string state;
    std::vector<std::string> buttons;  // the ids of the displayed buttons, in the card's order
    bool operator==(const CardState&) const = default;
  };
  friend void PrintTo(const CardState& card, std::ostream* out) {
    *out << "\"" << card.version << "\", \"" << card.state << "\", " << ::testing::PrintToString(card.buttons);
  }
  static CardState stateOf(const Element& card) {
    CardState shown{ProgramDriver::text(ProgramDriver::byId("productVersion", card)),
                    ProgramDriver::text(ProgramDriver::byId("productState", card)), {}};
    for (const char* id : {"productDownloadButton", "productUpdateButton", "productDownloadedButton",
                           "productContextButton"}) {
      if (displayedFlex(ProgramDriver::byId(id, card))) {
        shown.buttons.emplace_back(id);
      }
    }
    return shown;
  }

  fyrne::EntityId partner() {
    const std::optional<fyrne::EntityId> entity = partnerEntity(kPartner);
    EXPECT_TRUE(entity);
    return entity.value_or(fyrne::EntityId{0});
  }
  // Narrows the store's list to the product by its name, as a search in its tab does; the card,
  // once it has its parts.
  Element showStoreCard(const CatalogScenario::Product& product) {
    EXPECT_TRUE(driver().storage().patch<app::model::ProductListViewState>(
        partner(), [&](app::model::ProductListViewState& view) { view.textFilter = product.name; }));
    Element card;
    EXPECT_TRUE(driver().waitUntil("the store's card of " + product.name, [&] {
      card = driver().byId(cardId(product.variantId));
      return ProgramDriver::byId("productState", card).isValid() && shownCardIds().size() == 1;
    }));
    driver().frames(2);
    return card;
  }
  // The card shows `expected`; its buttons and texts lie inside it and inside the window.
  void expectCard(const Element& card, const CardState& expected) {
    EXPECT_EQ(stateOf(card), expected);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(driver().sdlWindow(), &width, &height);
    const ElementGeometry::Rect window{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};
    const ElementGeometry::Rect box = ProgramDriver::rect(card);
    std::vector<std::string> parts = expected.buttons;
    parts.insert(parts.end(), {"productVersion", "productState"});
    for (const std::string& id : parts) {
      const Element part = ProgramDriver::byId(id, card);
      if (id == "productState" && expected.state.empty()) {
        continue;
      }
      const ElementGeometry::Rect rect = ProgramDriver::rect(part);
      EXPECT_FALSE(ElementGeometry::empty(rect)) << id;
      EXPECT_TRUE(ElementGeometry::inside(rect, box)) << id << " " << ElementGeometry::describe(rect) << " outside the card "
                                                      << ElementGeometry::describe(box);
      EXPECT_TRUE(ElementGeometry::inside(rect, window)) << id << " " << ElementGeometry::describe(rect);
    }
  }
};

// After a restart the store's tab shows the installed products with their folder button and the
// installed version, from the first frame that shows them, as "My Products" does.
TEST_F(UiStoreTabTest, AfterARestartTheStoresTabShowsTheInstalledAndUpdatedProducts) {
  namespace Events = app::gui::DoravinEvents;
  ASSERT_NO_FATAL_FAILURE(signInWithEveryProductDownloadable());
  const std::vector<CatalogScenario::Product> all = CatalogScenario::products();
  const auto productOf = [&](long long id) {
    return *std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.variantId == id; });
  };
  const CatalogScenario::Product brushKit = productOf(509);   // installed at the store's 4.0.0
  const CatalogScenario::Product tapeOrgan = productOf(503);  // the store's 1.0.0, updated to 2.0.0
  const CatalogScenario::Product grandPiano = productOf(501);  // not installed
  request(brushKit.variantId, Events::DownloadProductEvent{});
  ASSERT_TRUE(driver().waitUntil("Brush Kit installed",
                                 [&] { return has<app::model::ProductInstalledTag>(product(brushKit.variantId)); },
                                 std::chrono::seconds(60)));
  ASSERT_FALSE(installAndUpdate(tapeOrgan.variantId).empty());

  const std::vector<std::string> installedButtons = {"productDownloadedButton", "productContextButton"};
  const std::vector<std::pair<CatalogScenario::Product, CardState>> cases = {
      {brushKit, {"4.0.0", "Installed", installedButtons}},
      {tapeOrgan, {"2.0.0", "Installed", installedButtons}},
      {grandPiano, {"1.4.0", "", {"productDownloadButton", "productContextButton"}}},
  };
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(kPartner)));
  ASSERT_TRUE(driver().waitUntil("the store's tab", [&] { return selectedPartnerId() == kPartner; }));
  for (const auto& [shown, expected] : cases) {
    SCOPED_TRACE(shown.name + " before the restart");
    expectCard(showStoreCard(shown), expected);
  }
  driver().screenshot("store-tab-before-restart");

  // The tab stays chosen, its list narrowed to the installed product.
  (void)showStoreCard(brushKit);
  driver().stop();
  ASSERT_TRUE(driver().start());
  Element first;
  ASSERT_TRUE(driver().waitUntil("the store's first card", [&] {
    first = driver().byId(cardId(brushKit.variantId));
    return ProgramDriver::byId("productState", first).isValid();
  }, std::chrono::seconds(60)));
  {
    SCOPED_TRACE("the first frame after the restart");
    EXPECT_EQ(stateOf(first), cases.front().second);
  }
  driver().screenshot("store-tab-first-frame");
  ASSERT_TRUE(waitForSyncedMainView());
  for (const auto& [shown, expected] : cases) {
    SCOPED_TRACE(shown.name + " after the restart");
    const Element card = showStoreCard(shown);
    expectCard(card, expected);
    driver().screenshot("store-tab-" + std::to_string(shown.variantId));
  }

  // The installed product's card opens its folder; the other one's asks where to download it.
  const Element brushCard = showStoreCard(brushKit);
  clickInView(ProgramDriver::byId("productDownloadedButton", brushCard));
  EXPECT_TRUE(waitForOpened(installPathOf(product(brushKit.variantId))));
  const Element pianoCard = showStoreCard(grandPiano);
  clickInView(ProgramDriver::byId("productDownloadButton", pianoCard));
  ASSERT_TRUE(waitForElement("downloadDialog"));
  EXPECT_EQ(ProgramDriver::text(inside(driver().byId("downloadDialog"), "popupTitle")), "Download Grand Piano Standard");
  driver().pressKey(SDLK_ESCAPE);
  EXPECT_TRUE(waitForGone("downloadDialog"));
}

}  // namespace
}  // namespace qeth::program::testing
