// The product list of the signed-in user's own catalog as the user works it: the cards with
// their facts and pictures, the search, the availability filter, the sort and the layout, and
// the refresh that shows the catalog sync while it runs.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL3/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/actions/catalog/SyncCatalog.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/TransformState.h"
#include "support/BrowserEndToEndTest.h"
#include "support/LoopbackHttpServer.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

class UiBrowserListTest : public BrowserEndToEndTest {
protected:
  // The card of `variantId` with its parts, which a card builds only once the grid displays it:
  // the wheel scrolls the list toward the card until it does; an invalid element when it did not.
  Element cardInView(long long variantId) {
    Element card;
    const bool shown = driver().waitUntil("the card of " + std::to_string(variantId) + " with its parts", [&] {
      card = ProgramDriver::byId(cardId(variantId), grid());
      if (!card.isValid()) {
        return false;
      }
      if (displayedFlex(card)) {
        return ProgramDriver::byId("productInfo", card).isValid();
      }
      // Up while the card comes before the first displayed one, else down.
      const std::vector<Element> children = ProgramDriver::children(grid());
      const auto at = std::find(children.begin(), children.end(), card);
      const auto first = std::find_if(children.begin(), children.end(), &displayedFlex);
      driver().scroll(grid(), first != children.end() && at < first ? 1.0f : -1.0f);
      driver().frames(3);
      return false;
    }, std::chrono::seconds(20));
    return shown ? card : Element();
  }

  // The card of `product` shows its name, brand, version and size.
  void expectCardTexts(const Product& product, const std::string& version) {
    SCOPED_TRACE(product.name);
    const Element card = cardInView(product.variantId);
    ASSERT_TRUE(card.isValid());
    EXPECT_EQ(partText(card, "productName"), product.name + " Standard");
    EXPECT_EQ(partText(card, "productBrand"), product.brand);
    EXPECT_EQ(partText(card, "productVersion"), version);
    EXPECT_EQ(partText(card, "productSize"), sizeText(product.extractedSize));
    EXPECT_EQ(partText(card, "productDate"), dateText(CatalogScenario::releaseDate(product.variantId)));
  }

  // The sign-in, then the catalog's next answer offers the installed product's newer version,
  // fetched as a sync of the own catalog fetches it.
  void signInAndReceiveTheUpdate() {
    ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
    const std::optional<fyrne::EntityId> installed = ownProduct(CatalogScenario::kInstalledVariantId);
    ASSERT_TRUE(installed);
    ASSERT_TRUE(driver().system().actionRunner().run(fyrne::Any(app::actions::SyncCatalog{}), driver().dataRoot()));
    ASSERT_TRUE(driver().waitUntil("the update of the installed product", [&] {
      return has<app::model::ProductUpdateAvailableTag>(*installed) && synced(driver().dataRoot()) &&
             driver().system().actionRunner().queueSize("app") == 0;
    }, std::chrono::seconds(60)));
  }

  // The top bar's count, once the list has settled.
  void expectCount(std::size_t count) {
    ASSERT_TRUE(waitForIdText("itemCount", countText(count)));
    EXPECT_EQ(ProgramDriver::prop<std::int32_t>(grid(), kProp<"qeth.itemCount">), static_cast<std::int32_t>(count));
  }
};

bool isBass(const CatalogScenario::Product& product) { return product.name.find("Bass") != std::string::npos; }
bool isInstalled(const CatalogScenario::Product& product) {
  return product.variantId == CatalogScenario::kInstalledVariantId;
}

// The scenario's products ordered by `before`, ties by name (the list's own tie-break).
std::vector<CatalogScenario::Product> sortedBy(
    const std::function<bool(const CatalogScenario::Product&, const CatalogScenario::Product&)>& before,
    bool descending) {
  std::vector<CatalogScenario::Product> products = CatalogScenario::products();
  std::stable_sort(products.begin(), products.end(), [&](const auto& a, const auto& b) {
    return before(a, b) || (!before(b, a) && a.name < b.name);
  });
  if (descending) {
    std::reverse(products.begin(), products.end());
  }
  return products;
}

