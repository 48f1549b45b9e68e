// The product list view of the resource archive in a DOM of the application's runtime, on a
// catalog built in the storage: the cards' texts for each set of tags, the empty-list text, the
// count, the refresh button's labels, and the texts' helper module on its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "common/model/SortPosition.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/gui/detail/Dom.h"
#include "fyrne/gui/detail/ElementContexts.h"
#include "fyrne/gui/detail/PropNames.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppScriptStateTest.h"
#include "support/AppTestHost.h"
#include "support/ChunkCases.h"
#include "support/LogCapture.h"
#include "support/TestRenderContext.h"

namespace qeth::app {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

// A host element kept by the document's script; the test builds the view into it.
constexpr const char* kDocument = R"(<GuiDocument>
  <Script><![CDATA[
    function _onLoad(event)
      host = event.current
      return true
    end
  ]]></Script>
  <ElementTree id="host" width="1200" height="800" onLoad="_onLoad"/>
</GuiDocument>)";

// The view shown for the data root's catalog, its modules found as the main document finds them.
constexpr const char* kBuildView =
    "local ProductListView = require('views/browser/ProductListView') "
    "view = host.children:create(ProductListView.type) "
    "ProductListView.setCatalog(view, fyrne.storage:assure(Core.Model.SingletonTag)) "
    "return 'ok'";

class UiProductListTest : public testing::AppRuntimeTest {
protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    ASSERT_TRUE(system().loadModule<fyrne::script::ScriptModule>().hasValue());
    ASSERT_TRUE(system().start().hasValue());
    m_root = storage().assure<fyrne::core::SingletonTag>().first;
    // Settle the application's own start, then take the catalog sync out of the way.
    ASSERT_TRUE(host().tickUntil([&] {
      const auto status = storage().getField<&model::AppState::status>(m_root);
      return status && *status != AppStatus::kStartup && *status != AppStatus::kStartupDataImport &&
             *status != AppStatus::kStartupConnect;
    }));
    system().actionRunner().cancelQueue("app", true);
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AppState{AppStatus::kOffline}));
    m_dom = std::make_unique<fyrne::gui::detail::Dom>(system().context(), &m_gfx);
    // A window's size, so that layout passes run and the grid publishes its count.
    m_dom->setViewport({1280.0F, 800.0F}, 1.0F);
    const fyrne::gui::Document document(*m_dom);
    const std::string style = read("res:/style.fgui");
    ASSERT_TRUE(fyrne::gui::loadGlobals(document, style));
    ASSERT_TRUE(fyrne::gui::loadStyles(document, style));
    const fyrne::Result<fyrne::Nothing> loaded =
        fyrne::gui::loadDocument(document, kDocument, fyrne::Path("res:/"), system().context().resources);
    ASSERT_TRUE(loaded) << loaded.error().message();
    settle();
    const Element treeRoot = m_dom->root().children().front();
    const auto* context = fyrne::gui::detail::contextValue<fyrne::gui::ScriptElementContext>(treeRoot);
    ASSERT_TRUE(context != nullptr && context->state != nullptr);
    m_log = std::make_unique<testing::LogCapture>();
    m_script = context->state;
    m_script->setBasePath(fyrne::Path("res:/script"));
    ASSERT_EQ(eval(kBuildView), "ok");
    settle();
  }
  void TearDown() override {
    m_script.reset();
    m_dom.reset();
    m_log.reset();
    AppRuntimeTest::TearDown();
  }

  std::string read(const char* path) {
    auto loaded = system().context().resources->load(
        fyrne::Path(path), fyrne::TypeSet{fyrne::typeInfo<fyrne::core::TextData>().id}, "txt");
    EXPECT_TRUE(loaded) << path;
    if (!loaded) {
      return {};
    }
    auto text = fyrne::core::resourceText(*loaded);
    return text ? (*text)->content : std::string();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      m_dom->update();
      host().tick();
    }
  }
  Element byId(const std::string& id) { return fyrne::gui::Document(*m_dom).findById(id); }
  static Element within(const Element& parent, const char* id) { return parent.children().findById(id, true); }
  static std::string text(const Element& element) {
    return element.getProp(kProp<"text">).tryConvert<std::string>().value_or("<none>");
  }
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

  fyrne::EntityId m_root{0};
  std::shared_ptr<fyrne::script::ScriptState> m_script;
  std::unique_ptr<testing::LogCapture> m_log;
  fyrne::gui::testing::TestRenderContext m_gfx;
  std::unique_ptr<fyrne::gui::detail::Dom> m_dom;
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
  };
  const Case cases[] = {
      {"offered, not installed", false, false, true, "2.0.0", ""},
      {"installed", true, false, true, "1.0.0", "Installed"},
      {"installed with an update", true, true, true, "1.0.0 \u2192 2.1.0", "Update available"},
      {"no longer offered", false, false, false, "2.0.0", "Not available"},
      {"installed, no longer offered", true, false, false, "1.0.0", "Installed"},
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
    EXPECT_TRUE(within(card, "productActions").isValid());
    EXPECT_EQ(within(card, "productActions").children().size(), 0);
  }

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

}  // namespace
}  // namespace qeth::app
