// The asset browser of the resource archive in a DOM of the application's runtime, on asset
// records built in the storage: the header that the column list gives, sorting by a header
// click, the rows in their sort order, the result indicator and the overlay, the flow that opens
// the browser, and the player's position arithmetic for a preview of unknown length.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/model/AppStatus.h"
#include "app/model/AssetIncludedByFiltersTag.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/AudioSettings.h"
#include "app/model/ListSortOrder.h"
#include "app/model/MainViewState.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductVariant.h"
#include "common/model/SortPosition.h"
#include "fyrne/ByteSize.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "script/GuiScriptConversions.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/script/ScriptState.h"
#include "support/AppDocumentTest.h"
#include "support/ChunkCases.h"
#include "support/LogCapture.h"

namespace qeth::app {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

// The columns' full field names in list order, and their header labels.
const std::vector<std::pair<std::string, std::string>> kColumns = {
    {"app.model.ProductAudioAsset.fileName", "File"},
    {"app.model.ProductAudioAsset.previewFileId", "Preview"},
    {"app.model.ProductAudioAsset.uncompressedSize", "Size"},
    {"audio.model.AudioFileMetaData.category", "Cat"},
    {"audio.model.AudioFileMetaData.subCategory", "SubCat"},
    {"audio.model.AudioFileMetaData.name", "Name"},
    {"audio.model.AudioFileMetaData.description", "Description"},
    {"audio.model.AudioFileMetaData.library", "Library"},
    {"audio.model.AudioFileMetaData.vendor", "Vendor"},
    {"audio.model.AudioFileMetaData.comment", "Comment"},
    {"audio.model.AudioFileDetails.sampleRate", "SR"},
    {"audio.model.AudioFileDetails.bitDepth", "Bit"},
    {"audio.model.AudioFileDetails.channelCount", "Ch"},
    {"audio.model.AudioFileDetails.durationSeconds", "Dur"},
};

std::string fieldOf(const std::string& label) {
  for (const auto& [field, known] : kColumns) {
    if (known == label) {
      return field;
    }
  }
  return {};
}

// The main view with the asset browser shown, once the status is kOffline. The test reaches the
// document's script state to run chunks in it, with `browser` the browser element.
class UiAssetBrowserTest : public testing::AppDocumentTest {
protected:
  void SetUp() override {
    AppDocumentTest::SetUp();
    m_dom->setViewport({1280.0F, 800.0F}, 1.0F);
    ASSERT_NO_FATAL_FAILURE(setStatus(AppStatus::kOffline));
    model::MainViewState mainView;
    mainView.currentView = model::SubView::kAssets;
    ASSERT_TRUE(storage().assignOrUpdate(m_root, mainView));
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetSyncState{AssetSyncPhase::kComplete}));
    settle();
    m_log = std::make_unique<testing::LogCapture>();
    m_script = documentScript();
    ASSERT_TRUE(m_script != nullptr);
    const Element browser = byId("assetBrowser");
    ASSERT_TRUE(browser.isValid());
    setGlobal(*m_script, "browser", browser);
  }
  void TearDown() override {
    m_script.reset();
    m_log.reset();
    AppDocumentTest::TearDown();
  }

  model::AssetListViewState view() {
    const auto read = storage().get<model::AssetListViewState>(m_root);
    return read && read->value() != nullptr ? *read->value() : model::AssetListViewState{};
  }
  // Writes the column list: every known column, shown and available as the labels say.
  void setColumns(const std::vector<std::string>& shown, const std::vector<std::string>& available) {
    model::AssetListViewState state = view();
    state.columns = {};
    for (const auto& [field, label] : kColumns) {
      model::AssetListColumn column;
      column.fieldName = field;
      column.show = std::ranges::find(shown, label) != shown.end();
      column.isAvailable = std::ranges::find(available, label) != available.end();
      state.columns.push_back(std::move(column));
    }
    ASSERT_TRUE(storage().assignOrUpdate(m_root, std::move(state)));
    settle();
  }
  Element header() { return byId("assetHeader"); }
  // The texts of the text elements below `element`, in document order.
  static std::vector<std::string> textsIn(const Element& element) {
    std::vector<std::string> texts;
    for (const Element child : element.children()) {
      if (child.tag() == "text") {
        texts.push_back(text(child));
      }
      const std::vector<std::string> inner = textsIn(child);
      texts.insert(texts.end(), inner.begin(), inner.end());
    }
    return texts;
  }
  std::vector<std::string> headerIds() {
    std::vector<std::string> ids;
    for (const Element cell : header().children()) {
      ids.push_back(cell.id());
    }
    return ids;
  }
  static float ownPoints(const Element& element, std::string_view name) {
    const auto length = element.getProp(static_cast<fyrne::gui::PropId>(fyrne::gui::detail::textId(name)))
                            .tryConvert<fyrne::gui::Length>();
    return length ? length->value : -1.0F;
  }
  // An asset entity under the data root, placed by the sort, included by the filter when asked.
  fyrne::EntityId addAsset(long long assetId, const std::string& fileName, int position, bool included = true) {
    const fyrne::EntityId entity = storage().create();
    EXPECT_TRUE(storage().setParent(entity, m_root));
    model::ProductAudioAsset asset;
    asset.assetId = assetId;
    asset.fileName = fileName;
    asset.uncompressedSize = fyrne::ByteSize(1234567);
    asset.previewFileId = assetId + 1000;
    EXPECT_TRUE(storage().assignOrUpdate(entity, asset));
    fyrne::audio::AudioFileDetails details;
    details.sampleRate = 48000;
    details.bitDepth = 24;
    details.channelCount = 2;
    details.durationSeconds = 75.4;
    EXPECT_TRUE(storage().assignOrUpdate(entity, details));
    EXPECT_TRUE(storage().assignOrUpdate(entity, common::model::SortPosition{position}));
    if (included) {
      EXPECT_TRUE(storage().assignOrUpdate(entity, model::AssetIncludedByFiltersTag{}));
    }
    return entity;
  }
  void click(const Element& element, fyrne::gui::MouseButton button = fyrne::gui::MouseButton::kLeft) {
    fyrne::gui::events::MouseClickEvent event{};
    event.button = button;
    Element(element).dispatchEvent(event);
    settle();
  }
  // No script failed; the flows' own warnings are no failures.
  void expectNoScriptErrors() {
    for (const testing::LogLine& line : m_log->lines()) {
      EXPECT_FALSE(line.logger.starts_with("script") && line.level >= fyrne::LogLevel::kError)
          << line.logger << ": " << line.text;
    }
  }
  std::string eval(const std::string& code) { return fyrne::script::test::evalChunk(m_script->L(), code); }

  std::shared_ptr<fyrne::script::ScriptState> m_script;
  std::unique_ptr<testing::LogCapture> m_log;
};

