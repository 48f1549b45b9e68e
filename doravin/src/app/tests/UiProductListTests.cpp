// The product list view of the resource archive in a DOM of the application's runtime, on a
// catalog built in the storage: the cards' texts for each set of tags, the empty-list text, the
// count, the refresh button's labels, and the texts' helper module on its own.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/ListSortOrder.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "common/model/SortPosition.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "script/GuiScriptConversions.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/gui/events/ValueChangeEvent.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppDocumentTest.h"
#include "support/ChunkCases.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

// The main view's product list, shown for the own catalog once the status is kOffline. The test
// reaches it through the document's script state as `view`, its modules found as the main
// document finds them.
class UiProductListTest : public testing::AppDocumentTest {
protected:
  void SetUp() override {
    AppDocumentTest::SetUp();
    // A window's size, so that layout passes run and the grid publishes its count.
    m_dom->setViewport({1280.0F, 800.0F}, 1.0F);
    ASSERT_NO_FATAL_FAILURE(setStatus(AppStatus::kOffline));
    settle();
    m_log = std::make_unique<testing::LogCapture>();
    m_script = documentScript();
    ASSERT_TRUE(m_script != nullptr);
    const Element view = byId("productListView");
    ASSERT_TRUE(view.isValid());
    setGlobal(*m_script, "view", view);
  }
  void TearDown() override {
    m_script.reset();
    m_log.reset();
    AppDocumentTest::TearDown();
  }

  static Element within(const Element& parent, const char* id) { return parent.children().findById(id, true); }
  static bool shown(const Element& element) {
    return element.getProp(kProp<"display">).tryConvert<fyrne::gui::Display>() != fyrne::gui::Display::kNone;
  }

  // A product of the own catalog that passes the filters.
  fyrne::EntityId addProduct(long long variantId, const std::string& name, std::optional<std::string> variantName,
                             unsigned long long size, int position) {
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, m_root));
    model::ProductVariant variant;
    variant.variantId = variantId;
    variant.productName = name;
    variant.variantName = std::move(variantName);
    variant.brandName = "Brand " + std::to_string(variantId);
    variant.latestVersion = "2.0.0";
    variant.totalExtractedSize = fyrne::ByteSize(size);
    // 2024-03-05 12:00:00 UTC.
    variant.earliestReleaseDate = fyrne::TimePoint(std::chrono::seconds(1709640000));
    EXPECT_TRUE(storage().assignOrUpdate(entity, variant));
    EXPECT_TRUE(storage().assignOrUpdate(entity, common::model::SortPosition{position}));
    EXPECT_TRUE(storage().assignOrUpdate(entity, model::ProductIncludedByFiltersTag{}));
    return entity;
  }

  void expectNoScriptErrors() {
    for (const testing::LogLine& line : m_log->lines()) {
      EXPECT_FALSE(line.logger.starts_with("script")) << line.logger << ": " << line.text;
    }
  }
  std::string eval(const std::string& code) { return fyrne::script::test::evalChunk(m_script->L(), code); }

  std::shared_ptr<fyrne::script::ScriptState> m_script;
  std::unique_ptr<testing::LogCapture> m_log;
};

TEST_F(UiProductListTest, TheViewShowsItsBarAndAnEmptyCatalog) {
  const Element view = byId("productListView");
  ASSERT_TRUE(view.isValid());
  EXPECT_TRUE(byId("listTopBar").isValid());
  EXPECT_EQ(text(byId("sortButton")), "sort by: Name");
  EXPECT_EQ(text(byId("emptyListText")), "No products yet.");
  EXPECT_EQ(text(byId("itemCount")), "0 products");
  expectNoScriptErrors();
}

