// The product browser of the main document: the tab bar over the partners below the data root,
// the catalog it chooses from the selected partner id, the side bar's availability entries and
// the partner's product group tree.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/TreeViewNodeCollapsedTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "support/AppDocumentTest.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::EntityId;
using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

class UiProductBrowserTest : public testing::AppDocumentTest {
protected:
  void SetUp() override {
    AppDocumentTest::SetUp();
    setStatus(AppStatus::kOnline);
  }
  void TearDown() override {
    for (const testing::LogLine& line : m_log.lines()) {
      EXPECT_FALSE(line.logger == "script" && line.level >= fyrne::LogLevel::kWarning) << line;
    }
    AppDocumentTest::TearDown();
  }

  // A partner entity below the data root; `connected` gives it the user's account there.
  EntityId addPartner(long long id, const std::string& name, std::optional<std::string> picture, bool connected) {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, m_root));
    cloud::model::Partner partner;
    partner.id = id;
    partner.displayName = name;
    partner.horizontalThumbnailUrl = std::move(picture);
    EXPECT_TRUE(storage().assignOrUpdate(entity, partner));
    if (connected) {
      EXPECT_TRUE(storage().assignOrUpdate(entity, cloud::model::PartnerUserAssociation{id, "user@example.com", "user"}));
    }
    return entity;
  }
  EntityId addGroup(EntityId partner, long long id, const std::string& name, int sortWeight,
                    std::optional<long long> parentId = std::nullopt) {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, partner));
    EXPECT_TRUE(storage().assignOrUpdate(entity, cloud::model::ProductGroup{id, name, sortWeight, parentId}));
    return entity;
  }

  long long selectedPartnerId() {
    const auto id = storage().getField<&model::ProductBrowserViewState::selectedPartnerId>(m_root);
    return id ? *id : -1;
  }
  void selectPartner(long long id) {
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::ProductBrowserViewState{id}));
    settle();
  }
  EntityId listEntity() {
    return byId("productListView").getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0});
  }
  void click(const Element& element) {
    ASSERT_TRUE(element.isValid());
    element.dispatchEvent(fyrne::gui::events::MouseClickEvent{});
    settle();
  }
  static Element find(const Element& parent, std::string_view id, bool recursive) {
    return parent.children().findById(id, recursive);
  }
  static std::vector<std::string> childIds(const Element& parent) {
    std::vector<std::string> ids;
    for (const Element child : parent.children()) {
      ids.push_back(child.id());
    }
    return ids;
  }
  static bool displayed(const Element& element) {
    return element.getProp(kProp<"display">).tryConvert<fyrne::gui::Display>() != fyrne::gui::Display::kNone;
  }
  static bool flag(const Element& element, fyrne::gui::PropId prop) {
    return element.getProp(prop).tryConvert<bool>().value_or(false);
  }
  template <typename Tag>
  bool has(EntityId entity) {
    return storage().has(entity, fyrne::typeInfo<Tag>().id);
  }

  // No script fails while the browser works.
  testing::LogCapture m_log;
};

