// The product browser's tabs and side bar: the connected partner's catalog with its group tree,
// the connect dialog of the partner the account is not connected to, and what a user finds after
// a restart: the list as it was left, a saved tab of a partner that is gone, and the offline
// browser.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/model/AppStatus.h"
#include "app/model/ProductBrowserViewState.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/gfx/Vector2.h"
#include "support/BrowserEndToEndTest.h"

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

  // Offline a tab click only starts going online: the status leaves kOffline for the connect
  // step, and neither the tab nor the list changes.
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)));
  ASSERT_TRUE(driver().waitUntil("going online", [&] { return driver().status() != app::AppStatus::kOffline; }));
  // The cloud is away: the connect step, or already its failure.
  const app::AppStatus status = driver().status();
  EXPECT_TRUE(status == app::AppStatus::kStartupConnect || status == app::AppStatus::kConnectionError)
      << "status " << static_cast<int>(status);
  EXPECT_EQ(selectedPartnerId(), 0);
  EXPECT_FALSE(driver().byId("connectPopup").isValid());
  EXPECT_EQ(ownListState()->availability, app::AvailabilityFilter::kAll);
  driver().screenshot("tab-click-offline");
}

}  // namespace
}  // namespace qeth::program::testing