// The header has one cell per column that is shown, available and known, in list order, each
// holding its label; "Size", "SR", "Bit" and "Ch" are fixed and have no sizer, the others have one.
TEST_F(UiAssetBrowserTest, TheHeaderFollowsTheColumnList) {
  struct Case {
    const char* label;
    std::vector<std::string> shown;
    std::vector<std::string> available;
    std::vector<std::string> header;
  };
  const std::vector<std::string> all = {"File", "Preview", "Size", "Cat", "SubCat", "Name", "Description",
                                        "Library", "Vendor", "Comment", "SR", "Bit", "Ch", "Dur"};
  const std::vector<std::string> plain = {"File", "Preview", "Size", "SR", "Bit", "Ch", "Dur"};
  const Case cases[] = {
      {"every column", all, all, all},
      {"assets without metadata", all, plain, plain},
      {"shown but not available, available but hidden", {"File", "Name", "Dur"}, {"File", "Size", "Dur"},
       {"File", "Dur"}},
      {"nothing available", all, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(setColumns(c.shown, c.available));
    std::vector<std::string> expected;
    for (const std::string& label : c.header) {
      expected.push_back("assetHeader." + label);
    }
    EXPECT_EQ(headerIds(), expected);
    for (const Element cell : header().children()) {
      const std::string label = cell.id().substr(std::string("assetHeader.").size());
      SCOPED_TRACE(label);
      const std::vector<std::string> texts = textsIn(cell);
      EXPECT_NE(std::ranges::find(texts, label), texts.end());
      const bool fixed = label == "Size" || label == "SR" || label == "Bit" || label == "Ch";
      bool hasSizer = false;
      for (const Element part : cell.children()) {
        hasSizer = hasSizer || part.tag() == "tdsizer";
      }
      EXPECT_EQ(hasSizer, !fixed);
      if (fixed) {
        EXPECT_EQ(ownPoints(cell, "minWidth"), ownPoints(cell, "maxWidth"));
        EXPECT_EQ(ownPoints(cell, "width"), ownPoints(cell, "minWidth"));
      }
    }
  }
  ASSERT_NO_FATAL_FAILURE(setColumns(all, all));
  const std::vector<std::pair<std::string, float>> fixedWidths = {{"Size", 80}, {"SR", 64}, {"Bit", 40}, {"Ch", 40}};
  for (const auto& [label, width] : fixedWidths) {
    EXPECT_EQ(ownPoints(byId("assetHeader." + label), "width"), width) << label;
  }
  expectNoScriptErrors();
}

// A left click on a header sorts by its column; a second click turns the order and the icon; the
// sort icon sits in the sort column's header only.
TEST_F(UiAssetBrowserTest, HeaderClicksSortAndTurnTheIcon) {
  ASSERT_NO_FATAL_FAILURE(setColumns({"File", "Size", "Dur"}, {"File", "Size", "Dur"}));
  const auto iconIn = [&](const std::string& label) {
    return byId("assetHeader." + label).children().findById("assetSortIcon", true);
  };
  // With the defaults the rows are sorted by file name, ascending.
  ASSERT_TRUE(iconIn("File").isValid());
  EXPECT_TRUE(iconIn("File").hasStyle("assetSortIconAsc"));

  struct Step {
    const char* label;
    fyrne::gui::MouseButton button;
    const char* sortBy;  // the label of the sort column after the click
    ListSortOrder order;
  };
  const Step steps[] = {
      {"Size", fyrne::gui::MouseButton::kLeft, "Size", ListSortOrder::kAsc},
      {"Size", fyrne::gui::MouseButton::kLeft, "Size", ListSortOrder::kDesc},
      {"Size", fyrne::gui::MouseButton::kRight, "Size", ListSortOrder::kDesc},
      {"Dur", fyrne::gui::MouseButton::kLeft, "Dur", ListSortOrder::kDesc},
      {"Dur", fyrne::gui::MouseButton::kLeft, "Dur", ListSortOrder::kAsc},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.label) + (step.button == fyrne::gui::MouseButton::kLeft ? " left" : " right"));
    click(byId(std::string("assetHeader.") + step.label), step.button);
    EXPECT_EQ(view().sortBy, fieldOf(step.sortBy));
    EXPECT_EQ(view().sortOrder, step.order);
    for (const std::string label : {"File", "Size", "Dur"}) {
      const Element icon = iconIn(label);
      EXPECT_EQ(icon.isValid(), label == step.sortBy) << label;
      if (icon.isValid()) {
        EXPECT_EQ(icon.hasStyle("assetSortIconAsc"), step.order == ListSortOrder::kAsc);
      }
    }
  }
  expectNoScriptErrors();
}