TEST_F(UiBrowserListTest, CardsSearchAvailabilitySortAndLayoutOfTheOwnCatalog) {
  const fyrne::net::test::LoopbackHttpServer plainServer;
  catalogToServe().plainPictureFolder = plainServer.url("/pictures");
  catalogToServe().offerUpdate = true;
  ASSERT_NO_FATAL_FAILURE(signInAndReceiveTheUpdate());
  const std::vector<CatalogScenario::Product> all = CatalogScenario::products();

  // After the sign-in: the own tab, every product a card with its facts, the pictures from nginx,
  // and for the plain address the placeholder without a request to its server.
  ASSERT_TRUE(waitForView("productBrowser"));
  EXPECT_EQ(selectedPartnerId(), 0);
  EXPECT_TRUE(driver().byText("My Products", part("tabBar", "0")).isValid()) << "the own tab reads \"My Products\"";
  ASSERT_TRUE(waitForCards("every product as a card", cardIds(all)));
  ASSERT_NO_FATAL_FAILURE(expectCount(all.size()));
  for (const CatalogScenario::Product& product : all) {
    const std::string version =
        isInstalled(product) ? product.version + " \u2192 " + CatalogScenario::kUpdateVersion : product.version;
    ASSERT_NO_FATAL_FAILURE(expectCardTexts(product, version));
  }
  EXPECT_EQ(partText(cardInView(CatalogScenario::kInstalledVariantId), "productState"), "Update available");
  driver().screenshot("signed-in");
  ASSERT_NO_FATAL_FAILURE(expectPictures(all, {CatalogScenario::kPlainPictureVariantId},
                                         [&](const std::string& text) { search(text); }));
  ASSERT_TRUE(waitForCards("every product again", cardIds(all)));
  EXPECT_TRUE(plainServer.records().empty()) << "the plain picture address was requested";

  // Search: the bass products, all again, none.
  struct SearchStep {
    const char* typed;
    std::vector<CatalogScenario::Product> cards;
    const char* emptyText;  // the empty list's text, or none
  };
  const SearchStep searches[] = {
      {"bass", productsWhere(isBass), nullptr},
      {"", all, nullptr},
      {"no such thing", {}, "No products match your search."},
      {"", all, nullptr},
  };
  for (const SearchStep& step : searches) {
    SCOPED_TRACE(std::string("search \"") + step.typed + "\"");
    search(step.typed);
    ASSERT_TRUE(waitForCards(std::string("the cards for \"") + step.typed + "\"", cardIds(step.cards)));
    if (step.emptyText != nullptr) {
      EXPECT_TRUE(waitForIdText("emptyListText", step.emptyText));
    } else {
      ASSERT_NO_FATAL_FAILURE(expectCount(step.cards.size()));
      EXPECT_FALSE(driver().byId("emptyListText").isValid()) << "the empty list's text shows beside cards";
    }
    driver().screenshot(std::string("search-") + (*step.typed != 0 ? step.typed : "cleared"));
  }
  EXPECT_EQ(ownListState()->textFilter, "");

  // Availability: each entry with its text and the products it keeps; the update badge counts one.
  EXPECT_EQ(ProgramDriver::text(part("availabilityFilter", "updateBadge")), "1");
  struct AvailabilityStep {
    const char* entry;
    const char* text;
    std::vector<CatalogScenario::Product> cards;
  };
  const AvailabilityStep entries[] = {
      {"1", "Downloaded", productsWhere(isInstalled)},
      {"2", "Available for Download", productsWhere([](const auto& p) { return !isInstalled(p); })},
      {"3", "Available Update", productsWhere(isInstalled)},
      {"0", "All", all},
  };
  for (const AvailabilityStep& step : entries) {
    SCOPED_TRACE(step.text);
    EXPECT_TRUE(driver().byText(step.text, part("availabilityFilter", step.entry)).isValid())
        << "entry " << step.entry << " does not read \"" << step.text << "\"";
    ASSERT_TRUE(clickEntry("availabilityFilter", step.entry));
    ASSERT_TRUE(waitForCards(std::string("the cards of \"") + step.text + "\"", cardIds(step.cards)));
    ASSERT_NO_FATAL_FAILURE(expectCount(step.cards.size()));
    driver().screenshot(std::string("availability-") + step.entry);
  }

  // Sort: the pop-up's items; by size, by name, then the other way round.
  driver().click(driver().byId("sortButton"));
  ASSERT_TRUE(driver().waitUntil("the sort pop-up", [&] { return driver().byId("sortMenu").isValid(); }));
  std::vector<std::string> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(ProgramDriver::text(part("sortMenu", "sortItem-" + std::to_string(i))));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Name", "Release Date", "Size", "Brand"}));
  driver().screenshot("sort-menu");
  driver().pressKey(SDLK_ESCAPE);
  ASSERT_TRUE(driver().waitUntil("the sort pop-up closed", [&] { return !driver().byId("sortMenu").isValid(); }));
  const auto bySize = [](const auto& a, const auto& b) { return a.extractedSize < b.extractedSize; };
  const auto byName = [](const auto&, const auto&) { return false; };
  struct SortStep {
    const char* item;  // the pop-up's item to choose, or none for the order toggle
    const char* label;
    std::vector<CatalogScenario::Product> cards;
  };
  const SortStep sorts[] = {
      {"sortItem-2", "sort by: Size", sortedBy(bySize, false)},
      {"sortItem-0", "sort by: Name", sortedBy(byName, false)},
      {nullptr, "sort by: Name", sortedBy(byName, true)},
      {nullptr, "sort by: Name", sortedBy(byName, false)},
  };
  for (const SortStep& step : sorts) {
    SCOPED_TRACE(std::string(step.item != nullptr ? step.item : "order toggle") + " " + step.label);
    if (step.item != nullptr) {
      driver().click(driver().byId("sortButton"));
      ASSERT_TRUE(driver().waitUntil("the sort pop-up", [&] { return driver().byId("sortMenu").isValid(); }));
      driver().click(part("sortMenu", step.item));
      ASSERT_TRUE(driver().waitUntil("the sort pop-up closed", [&] { return !driver().byId("sortMenu").isValid(); }));
    } else {
      driver().click(driver().byId("sortOrderButton"));
    }
    ASSERT_TRUE(waitForIdText("sortButton", step.label));
    ASSERT_TRUE(waitForCards("the sorted cards", cardIds(step.cards), true));
    driver().screenshot(std::string("sorted-") + (step.item != nullptr ? step.item : "toggled"));
  }

  // Layout: rows 54 high in one column, then cards of 264 x 312 in wrapping rows again.
  struct LayoutStep {
    const char* entry;
    bool rows;
  };
  for (const LayoutStep step : {LayoutStep{"1", true}, LayoutStep{"0", false}}) {
    SCOPED_TRACE(step.rows ? "rows" : "cards");
    ASSERT_TRUE(clickEntry("layoutSwitch", step.entry));
    // The list's width inside its paddings, which keep the rows clear of the scroll bar.
    const float gridWidth = grid().getTransform().paddingRect.wh.x;
    std::optional<fyrne::gfx::Vector2<int>> itemSize;
    ASSERT_TRUE(driver().waitUntil("the item size of the layout", [&] {
      itemSize = ProgramDriver::prop<fyrne::gfx::Vector2<int>>(grid(), kProp<"qeth.cardGrid.itemSize">);
      return itemSize && (step.rows ? itemSize->y == 54 : itemSize->x == 264 && itemSize->y == 312);
    })) << (itemSize ? std::to_string(itemSize->x) + " x " + std::to_string(itemSize->y) : "no item size")
        << ", the view state's layout " << static_cast<int>(ownListState()->layout);
    EXPECT_EQ(ProgramDriver::prop<fyrne::gui::FlexWrap>(grid(), kProp<"flexWrap">),
              step.rows ? fyrne::gui::FlexWrap::kNoWrap : fyrne::gui::FlexWrap::kWrap);
    driver().frames(3);
    int measured = 0;
    float lastTop = -1;
    for (const Element& child : ProgramDriver::children(grid())) {
      if (!displayedFlex(child)) {
        continue;
      }
      const fyrne::gfx::Rect<float> box = ProgramDriver::rect(child);
      EXPECT_NEAR(box.wh.y, step.rows ? 54.0F : 312.0F, 0.5F) << child.id();
      // A row is as wide as the list.
      EXPECT_NEAR(box.wh.x, step.rows ? gridWidth : 264.0F, 1.0F) << child.id();
      if (step.rows) {
        EXPECT_GT(box.xy.y, lastTop) << "rows stack in one column";
        lastTop = box.xy.y;
      }
      ++measured;
    }
    EXPECT_GT(measured, 0);
    driver().screenshot(step.rows ? "layout-rows" : "layout-cards");
  }
}