// Each set of records gives its version and state line; the texts come from the records, and a
// tag added later shows without a new card.
TEST_F(UiProductListTest, CardsShowTheProductsFactsAndTheirStateFromTheTags) {
  struct Case {
    const char* label;
    bool installed;
    bool update;
    bool offered;
    const char* version;
    const char* state;
    std::vector<std::string> buttons;  // the displayed buttons of the action area, in order
  };
  const Case cases[] = {
      {"offered, not installed", false, false, true, "2.0.0", "", {"productDownloadButton", "productContextButton"}},
      {"installed", true, false, true, "1.0.0", "Installed", {"productDownloadedButton", "productContextButton"}},
      {"installed with an update", true, true, true, "1.0.0 \u2192 2.1.0", "Update available",
       {"productUpdateButton", "productDownloadedButton", "productContextButton"}},
      {"no longer offered", false, false, false, "2.0.0", "Not available", {"productContextButton"}},
      {"installed, no longer offered", true, false, false, "1.0.0", "Installed",
       {"productDownloadedButton", "productContextButton"}},
  };
  long long variantId = 500;
  std::vector<fyrne::EntityId> entities;
  for (const Case& c : cases) {
    ++variantId;
    const fyrne::EntityId entity = addProduct(variantId, "Bass " + std::to_string(variantId), "Deluxe",
                                              1'500'000'000ULL, static_cast<int>(entities.size()));
    entities.push_back(entity);
    if (c.offered) {
      model::AvailableProductVariantVersion offered;
      offered.variantId = variantId;
      offered.version.versionStr = "2.1.0";
      ASSERT_TRUE(storage().assignOrUpdate(entity, offered));
    }
    if (c.installed) {
      model::LocalProductVariant local;
      local.variantId = variantId;
      local.versionStr = "1.0.0";
      ASSERT_TRUE(storage().assignOrUpdate(entity, local));
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductInstalledTag{}));
    }
    if (c.update) {
      ASSERT_TRUE(storage().assignOrUpdate(entity, model::ProductUpdateAvailableTag{}));
    }
  }
  settle();
  const Element grid = byId("productList");
  ASSERT_EQ(grid.children().size(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(grid.sortByProp(), kProp<"qeth.sortPosition">);
  EXPECT_EQ(text(byId("itemCount")), "5 products");
  EXPECT_FALSE(shown(byId("emptyListText")));

  variantId = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ++variantId;
    const Element card = byId("product-" + std::to_string(variantId));
    ASSERT_TRUE(card.isValid());
    EXPECT_EQ(text(within(card, "productName")), "Bass " + std::to_string(variantId) + " Deluxe");
    EXPECT_EQ(text(within(card, "productBrand")), "Brand " + std::to_string(variantId));
    EXPECT_EQ(text(within(card, "productVersion")), c.version);
    EXPECT_EQ(text(within(card, "productSize")),
              fyrne::ByteSize(1'500'000'000ULL).toString(fyrne::ByteSize::DisplayUnit::kAutoDecimal, 3));
    EXPECT_EQ(text(within(card, "productDate")), "2024-03-05");
    EXPECT_EQ(text(within(card, "productState")), c.state);
    EXPECT_EQ(shown(within(card, "productState")), std::string(c.state) != "");
    std::vector<std::string> buttons;
    for (const Element& child : within(card, "productActions").children()) {
      if (shown(child)) {
        buttons.emplace_back(child.id());
      }
    }
    EXPECT_EQ(buttons, c.buttons);
  }

  // The third product's update runs: its record describes the version being installed, and the
  // installed one waits in the install plan. The card shows the installed version, as the tags
  // take it, until the task has completed.
  const Element updating = byId("product-503");
  model::ProductInstallData plan;
  ASSERT_TRUE(storage().get<model::LocalProductVariant>(entities[2]));
  plan.previousLocalProductVariant = *storage().get<model::LocalProductVariant>(entities[2])->value();
  ASSERT_TRUE(storage().assignOrUpdate(entities[2], plan));
  ASSERT_TRUE(storage().patch<model::LocalProductVariant>(entities[2], [](model::LocalProductVariant& local) {
    local.versionStr = "2.1.0";
    local.isComplete = false;
  }));
  ASSERT_TRUE(storage().remove(entities[2], fyrne::typeInfo<model::ProductInstalledTag>().id));
  settle();
  EXPECT_EQ(text(within(updating, "productVersion")), "1.0.0 \u2192 2.1.0");
  EXPECT_EQ(text(within(updating, "productState")), "Update available");
  ASSERT_TRUE(storage().assignOrUpdate(entities[2], model::ProductTaskCompletedTag{}));
  ASSERT_TRUE(storage().remove(entities[2], fyrne::typeInfo<model::ProductUpdateAvailableTag>().id));
  settle();
  EXPECT_EQ(text(within(updating, "productVersion")), "2.1.0");

  // The first product gets an update, the second loses its installation: the same cards follow.
  const Element first = byId("product-501");
  ASSERT_TRUE(storage().assignOrUpdate(entities[0], model::ProductInstalledTag{}));
  ASSERT_TRUE(storage().assignOrUpdate(entities[0], model::ProductUpdateAvailableTag{}));
  ASSERT_TRUE(storage().remove(entities[1], fyrne::typeInfo<model::ProductInstalledTag>().id));
  ASSERT_TRUE(storage().remove(entities[1], fyrne::typeInfo<model::LocalProductVariant>().id));
  settle();
  EXPECT_EQ(byId("product-501"), first);
  EXPECT_EQ(text(within(first, "productState")), "Update available");
  EXPECT_EQ(text(within(byId("product-502"), "productState")), "");
  EXPECT_EQ(text(within(byId("product-502"), "productVersion")), "2.0.0");
  expectNoScriptErrors();
}

// The layout field switches the grid between wrapping cards and rows, and restyles the cards.
TEST_F(UiProductListTest, TheLayoutSwitchesBetweenCardsAndRows) {
  const fyrne::EntityId entity = addProduct(601, "Piano", std::nullopt, 1000, 0);
  settle();
  const Element grid = byId("productList");
  const Element card = byId("product-601");
  ASSERT_TRUE(card.isValid());
  EXPECT_EQ(text(within(card, "productName")), "Piano");
  const auto itemSize = [&] {
    return grid.getProp(kProp<"qeth.cardGrid.itemSize">).tryConvert<fyrne::gfx::Vector2<int>>();
  };
  const auto wrap = [&] { return grid.getProp(kProp<"flexWrap">).tryConvert<fyrne::gui::FlexWrap>(); };
  const auto styled = [&](const char* style) { return card.styleNames().contains(style); };
  EXPECT_EQ(itemSize(), (fyrne::gfx::Vector2<int>{264, 312}));
  EXPECT_EQ(wrap(), fyrne::gui::FlexWrap::kWrap);
  EXPECT_TRUE(styled("productCard.grid"));

  // The switch writes the field; the grid and the card follow.
  Element layoutSwitch = byId("layoutSwitch");
  within(layoutSwitch, "1").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  settle();
  EXPECT_EQ(storage().getField<&model::ProductListViewState::layout>(m_root).value(), ProductListLayout::kList);
  EXPECT_EQ(itemSize()->y, 54);
  EXPECT_EQ(wrap(), fyrne::gui::FlexWrap::kNoWrap);
  EXPECT_TRUE(styled("productCard.list"));
  EXPECT_FALSE(styled("productCard.grid"));
  EXPECT_EQ(card.getLayoutRect().wh.y, 54.0F);

  ASSERT_TRUE(storage().setField(m_root, fyrne::typeInfo<model::ProductListViewState>().getField("layout"),
                                 fyrne::Any(ProductListLayout::kGrid)));
  settle();
  EXPECT_EQ(itemSize(), (fyrne::gfx::Vector2<int>{264, 312}));
  EXPECT_TRUE(styled("productCard.grid"));
  EXPECT_EQ(card.getLayoutRect().wh, (fyrne::gfx::Vector2<float>{264.0F, 312.0F}));
  (void)entity;
  expectNoScriptErrors();
}

// The sort drop-down lists the keys and writes the chosen one; the order toggle flips the
// direction; the search field writes the text filter and the empty list names the search.
TEST_F(UiProductListTest, TheTopBarWritesSortSearchAndShowsTheEmptyText) {
  const auto view = [&] {
    const auto read = storage().get<model::ProductListViewState>(m_root);
    return read && read->value() != nullptr ? *read->value() : model::ProductListViewState{};
  };
  Element sortButton = byId("sortButton");
  sortButton.dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  settle();
  const Element menu = byId("sortMenu");
  ASSERT_TRUE(menu.isValid());
  std::vector<std::string> items;
  for (int i = 0; i < 4; ++i) {
    const Element item = within(menu, ("sortItem-" + std::to_string(i)).c_str());
    items.push_back(item.id() + "=" + text(item));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"sortItem-0=Name", "sortItem-1=Release Date", "sortItem-2=Size",
                                             "sortItem-3=Brand"}));
  within(menu, "sortItem-2").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  settle();
  EXPECT_EQ(view().sortBy, ProductListSortBy::kFileSize);
  EXPECT_FALSE(byId("sortMenu").isValid()) << "the pop-up closed";
  EXPECT_EQ(text(byId("sortButton")), "sort by: Size");

  ASSERT_EQ(view().sortOrder, ListSortOrder::kAsc);
  byId("sortOrderButton").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  settle();
  EXPECT_EQ(view().sortOrder, ListSortOrder::kDesc);
  byId("sortOrderButton").dispatchEvent(fyrne::gui::events::MouseClickEvent{});
  settle();
  EXPECT_EQ(view().sortOrder, ListSortOrder::kAsc);

  // Typing into the field writes the filter; with no product left the empty text names it.
  Element field = within(byId("searchField"), "field");
  field.setProp(kProp<"value">, fyrne::Any(std::string("bass")));
  field.dispatchEvent(fyrne::gui::events::ValueChangeEvent{});
  settle();
  EXPECT_EQ(view().textFilter, "bass");
  EXPECT_TRUE(shown(byId("emptyListText")));
  EXPECT_EQ(text(byId("emptyListText")), "No products match your search.");
  // A filter written elsewhere shows in the field.
  ASSERT_TRUE(storage().setField(m_root, fyrne::typeInfo<model::ProductListViewState>().getField("textFilter"),
                                 fyrne::Any(std::string())));
  settle();
  EXPECT_EQ(byId("searchField").getProp(kProp<"value">).tryConvert<std::string>(), "");
  EXPECT_EQ(text(byId("emptyListText")), "No products yet.");
  expectNoScriptErrors();
}