// Rows are the included assets, one cell per header column with the column's value, laid out
// top to bottom in the sort's order; a stored width reaches the header.
TEST_F(UiAssetBrowserTest, RowsShowTheIncludedAssetsInSortOrder) {
  ASSERT_NO_FATAL_FAILURE(setColumns({"File", "Preview", "Size", "SR", "Ch", "Dur"},
                                     {"File", "Preview", "Size", "SR", "Ch", "Dur"}));
  const fyrne::EntityId kick = addAsset(11, "kick.wav", 2);
  addAsset(12, "snare.wav", 0);
  addAsset(13, "hat.wav", 1);
  addAsset(14, "left out.wav", 3, false);
  settle();
  settle();
  std::vector<std::pair<float, std::string>> rows;
  for (const std::string id : {"assetRow.11", "assetRow.12", "assetRow.13"}) {
    const Element row = byId(id);
    ASSERT_TRUE(row.isValid()) << id;
    rows.emplace_back(row.toScreen(fyrne::gfx::Vector2<float>{0, 0}).y, id);
  }
  EXPECT_FALSE(byId("assetRow.14").isValid()) << "an asset the filter left out has no row";
  std::ranges::sort(rows);
  EXPECT_EQ(rows[0].second, "assetRow.12");
  EXPECT_EQ(rows[1].second, "assetRow.13");
  EXPECT_EQ(rows[2].second, "assetRow.11");

  const Element row = byId("assetRow.11");
  std::vector<std::string> cellIds;
  for (const Element cell : row.children()) {
    cellIds.push_back(cell.id());
  }
  EXPECT_EQ(cellIds, headerIds());
  EXPECT_EQ(textsIn(row), (std::vector<std::string>{"kick.wav", "1.23 MB", "48000", "2", "1:15"}));
  const Element waveform = row.children().findById("assetWaveform.11", true);
  ASSERT_TRUE(waveform.isValid());
  EXPECT_EQ(waveform.tag(), "qeth.waveformPreview");
  EXPECT_EQ(waveform.getProp(kProp<"entity">).tryConvert<fyrne::EntityId>(), kick);
  EXPECT_TRUE(waveform.hasStyle("AssetListItem.waveform"));

  model::AssetListViewState state = view();
  state.columnWidths[fieldOf("File")] = 333.0F;
  ASSERT_TRUE(storage().assignOrUpdate(m_root, std::move(state)));
  settle();
  EXPECT_EQ(ownPoints(byId("assetHeader.File"), "width"), 333.0F);
  // A drag's end writes the changed widths beside the stored ones.
  ASSERT_EQ(eval("require('views/assets/AssetTable').storeWidths({['" + fieldOf("Dur") + "'] = 90}) return 'ok'"), "ok");
  settle();
  EXPECT_EQ(view().columnWidths.size(), 2U);
  EXPECT_EQ(view().columnWidths[fieldOf("File")], 333.0F);
  EXPECT_EQ(view().columnWidths[fieldOf("Dur")], 90.0F);
  EXPECT_EQ(ownPoints(byId("assetHeader.Dur"), "width"), 90.0F);
  expectNoScriptErrors();
}