// The refresh of the connected partner's catalog, whose sync state the button follows: the
// cloud holds the sync's first answer until the test releases it.
TEST_F(UiBrowserListTest, TheRefreshShowsTheSyncWhileTheCloudHoldsItsAnswerAndThenTheNewProduct) {
  catalogToServe().holdRefresh = true;
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
  const std::vector<CatalogScenario::Product> all = CatalogScenario::products();
  ASSERT_TRUE(waitForCards("every product as a card", cardIds(all)));
  ASSERT_NO_FATAL_FAILURE(expectCount(all.size()));
  // The state lines of the own catalog: the installed product, and none for the others.
  for (const CatalogScenario::Product& product : all) {
    const Element state = ProgramDriver::byId("productState", cardInView(product.variantId));
    if (isInstalled(product)) {
      EXPECT_EQ(ProgramDriver::text(state), "Installed");
    } else {
      EXPECT_TRUE(ProgramDriver::text(state).empty() && !displayedFlex(state)) << product.name;
    }
  }

  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)));
  ASSERT_TRUE(driver().waitUntil("the partner's tab", [&] {
    return selectedPartnerId() == CatalogScenario::kConnectedPartnerId && driver().byId("groupTree").isValid();
  }));
  ASSERT_TRUE(waitForCards("the partner's catalog", cardIds(all)));
  const Element button = driver().byId("refreshButton");
  ASSERT_TRUE(button.isValid());
  EXPECT_FALSE(disabled(button));
  EXPECT_FALSE(driver().byId("refreshLabel").isValid());
  EXPECT_FALSE(driver().byId("refreshSpinner").isValid());
  driver().screenshot("before-refresh");
  // The held answer is the next count the partner's catalog asks for: the sign-in asked once.
  std::size_t counts = 0;
  for (const nlohmann::json& request : servers().api().requestsTo("/client/api/v4/productvariants/details")) {
    const nlohmann::json body = nlohmann::json::parse(request.at("body").get<std::string>(), nullptr, false);
    counts += body.is_object() && body.value("pageSize", -1) == 0 &&
              body.value("partnerId", 0LL) == CatalogScenario::kConnectedPartnerId;
  }
  ASSERT_EQ(counts, 1U);

  driver().click(button);
  ASSERT_TRUE(driver().waitUntil("the refresh running", [&] {
    return disabled(driver().byId("refreshButton")) && driver().byId("refreshSpinner").isValid() &&
           ProgramDriver::text(driver().byId("refreshLabel")) == "Updating..." && !driver().byId("itemCount").isValid();
  })) << "label \"" << ProgramDriver::text(driver().byId("refreshLabel")) << "\"";
  // The spinner turns: its rotation changes from frame to frame.
  const auto angle = [&] {
    const auto value = driver().byId("refreshSpinner").getProp(kProp<"rotateZ">).tryConvert<fyrne::gui::Angle>();
    return value ? value->value : -1.0F;
  };
  const float first = angle();
  EXPECT_TRUE(driver().waitUntil("the spinner turning", [&] { return angle() != first; }, std::chrono::seconds(5)));
  driver().screenshot("refresh-held");
  // Clicks while it runs change nothing.
  driver().click(driver().byId("refreshButton"));
  driver().frames(3);
  EXPECT_TRUE(disabled(driver().byId("refreshButton")));
  EXPECT_EQ(ProgramDriver::text(driver().byId("refreshLabel")), "Updating...");

  servers().api().release(CatalogScenario::kRefreshHold);
  std::vector<CatalogScenario::Product> after = all;
  after.push_back(CatalogScenario::addedProduct());
  ASSERT_TRUE(waitForCards("the added product among the cards", cardIds(after)));
  ASSERT_TRUE(driver().waitUntil("the refresh ended", [&] {
    return !disabled(driver().byId("refreshButton")) && !driver().byId("refreshSpinner").isValid() &&
           !driver().byId("refreshLabel").isValid() && driver().byId("itemCount").isValid();
  }));
  ASSERT_NO_FATAL_FAILURE(expectCount(after.size()));
  ASSERT_NO_FATAL_FAILURE(expectCardTexts(CatalogScenario::addedProduct(), CatalogScenario::addedProduct().version));
  driver().screenshot("refreshed");

  // The own catalog merges the added product too.
  ASSERT_TRUE(clickEntry("tabBar", "0"));
  ASSERT_TRUE(waitForCards("the added product in the own catalog", cardIds(after)));
  driver().screenshot("own-catalog-after-refresh");
}

}  // namespace
}  // namespace qeth::program::testing