// The tabs follow the partners in the cloud's order (the sync stores them from the list's end),
// show a partner's picture only for an https address, and a click selects, asks to connect or
// only asks to go online.
TEST_F(UiProductBrowserTest, TabsFollowThePartnersAndTheirClicksSelectOrConnectAndOfflineStayOffline) {
  const EntityId beta = addPartner(12, "Beta", std::string("http://pictures.example/beta.png"), false);
  const EntityId alpha = addPartner(9, "Alpha", std::string("https://pictures.example/alpha.png"), true);
  settle();
  const Element bar = byId("tabBar");
  ASSERT_EQ(childIds(bar), (std::vector<std::string>{"0", "9", "12"}));
  EXPECT_EQ(text(find(bar, "0", true).children().at(0)), "My Products");
  const Element alphaTab = find(bar, "9", false);
  const Element betaTab = find(bar, "12", false);
  EXPECT_TRUE(displayed(alphaTab.children().at(0)));
  EXPECT_EQ(alphaTab.children().at(0).getProp(kProp<"path">).tryConvert<std::string>(),
            "https://pictures.example/alpha.png");
  EXPECT_FALSE(displayed(alphaTab.children().at(1)));
  EXPECT_FALSE(displayed(betaTab.children().at(0))) << "no picture from a plain http address";
  EXPECT_TRUE(displayed(betaTab.children().at(1)));
  EXPECT_EQ(text(betaTab.children().at(1)), "Beta");
  EXPECT_TRUE(flag(find(bar, "0", false), kProp<"selected">));

  struct Step {
    const char* tab;
    AppStatus status;
    long long selected;  // the selected partner id afterwards
    bool popup;          // the connect dialog opened
  };
  for (const Step& step : {Step{"9", AppStatus::kOnline, 9, false}, Step{"12", AppStatus::kOnline, 9, true},
                           Step{"0", AppStatus::kOnline, 0, false}, Step{"9", AppStatus::kOffline, 0, false},
                           Step{"12", AppStatus::kOffline, 0, false}}) {
    SCOPED_TRACE(std::string(step.tab) + " status " + std::to_string(static_cast<int>(step.status)));
    setStatus(step.status);
    const Element tab = find(byId("tabBar"), step.tab, false);
    ASSERT_TRUE(tab.isValid());
    tab.dispatchEvent(fyrne::gui::events::MouseClickEvent{});
    // Offline, a store's tab stays unselected and the program offline: the list's line says why.
    EXPECT_EQ(storage().getField<&model::AppState::status>(m_root).value(), step.status);
    system().actionRunner().cancelQueue("app", true);
    setStatus(step.status);
    EXPECT_EQ(selectedPartnerId(), step.selected);
    EXPECT_TRUE(flag(find(byId("tabBar"), std::to_string(step.selected), false), kProp<"selected">));
    const Element popup = byId("connectPopup");
    EXPECT_EQ(popup.isValid(), step.popup);
    if (popup.isValid()) {
      EXPECT_EQ(text(find(popup, "popupTitle", true)), "Connect your Beta account");
      EXPECT_EQ(text(find(popup, "popupConfirm", true)), "Connect");
      fyrne::gui::events::KeyDownEvent escape;
      escape.keyCode = fyrne::gui::KeyCode::kEscape;
      popup.dispatchEvent(escape);
      settle();
      EXPECT_FALSE(byId("connectPopup").isValid());
    }
  }

  // A partner that goes takes its tab along.
  ASSERT_TRUE(storage().destroy(beta));
  settle();
  EXPECT_EQ(childIds(byId("tabBar")), (std::vector<std::string>{"0", "9"}));
  (void)alpha;
}

// The list shows the catalog the selected id names and the side bar its kind; an id that names
// no partner logs the error and keeps the list's catalog until such a partner arrives.
TEST_F(UiProductBrowserTest, TheSelectedIdChoosesTheCatalogAndAMissingPartnerIsLogged) {
  const EntityId alpha = addPartner(9, "Alpha", std::nullopt, true);
  settle();
  EXPECT_EQ(listEntity(), m_root);
  EXPECT_TRUE(byId("availabilityFilter").isValid());
  EXPECT_FALSE(byId("groupTree").isValid());

  selectPartner(9);
  EXPECT_EQ(listEntity(), alpha);
  EXPECT_TRUE(byId("groupTree").isValid());
  EXPECT_FALSE(byId("availabilityFilter").isValid()) << "both kinds never show together";
  EXPECT_TRUE(flag(find(byId("tabBar"), "9", false), kProp<"selected">));

  selectPartner(0);
  EXPECT_EQ(listEntity(), m_root);
  testing::LogCapture log;
  selectPartner(77);
  EXPECT_EQ(listEntity(), m_root);
  EXPECT_TRUE(byId("availabilityFilter").isValid());
  const std::vector<testing::LogLine> lines = log.linesOf("script.app");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].level, fyrne::LogLevel::kError);
  EXPECT_NE(lines[0].text.find("ERROR: no partnerEntity found"), std::string::npos) << lines[0].text;

  const EntityId late = addPartner(77, "Gamma", std::nullopt, true);
  settle();
  EXPECT_EQ(listEntity(), late);
}