// The indicator counts the filter's result, "+" when it stopped at its limit; the overlay shows
// the sync's phase, turns the spinner only while loading and hides the table until the end.
TEST_F(UiAssetBrowserTest, TheIndicatorAndTheOverlayFollowTheirRecords) {
  EXPECT_EQ(text(byId("assetResultCount")), "0 results");
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListFilterState{3, 1, false}));
  settle();
  EXPECT_EQ(text(byId("assetResultCount")), "1 result");
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListFilterState{3, 1, true}));
  settle();
  EXPECT_EQ(text(byId("assetResultCount")), "1+ results");
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListFilterState{1500, 1000, true}));
  settle();
  EXPECT_EQ(text(byId("assetResultCount")), "1000+ results");

  struct Case {
    AssetSyncPhase phase;
    const char* text;  // nullptr: no overlay
    bool spinner;
  };
  const Case cases[] = {
      {AssetSyncPhase::kPending, "Loading product assets", true},
      {AssetSyncPhase::kActive, "Loading product assets", true},
      {AssetSyncPhase::kNetworkError,
       "Failed to load product assets - please check your internet connection", false},
      {AssetSyncPhase::kCancelled, "Failed to load product assets - request was canceled", false},
      {AssetSyncPhase::kUnknownError, "Failed to load product assets", false},
      {AssetSyncPhase::kComplete, nullptr, false},
  };
  const auto shown = [](const Element& element) {
    return element.getProp(kProp<"display">).tryConvert<fyrne::gui::Display>() != fyrne::gui::Display::kNone;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.phase));
    ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetSyncState{c.phase}));
    settle();
    const Element overlay = byId("assetOverlay");
    EXPECT_EQ(shown(overlay), c.text != nullptr);
    EXPECT_EQ(shown(byId("assetTable")), c.text == nullptr);
    EXPECT_EQ(byId("assetSearch").getProp(kProp<"disabled">).tryConvert<bool>().value_or(false), c.text != nullptr);
    if (c.text != nullptr) {
      EXPECT_EQ(text(byId("assetOverlayText")), c.text);
      EXPECT_EQ(shown(overlay.children().at(0)), c.spinner);
    }
  }
  expectNoScriptErrors();
}