// While the catalog syncs the button is disabled, turns its spinner and labels the progress;
// the count is hidden until the sync is over.
TEST_F(UiProductListTest, TheRefreshButtonFollowsTheCatalogSync) {
  struct Step {
    CatalogSyncPhase phase;
    int processed;
    int total;
    const char* label;  // nullptr: label and spinner hidden, button enabled, count shown
  };
  const Step steps[] = {
      {CatalogSyncPhase::kPending, 0, 0, "Updating..."},
      {CatalogSyncPhase::kActive, 0, 40, "Updating..."},
      {CatalogSyncPhase::kActive, 12, 40, "Updating 12 of 40..."},
      {CatalogSyncPhase::kComplete, 40, 40, nullptr},
      {CatalogSyncPhase::kNetworkError, 3, 40, nullptr},
  };
  const Element button = byId("refreshButton");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label != nullptr ? step.label : "idle");
    model::CatalogSyncState sync;
    sync.phase = step.phase;
    sync.processedItemCount = step.processed;
    sync.totalItemCount = step.total;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, sync));
    settle();
    const bool running = step.label != nullptr;
    EXPECT_EQ(button.getProp(kProp<"disabled">).tryConvert<bool>(), running);
    EXPECT_EQ(shown(within(button, "refreshLabel")), running);
    EXPECT_EQ(shown(within(button, "refreshSpinner")), running);
    EXPECT_EQ(shown(byId("itemCount")), !running);
    if (running) {
      EXPECT_EQ(text(within(button, "refreshLabel")), step.label);
    }
  }
  expectNoScriptErrors();
}