// Values saved before the browser is built count as later changes do: a missing partner is
// logged and the own catalog shows with its entry of the saved availability selected.
TEST_F(UiProductBrowserTest, ValuesSavedBeforeTheBrowserIsBuiltApply) {
  setStatus(AppStatus::kAuthError);
  ASSERT_FALSE(byId("productBrowser").isValid());
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::ProductBrowserViewState{77}));
  model::ProductListViewState list;
  list.availability = AvailabilityFilter::kInstalled;
  ASSERT_TRUE(storage().assignOrUpdate(m_root, list));
  testing::LogCapture log;
  setStatus(AppStatus::kOnline);

  ASSERT_TRUE(byId("productBrowser").isValid());
  EXPECT_EQ(listEntity(), m_root);
  const std::vector<testing::LogLine> lines = log.linesOf("script.app");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_NE(lines[0].text.find("ERROR: no partnerEntity found"), std::string::npos) << lines[0].text;
  const Element entries = byId("availabilityFilter");
  EXPECT_TRUE(flag(find(entries, "1", false), kProp<"selected">));
  EXPECT_FALSE(flag(find(entries, "0", false), kProp<"selected">));
}

// The availability entries follow and write the own catalog's filter, the two that need the
// service are disabled offline, and the badge counts the products with an update.
TEST_F(UiProductBrowserTest, AvailabilityEntriesFollowTheFilterAndTheBadgeCountsUpdates) {
  const Element entries = byId("availabilityFilter");
  ASSERT_EQ(childIds(entries), (std::vector<std::string>{"0", "1", "2", "3"}));
  const std::vector<std::string> texts{"All", "Downloaded", "Available for Download", "Available Update"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(text(entries.children().at(i).children().at(0)), texts[static_cast<std::size_t>(i)]);
  }
  const auto availability = [&] {
    const auto value = storage().getField<&model::ProductListViewState::availability>(m_root);
    return value ? std::optional<AvailabilityFilter>(*value) : std::nullopt;
  };
  const auto entry = [&](const char* id) { return find(byId("availabilityFilter"), id, false); };

  click(entry("3"));
  EXPECT_EQ(availability(), AvailabilityFilter::kUpdateAvailable);
  EXPECT_TRUE(flag(entry("3"), kProp<"selected">));
  ASSERT_TRUE(storage().setField(m_root, fyrne::typeInfo<model::ProductListViewState>().getField("availability"),
                                 fyrne::Any(AvailabilityFilter::kInstalled)));
  settle();
  EXPECT_TRUE(flag(entry("1"), kProp<"selected">));
  EXPECT_FALSE(flag(entry("3"), kProp<"selected">));

  setStatus(AppStatus::kOffline);
  EXPECT_TRUE(flag(entry("2"), kProp<"disabled">));
  EXPECT_TRUE(flag(entry("3"), kProp<"disabled">));
  EXPECT_FALSE(flag(entry("1"), kProp<"disabled">));
  click(entry("2"));
  EXPECT_EQ(availability(), AvailabilityFilter::kInstalled) << "a disabled entry changes nothing";
  click(entry("0"));
  EXPECT_EQ(availability(), AvailabilityFilter::kAll);
  setStatus(AppStatus::kOnline);
  EXPECT_FALSE(flag(entry("2"), kProp<"disabled">));

  const Element badge = byId("updateBadge");
  EXPECT_FALSE(displayed(badge));
  std::vector<EntityId> products;
  for (int i = 0; i < 3; ++i) {
    products.push_back(storage().create());
    ASSERT_TRUE(storage().setParent(products.back(), m_root));
  }
  ASSERT_TRUE(storage().assignOrUpdate(products[0], model::ProductUpdateAvailableTag{}));
  ASSERT_TRUE(storage().assignOrUpdate(products[2], model::ProductUpdateAvailableTag{}));
  settle();
  EXPECT_TRUE(displayed(badge));
  EXPECT_EQ(text(badge), "2");
  ASSERT_TRUE(storage().remove(products[0], fyrne::typeInfo<model::ProductUpdateAvailableTag>().id));
  ASSERT_TRUE(storage().destroy(products[2]));
  settle();
  EXPECT_FALSE(displayed(badge));
}