// Opening the browser: a version id of 0 logs the refusal and changes nothing; another clears
// the search and the counts, asks for the assets and shows the browser; "Back to products"
// shows the products again.
TEST_F(UiAssetBrowserTest, TheFlowOpensTheBrowserForAVersion) {
  model::MainViewState mainView;
  ASSERT_TRUE(storage().assignOrUpdate(m_root, mainView));
  model::AssetListViewState state = view();
  state.textFilter = "kick";
  ASSERT_TRUE(storage().assignOrUpdate(m_root, std::move(state)));
  ASSERT_TRUE(storage().assignOrUpdate(m_root, model::AssetListFilterState{3, 1, false}));
  settle();
  const auto currentView = [&] {
    const auto read = storage().getField<&model::MainViewState::currentView>(m_root);
    return read ? std::optional<model::SubView>(*read) : std::nullopt;
  };

  ASSERT_EQ(eval("local event = App.Events.OpenAssetBrowserEvent:new() event.versionId = 0 "
                 "browser:dispatchEvent(event) return 'ok'"),
            "ok");
  settle();
  EXPECT_EQ(currentView(), model::SubView::kProducts);
  EXPECT_EQ(view().textFilter, "kick");
  EXPECT_TRUE(storage().has(m_root, fyrne::typeInfo<model::AssetListFilterState>().id));
  EXPECT_TRUE(m_log->mentions("script.app", "Won't open Asset Browser for product, version id is 0"))
      << m_log->lines().size();

  // Raised from a product's card, as its menu does: the title names the product and version.
  const fyrne::EntityId product = storage().create();
  ASSERT_TRUE(storage().setParent(product, m_root));
  model::ProductVariant variant;
  variant.variantId = 801;
  variant.productName = "Grand";
  variant.variantName = "Piano";
  variant.latestVersion = "2.1.0";
  ASSERT_TRUE(storage().assignOrUpdate(product, variant));
  ASSERT_TRUE(storage().assignOrUpdate(product, common::model::SortPosition{0}));
  ASSERT_TRUE(storage().assignOrUpdate(product, model::ProductIncludedByFiltersTag{}));
  settle();
  const Element card = byId("product-801");
  ASSERT_TRUE(card.isValid());
  setGlobal(*m_script, "card", card);
  ASSERT_EQ(eval("local event = App.Events.OpenAssetBrowserEvent:new() event.versionId = 7 "
                 "card:dispatchEvent(event) return 'ok'"),
            "ok");
  settle();
  EXPECT_EQ(currentView(), model::SubView::kAssets);
  EXPECT_EQ(text(byId("assetBrowserTitle")), "Grand Piano 2.1.0");
  EXPECT_EQ(view().textFilter, "");
  EXPECT_FALSE(storage().has(m_root, fyrne::typeInfo<model::AssetListFilterState>().id));
  const auto phase = storage().getField<&model::AssetSyncState::phase>(m_root);
  ASSERT_TRUE(phase);
  // The set-up left the phase complete; the asked-for sync moved it (offline it fails at once).
  EXPECT_NE(*phase, AssetSyncPhase::kComplete);

  click(byId("backToProducts"));
  EXPECT_EQ(currentView(), model::SubView::kProducts);
  expectNoScriptErrors();
}