// Only https pictures are requested; another catalog brings its own products, view state and
// cards.
TEST_F(UiProductListTest, PicturesLoadOnlyFromHttpsAndAnotherCatalogReplacesTheCards) {
  const fyrne::EntityId secure = addProduct(701, "Organ", std::nullopt, 1000, 0);
  const fyrne::EntityId plain = addProduct(702, "Harp", std::nullopt, 1000, 1);
  for (const auto& [entity, address] : {std::pair{secure, "https://pictures.test/701.png"},
                                        std::pair{plain, "http://pictures.test/702.png"}}) {
    auto variant = storage().get<model::ProductVariant>(entity);
    ASSERT_TRUE(variant && variant->value() != nullptr);
    model::ProductVariant changed = *variant->value();
    changed.thumbnailUrl = address;
    ASSERT_TRUE(storage().assignOrUpdate(entity, changed));
  }
  settle();
  const auto image = [&](const char* id) { return within(byId(id), "productPicture").children().at(0); };
  EXPECT_EQ(image("product-701").getProp(kProp<"path">).tryConvert<fyrne::Path>(),
            fyrne::Path("https://pictures.test/701.png"));
  EXPECT_TRUE(shown(image("product-701")));
  EXPECT_TRUE(image("product-702").getProp(kProp<"path">).empty()) << "never requested";
  EXPECT_FALSE(shown(image("product-702")));
  EXPECT_FALSE(within(byId("product-702"), "productPicture").getProp(kProp<"fillColor">).empty())
      << "the placeholder fill";

  // A partner's catalog below the data root.
  const fyrne::EntityId partner = storage().create();
  ASSERT_TRUE(storage().setParent(partner, m_root));
  const fyrne::EntityId product = storage().create();
  ASSERT_TRUE(storage().setParent(product, partner));
  model::ProductVariant variant;
  variant.variantId = 801;
  variant.productName = "Flute";
  ASSERT_TRUE(storage().assignOrUpdate(product, variant));
  ASSERT_TRUE(storage().assignOrUpdate(product, model::ProductIncludedByFiltersTag{}));
  ASSERT_EQ(eval("ProductListView = require('views/browser/ProductListView') "
                 "ProductListView.setCatalog(view, " + std::to_string(static_cast<std::uint32_t>(partner)) + ") "
                 "return 'ok'"),
            "ok");
  settle();
  EXPECT_TRUE(storage().has(partner, fyrne::typeInfo<model::ProductListViewState>().id));
  const Element grid = byId("productList");
  ASSERT_EQ(grid.children().size(), 1);
  EXPECT_EQ(grid.children().at(0).id(), "product-801");
  EXPECT_EQ(text(byId("itemCount")), "1 product");
  expectNoScriptErrors();
}

}  // namespace
}  // namespace qeth::app