// The group tree nests the groups by parent id and orders siblings by sort weight; a toggle
// collapses a node's descendants, a click on a name selects its group, and "Clear" clears all.
TEST_F(UiProductBrowserTest, TheGroupTreeNestsOrdersCollapsesAndSelects) {
  const EntityId alpha = addPartner(9, "Alpha", std::nullopt, true);
  const EntityId drums = addGroup(alpha, 1, "Drums", 2);
  const EntityId bass = addGroup(alpha, 2, "Bass", 1);
  addGroup(alpha, 21, "Synth Bass", 5, 2);
  const EntityId electric = addGroup(alpha, 22, "Electric Bass", 3, 2);
  addGroup(alpha, 221, "Fretless", 0, 22);
  addGroup(alpha, 3, "Orphan", 0, 999);
  addGroup(alpha, 5, "Loop A", 9, 6);  // a parent cycle still shows, once each
  addGroup(alpha, 6, "Loop B", 9, 5);
  selectPartner(9);

  const Element tree = byId("groupTree");
  ASSERT_TRUE(tree.isValid());
  struct Node {
    std::string id;
    double indent;
  };
  const std::vector<Node> expected{{"group-3", 0},  {"group-2", 0}, {"group-22", 1}, {"group-221", 2},
                                   {"group-21", 1}, {"group-1", 0}, {"group-5", 0},  {"group-6", 1}};
  std::vector<std::string> order;
  for (const Node& node : expected) {
    order.push_back(node.id);
  }
  ASSERT_EQ(childIds(tree), order);
  for (const Node& node : expected) {
    SCOPED_TRACE(node.id);
    const Element element = find(tree, node.id, false);
    EXPECT_EQ(element.getProp(kProp<"qeth.treeIndent">).tryConvert<double>(), node.indent);
    EXPECT_TRUE(displayed(element));
  }
  EXPECT_EQ(text(find(tree, "group-22", false).children().at(2)), "Electric Bass");
  EXPECT_TRUE(find(tree, "groupToggle-2", true).isValid());
  EXPECT_FALSE(find(tree, "groupToggle-21", true).isValid()) << "a leaf has no toggle";

  click(find(tree, "groupToggle-2", true));
  EXPECT_TRUE(has<model::TreeViewNodeCollapsedTag>(bass));
  EXPECT_TRUE(flag(find(tree, "group-2", false), kProp<"qeth.collapsed">));
  for (const char* hidden : {"group-22", "group-221", "group-21"}) {
    EXPECT_FALSE(displayed(find(tree, hidden, false))) << hidden;
  }
  EXPECT_TRUE(displayed(find(tree, "group-1", false)));
  click(find(tree, "groupToggle-2", true));
  EXPECT_FALSE(has<model::TreeViewNodeCollapsedTag>(bass));
  EXPECT_TRUE(displayed(find(tree, "group-221", false)));

  // The name lets pointer events through to its node.
  click(find(tree, "group-22", false));
  click(find(tree, "group-1", false));
  EXPECT_TRUE(has<model::TreeViewNodeSelectedTag>(electric));
  EXPECT_TRUE(has<model::TreeViewNodeSelectedTag>(drums));
  EXPECT_TRUE(flag(find(tree, "group-22", false), kProp<"selected">));
  EXPECT_FALSE(has<model::TreeViewNodeSelectedTag>(bass));
  click(find(tree, "group-1", false));
  EXPECT_FALSE(has<model::TreeViewNodeSelectedTag>(drums));

  click(byId("clearGroups"));
  EXPECT_FALSE(has<model::TreeViewNodeSelectedTag>(electric));
  EXPECT_FALSE(flag(find(tree, "group-22", false), kProp<"selected">));
}

}  // namespace
}  // namespace qeth::app