// While a streamed preview's length is unknown the cursor stays at the start and a press seeks
// nowhere; with the length both follow it, clamped to the preview.
TEST_F(UiAssetBrowserTest, ThePlayersPositionWaitsForAKnownLength) {
  fyrne::script::test::expectChunks(
      m_script->L(),
      {
          {"local pp = require('views/assets/playerPosition') return pp.fraction(12000, nil)", "0"},
          {"local pp = require('views/assets/playerPosition') return tostring(pp.seekFrame(0.5, nil))", "nil"},
          {"local pp = require('views/assets/playerPosition') return tostring(pp.seekFrame(0.5, 0))", "nil"},
          {"local pp = require('views/assets/playerPosition') return pp.fraction(250, 1000)", "0.25"},
          {"local pp = require('views/assets/playerPosition') return pp.fraction(1500, 1000)", "1"},
          {"local pp = require('views/assets/playerPosition') return pp.seekFrame(0.5, 48001)", "24000"},
          {"local pp = require('views/assets/playerPosition') return pp.seekFrame(-0.2, 48000)", "0"},
          {"local pp = require('views/assets/playerPosition') return pp.seekFrame(0/0, 48000)", "0"},
          {"local pp = require('views/assets/playerPosition') return pp.seekFrame(1.4, 48000)", "48000"},
      });
}

// A click on a row with a preview binds the player to its asset; when the audio output cannot
// start at the first play, the player names the reason, disables its button and the program
// goes on. A row without a preview leaves the player unbound.
TEST_F(UiAssetBrowserTest, APickedRowBindsThePlayerAndAFailedDeviceIsShown) {
  ASSERT_NO_FATAL_FAILURE(setColumns({"File", "Preview"}, {"File", "Preview"}));
  const fyrne::EntityId kick = addAsset(21, "kick.wav", 0);
  const fyrne::EntityId silent = addAsset(22, "no preview.wav", 1);
  ASSERT_TRUE(storage().assignOrUpdate(silent, [] {
    model::ProductAudioAsset asset;
    asset.assetId = 22;
    asset.fileName = "no preview.wav";
    return asset;
  }()));
  model::AudioSettings settings;
  settings.config.outputDevice->name = "No such output device";
  settings.config.outputDevice->isDefault = false;
  settings.config.outputDevice->id = 4242;
  ASSERT_TRUE(storage().assignOrUpdate(m_root, settings));
  settle();
  settle();
  const Element player = byId("assetPlayer");
  ASSERT_TRUE(player.isValid());
  const auto boundTo = [&] { return player.getProp(kProp<"entity">).tryConvert<fyrne::EntityId>(); };

  click(byId("assetRow.22"));
  EXPECT_FALSE(boundTo().has_value()) << "an asset without a preview is not played";
  click(byId("assetRow.21"));
  EXPECT_EQ(boundTo(), kick);
  EXPECT_EQ(text(byId("assetPlayerName")), "kick.wav");
  const auto shown = [](const Element& element) {
    return element.getProp(kProp<"display">).tryConvert<fyrne::gui::Display>() != fyrne::gui::Display::kNone;
  };
  // The device is asked for only by play. (The preview's address may fail meanwhile, as this
  // program is not signed in, and show its own failure.)
  const std::string deviceProblem = "Audio output not available: ";
  EXPECT_FALSE(shown(byId("assetPlayerError")) && text(byId("assetPlayerError")).starts_with(deviceProblem));

  click(byId("assetPlayButton"));
  const Element error = byId("assetPlayerError");
  EXPECT_TRUE(shown(error));
  EXPECT_TRUE(text(error).starts_with(deviceProblem)) << text(error);
  EXPECT_GT(text(error).size(), deviceProblem.size());
  EXPECT_EQ(byId("assetPlayButton").getProp(kProp<"disabled">).tryConvert<bool>(), true);
  EXPECT_FALSE(player.getProp(kProp<"qeth.sound">).hasValue());
  expectNoScriptErrors();
}

}  // namespace
}  // namespace qeth::app
