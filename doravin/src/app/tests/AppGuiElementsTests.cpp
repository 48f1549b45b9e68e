// The application's four element types in a real window: the program's start as the window
// host runs it (SDL video, the SDL render back end with its device in debug mode, "gui", the
// application's types, the System started) under the test set-up's Xvfb on lavapipe.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "app/AppModule.h"
#include "app/gui/AlertBoxKind.h"
#include "app/gui/CardGridElement.h"
#include "app/gui/HistoryGraphElement.h"
#include "app/gui/WaveformPreviewElement.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/Attributes.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/System.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/GuiDb.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiEventHandler.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/StyleContainer.h"
#include "fyrne/gui/Window.h"
#include "fyrne/gui/backend/SDLGuiBackend.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"
#include "fyrne/gui/backend/SDLStandaloneInstance.h"
#include "dom/DomWindow.h"
#include "fyrne/gui/NativeElementKind.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "fyrne/gui/events/ElementScrollEvent.h"
#include "fyrne/gui/events/ElementStateChangeEvent.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "fyrne/net/NetModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/LogCapture.h"
#include "support/SdlMouseButton.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"

namespace qeth::app::gui {
namespace {

using fyrne::Any;
using fyrne::audio::AudioFilePeakData;
using fyrne::gui::Display;
using fyrne::gui::Element;
using fyrne::gui::Length;
using fyrne::gui::PropId;
using fyrne::gui::TagId;
using fyrne::gui::detail::kProp;
using Vec = fyrne::gfx::Vector2<float>;
using Rgba = fyrne::gfx::Color4<int>;

template <std::size_t N>
constexpr TagId tag(const char (&name)[N]) {
  return static_cast<TagId>(fyrne::StringId{name}.value);
}
constexpr TagId kCardGridTag = tag("qeth.cardGrid");
constexpr TagId kRadioGroupTag = tag("qeth.radioGroup");
constexpr TagId kHistoryGraphTag = tag("qeth.historyGraph");
constexpr TagId kWaveformTag = tag("qeth.waveformPreview");
constexpr TagId kContainerTag = tag("container");

Length points(float value) { return {value, Length::Unit::kPoints}; }

std::optional<Display> displayOf(const Element& element) {
  return element.getProp(kProp<"display">).tryConvert<Display>();
}

// The program's start on the GUI's window host fixture with a main window of 640 x 480 points,
// the application's types bound between "gui" and the start, and a black root.
class AppElementsWindowTest : public fyrne::gui::testing::WindowHostTest {
protected:
  AppElementsWindowTest() : WindowHostTest({640, 480}) {}

  void bindTypes() override {
    fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
    fyrne::detail::bindModuleTypes<fyrne::audio::AudioModule>();
    fyrne::detail::bindModuleTypes<AppModule>();
  }
  void SetUp() override {
    WindowHostTest::SetUp();
    if (!HasFatalFailure()) {
      root().setProp(kProp<"fillColor">, Any(fyrne::gfx::Color4<float>{0, 0, 0, 1}));
      frame();
    }
  }

  Element root() { return window->dom().root(); }
  Element body() { return root().children().target(); }
  fyrne::Storage& storage() { return host->system().storage(); }

  // An element of the tag at (x, y) of the size in `parent` ("#body" by default); a side of 0
  // is left to the layout.
  Element add(TagId tagId, float x, float y, float width, float height, const Element& parent = {}) {
    Element element = Element::create(&window->dom().registry(), tagId);
    element.setProp(kProp<"position">, Any(fyrne::gui::Position::kAbsolute));
    element.setProp(kProp<"left">, Any(points(x)));
    element.setProp(kProp<"top">, Any(points(y)));
    if (width > 0) {
      element.setProp(kProp<"width">, Any(points(width)));
    }
    if (height > 0) {
      element.setProp(kProp<"height">, Any(points(height)));
    }
    (parent.isValid() ? parent : body()).children().append(element);
    return element;
  }
  Element addCard(const Element& grid, const std::string& id) {
    Element card = Element::create(&window->dom().registry(), kContainerTag);
    card.setId(id);
    grid.children().append(card);
    return card;
  }
  const fyrne::gui::detail::TransformState& placement(const Element& element) { return element.getTransform(); }

  // Layer 1 after the last frame, kept as "<name>.png" among the test artefacts.
  fyrne::gfx::Image readLayer1(const std::string& name) {
    fyrne::gfx::Image image = WindowHostTest::readLayer1();
    EXPECT_TRUE(fyrne::gfx::testing::saveImageScreenshot(image, name));
    return image;
  }
};

// ---- card grid ---------------------------------------------------------------------------------

class CardGridTest : public AppElementsWindowTest {
protected:
  // A grid of 200 x 100 cells with a gap of 10 at the top left of the body.
  Element makeGrid(float width, float height, bool wrap = true) {
    Element grid = add(kCardGridTag, 0, 0, width, height);
    grid.setId("grid");
    grid.setProp(kProp<"qeth.cardGrid.itemSize">, Any(fyrne::gfx::Vector2<int>{200, 100}));
    grid.setProp(kProp<"gap">, Any(points(10)));
    grid.setProp(kProp<"flexWrap">, Any(wrap ? fyrne::gui::FlexWrap::kWrap : fyrne::gui::FlexWrap::kNoWrap));
    return grid;
  }
  static int itemCount(const Element& grid) {
    return fyrne::gui::detail::propOrDefault(grid, kProp<"qeth.itemCount">).tryConvert<std::int32_t>().value_or(-1);
  }
  // The indices of the grid's children whose "display" is kFlex.
  static std::vector<int> displayed(const Element& grid) {
    std::vector<int> indices;
    int index = 0;
    for (const Element& child : grid.children()) {
      if (displayOf(child) == Display::kFlex) {
        indices.push_back(index);
      }
      ++index;
    }
    return indices;
  }
  static std::vector<int> range(int first, int end) {
    std::vector<int> indices;
    for (int i = first; i < end; ++i) {
      indices.push_back(i);
    }
    return indices;
  }

  // `count` cards that note their clicks in `clicked`.
  void addClickedCards(const Element& grid, int count) {
    for (int i = 0; i < count; ++i) {
      Element card = addCard(grid, fmt::format("card{}", i));
      m_handlers.push_back(std::make_unique<fyrne::gui::GuiEventHandler<fyrne::gui::events::MouseClickEvent>>());
      m_handlers.back()->listen(card, false, [this, card](const auto&) { m_clicked.push_back(card.id()); });
    }
  }
  // A click at a window point and the cards it landed on.
  struct Hit {
    Vec point;
    std::vector<std::string> expected;
  };
  void expectHits(const std::vector<Hit>& hits) {
    for (const Hit& hit : hits) {
      SCOPED_TRACE(fmt::format("({}, {})", hit.point.x, hit.point.y));
      m_clicked.clear();
      ASSERT_TRUE(fyrne::gui::testing::pushMouseButton(sdl, true, hit.point.x, hit.point.y));
      ASSERT_TRUE(fyrne::gui::testing::pushMouseButton(sdl, false, hit.point.x, hit.point.y));
      frame();
      EXPECT_EQ(m_clicked, hit.expected);
    }
  }

private:
  std::vector<std::string> m_clicked;
  std::vector<std::unique_ptr<fyrne::gui::GuiEventHandler<fyrne::gui::events::MouseClickEvent>>> m_handlers;
};

// Cells, rows and content for grid and column widths; the content is the scroll extent. The cells
// lie inside the paddings, which the content includes.
TEST_F(CardGridTest, PlacesEqualCellsInRowsThatFitTheWidth) {
  struct Case {
    const char* name;
    bool wrap;
    float width;
    float border;
    float padding;
    int children;
    Vec content;
    int probe;  // a child whose cell is checked; -1 for none
    Vec probePosition;
    Vec probeSize;
  };
  const Case cases[] = {
      {"3 per row at 640: 650 / 210 = 3.09", true, 640, 0, 0, 7, {620, 320}, 4, {210, 110}, {200, 100}},
      {"1 per row at 409, below 2 cells and the gap", true, 409, 0, 0, 2, {200, 210}, 1, {0, 110}, {200, 100}},
      {"2 per row at 410", true, 410, 0, 0, 3, {410, 210}, 1, {210, 0}, {200, 100}},
      {"1 per row at 430 with paddings of 12: 406 inside them", true, 430, 0, 12, 3, {224, 344}, 1, {12, 122}, {200, 100}},
      {"no children", true, 640, 0, 0, 0, {0, 0}, -1, {}, {}},
      {"column: cells as wide as the box inside its borders", false, 300, 1, 0, 3, {298, 320}, 2, {0, 220}, {298, 100}},
      {"column: cells as wide as the box inside its paddings", false, 300, 0, 12, 3, {300, 344}, 2, {12, 232}, {276, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element grid = makeGrid(c.width, 0, c.wrap);
    if (c.border > 0) {
      grid.setProp(kProp<"borderWidth">, Any(points(c.border)));
    }
    if (c.padding > 0) {
      grid.setProp(kProp<"padding">, Any(points(c.padding)));
    }
    std::vector<Element> cards;
    for (int i = 0; i < c.children; ++i) {
      cards.push_back(addCard(grid, fmt::format("card{}", i)));
    }
    frame(2);
    EXPECT_EQ(grid.getOverflowRect(), (fyrne::gfx::Rect<float>{{0, 0}, c.content}));
    EXPECT_EQ(itemCount(grid), c.children);
    if (c.probe >= 0) {
      const auto& cell = placement(cards[static_cast<std::size_t>(c.probe)]);
      EXPECT_EQ(cell.position.y, c.probePosition.y);
      EXPECT_EQ(cell.position.x, c.probePosition.x);
      EXPECT_EQ(cell.size, c.probeSize);
    }
    EXPECT_EQ(displayed(grid), range(0, c.children)) << "every row is in view";
    grid.removeFromParent();
    frame();
  }
}

// Without a width the grid asks for one row of all its cells; exact sides are kept.
TEST_F(CardGridTest, MeasuresOneRowOfAllCellsWithoutAWidth) {
  Element grid = makeGrid(640, 0);
  for (int i = 0; i < 5; ++i) {
    addCard(grid, fmt::format("card{}", i));
  }
  frame();
  EXPECT_EQ(CardGridElement::measure(grid, std::nullopt, false, std::nullopt, false), (Vec{1040, 100}));
  EXPECT_EQ(CardGridElement::measure(grid, 100.0f, true, std::nullopt, false), (Vec{200, 540}))
      << "a width below two cells gives one per row, wider than offered";
  EXPECT_EQ(CardGridElement::measure(grid, 640.0f, true, 50.0f, true), (Vec{620, 50}));
}

// Only the rows in view are displayed: after layout passes, after an append and after a scroll,
// which shows and hides children at once, without a layout pass.
TEST_F(CardGridTest, DisplaysOnlyTheRowsInView) {
  Element grid = makeGrid(640, 250);
  grid.setProp(kProp<"overflow">, Any(fyrne::gui::Overflow::kScroll));
  for (int i = 0; i < 3; ++i) {
    addCard(grid, fmt::format("card{}", i));
  }
  frame();
  Element fourth = addCard(grid, "card3");
  EXPECT_EQ(displayOf(fourth), Display::kNone) << "an appended child waits for the next pass";
  EXPECT_EQ(itemCount(grid), 3) << "the count follows the passes";
  frame();
  EXPECT_EQ(displayOf(fourth), Display::kFlex);
  EXPECT_EQ(itemCount(grid), 4);

  for (int i = 4; i < 100; ++i) {
    addCard(grid, fmt::format("card{}", i));
  }
  frame();
  EXPECT_EQ(itemCount(grid), 100);
  EXPECT_EQ(displayed(grid), range(0, 9)) << "pitch 110, height 250: rows 0 to 2";
  EXPECT_EQ(CardGridElement::shownChildren(grid).size(), 9U);

  // As the DOM's scroll pass does: the offset moves, then the grid hears of it.
  grid.getTransform().scrollOffset = {0, 115};
  fyrne::gui::detail::ElementImpl::dispatchEvent(grid, fyrne::gui::events::ElementScrollEvent{}, false, false);
  EXPECT_EQ(displayed(grid), range(3, 12)) << "rows 1 to 3, read back before any layout pass";

  // A shown child that leaves the grid is dropped from the shown list, its display untouched.
  Element leaving = grid.children().at(4);
  ASSERT_TRUE(leaving.removeFromParent());
  frame(2);
  const std::vector<Element> shown = CardGridElement::shownChildren(grid);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), leaving), 0);
  EXPECT_LE(shown.size(), 9U);
}

// A grid with a top padding below the top of its scroll range: the rows in view and the card under
// the pointer follow the cells' places inside the padding.
TEST_F(CardGridTest, TheRowsInViewAndTheHitCardFollowATopPadding) {
  Element grid = makeGrid(640, 250, false);
  grid.setProp(kProp<"overflow">, Any(fyrne::gui::Overflow::kScroll));
  grid.setProp(kProp<"paddingTop">, Any(points(40)));
  addClickedCards(grid, 10);
  frame(2);
  EXPECT_EQ(displayed(grid), range(0, 2)) << "rows at 40 and 150 in a height of 250";
  // Rows 0 to 2 reach into 45 .. 295 of the content: row 0 lies across the top edge.
  grid.getTransform().scrollOffset = {0, 45};
  fyrne::gui::detail::ElementImpl::dispatchEvent(grid, fyrne::gui::events::ElementScrollEvent{}, false, false);
  EXPECT_EQ(displayed(grid), range(0, 3));
  grid.setScrollOffset({0, 45}, true);
  frame(2);
  expectHits({
      {{15, 5}, {"card0"}},    // content 50: row 0 ends at 140
      {{15, 85}, {"card0"}},   // content 130: the foot of row 0, in the second pitch of the content
      {{15, 100}, {}},         // content 145: the gap below row 0
      {{15, 110}, {"card1"}},  // content 155
  });
}

// A list in a scroll box whose width shrinks by fractions of a point, as while a side bar slides
// in: after each step the grid and its rows are no wider than the box.
TEST_F(CardGridTest, ListRowsFollowAScrollBoxThatShrinksByFractions) {
  Element frameBox = add(kContainerTag, 0, 0, 640, 300);
  Element box = Element::create(&window->dom().registry(), tag("scrollbox"));
  box.setProp(kProp<"position">, Any(fyrne::gui::Position::kAbsolute));
  box.setInsets(points(16), points(16), points(16), points(0));
  frameBox.children().append(box);
  Element grid = Element::create(&window->dom().registry(), kCardGridTag);
  box.children().append(grid);
  grid.setProp(kProp<"qeth.cardGrid.itemSize">, Any(fyrne::gfx::Vector2<int>{200, 60}));
  grid.setProp(kProp<"gap">, Any(points(16)));
  grid.setProp(kProp<"flexWrap">, Any(fyrne::gui::FlexWrap::kNoWrap));
  for (int i = 0; i < 3; ++i) {
    addCard(grid, fmt::format("card{}", i));
  }
  frame(2);
  for (float width = 640.0f; width > 600.0f; width -= 0.37f) {
    SCOPED_TRACE(fmt::format("outer width {}", width));
    frameBox.setProp(kProp<"width">, Any(points(width)));
    frame(3);
    const float boxWidth = box.getTransform().size.x;
    const float gridWidth = grid.getTransform().size.x;
    ASSERT_LE(gridWidth, boxWidth);
    for (const Element& card : CardGridElement::shownChildren(grid)) {
      ASSERT_LE(card.getTransform().size.x, gridWidth);
    }
  }
}

// A click lands on the card under it; a point in a gap or beside the last column hits none.
TEST_F(CardGridTest, HitsTheCardUnderThePointerAndNothingInAGap) {
  Element grid = makeGrid(640, 400);
  grid.setProp(kProp<"qeth.cardGrid.itemSize">, Any(fyrne::gfx::Vector2<int>{100, 100}));
  addClickedCards(grid, 7);
  frame(2);
  expectHits({
      {{15, 95}, {"card0"}},
      {{15, 105}, {}},  // the gap below card 0: card 0 is proposed and rejected
      {{125, 15}, {"card1"}},
      {{115, 115}, {"card6"}},  // 5 per row: row 1, column 1
      {{555, 15}, {}},  // beside the last column
  });
}

// Set-up twice leaves one handler of each; values from documents, styles and scripts that the
// grid cannot use are reported once on "app.gui.cardgrid" and laid out with a fallback.
TEST_F(CardGridTest, UnusableGapsAndItemSizesWarnAndLayOut) {
  Element grid = makeGrid(640, 0);
  CardGridElement::create(fyrne::gui::ElementPrototype(grid, fyrne::gui::GuiDb::instance().getElementType(kCardGridTag)),
                          fyrne::gui::detail::kNullEntity);
  for (int i = 0; i < 4; ++i) {
    addCard(grid, fmt::format("card{}", i));
  }
  frame();
  struct Case {
    const char* name;
    Any gap;
    fyrne::gfx::Vector2<int> itemSize;
    float contentWidth;  // of the first row
    Vec cellSize;
    const char* warning;  // a part of the one expected line; null for none
  };
  const Case cases[] = {
      {"a gap of 2.5 rounds to 3", Any(points(2.5f)), {200, 100}, 606, {200, 100}, nullptr},
      {"a gap of 2.4 rounds to 2", Any(points(2.4f)), {200, 100}, 604, {200, 100}, nullptr},
      {"a gap in percent counts as 0", Any(Length{5, Length::Unit::kPercentage}), {200, 100}, 600, {200, 100}, "5%"},
      {"an item size of 0 x 0 counts as 1 x 1", Any(points(0)), {0, 0}, 640, {1, 1}, "0 x 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    grid.setProp(kProp<"gap">, c.gap);
    grid.setProp(kProp<"qeth.cardGrid.itemSize">, Any(c.itemSize));
    frame();
    EXPECT_EQ(grid.getOverflowRect().wh.x, c.contentWidth);
    EXPECT_EQ(placement(grid.children().at(0)).size, c.cellSize);
    const std::vector<testing::LogLine> lines = log.linesOf("app.gui.cardgrid");
    if (c.warning == nullptr) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1U) << "one handler, one warning";
      EXPECT_EQ(lines[0].level, fyrne::LogLevel::kWarning);
      EXPECT_NE(lines[0].text.find("\"grid\""), std::string::npos) << lines[0].text;
      EXPECT_NE(lines[0].text.find(c.warning), std::string::npos) << lines[0].text;
    }
  }
}

// ---- radio group -------------------------------------------------------------------------------

class RadioGroupTest : public AppElementsWindowTest {
protected:
  Element child(const Element& group, std::optional<std::string> id) {
    Element element = Element::create(&window->dom().registry(), kContainerTag);
    if (id) {
      element.setId(*id);
    }
    group.children().append(element);
    return element;
  }
  static std::vector<bool> selection(const Element& group) {
    std::vector<bool> selected;
    for (const Element& element : group.children()) {
      selected.push_back(element.getProp(kProp<"selected">).tryConvert<bool>().value_or(false));
    }
    return selected;
  }
  bool stateInvalidated(const Element& element) {
    return window->dom().registry().any_of<fyrne::gui::detail::Tags::ElementStateInvalidated>(element.entity());
  }
  void clearStateMarks(const Element& group) {
    for (const Element& element : group.children()) {
      window->dom().registry().remove<fyrne::gui::detail::Tags::ElementStateInvalidated>(element.entity());
    }
  }
};

TEST_F(RadioGroupTest, SelectsTheChildrenWhoseIdIsTheValue) {
  Element group = add(kRadioGroupTag, 0, 0, 300, 40);
  group.setProp(kProp<"value">, Any(std::string("download")));
  for (const char* id : {"download", "account", "privacy"}) {
    child(group, std::string(id));
  }
  EXPECT_EQ(selection(group), (std::vector<bool>{true, false, false}));

  clearStateMarks(group);
  group.setProp(kProp<"value">, Any(std::string("account")));
  EXPECT_EQ(selection(group), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(stateInvalidated(group.children().at(0)));
  EXPECT_TRUE(stateInvalidated(group.children().at(1)));
  EXPECT_FALSE(stateInvalidated(group.children().at(2))) << "its selection did not change";

  // An appended child that matches is selected at once; its new id deselects it.
  Element late = child(group, std::string("account"));
  EXPECT_EQ(selection(group), (std::vector<bool>{false, true, false, true})) << "two children with the same id";
  late.setId("later");
  EXPECT_EQ(selection(group).back(), false);
  late.setId("account");
  EXPECT_EQ(selection(group).back(), true);

  // A removed child keeps its selection and no longer follows its id.
  ASSERT_TRUE(late.removeFromParent());
  late.setId("privacy");
  EXPECT_EQ(late.getProp(kProp<"selected">).tryConvert<bool>(), true);
}

TEST_F(RadioGroupTest, ComparesEnumValuesByNumberAndTheEmptyTextWithChildrenWithoutId) {
  struct Case {
    const char* name;
    Any value;
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {"an enum value 2 selects id \"2\"", Any(AlertBoxKind::kSuccess), {false, false, true, false}},
      {"the empty text selects children without id", Any(std::string()), {false, false, false, true}},
      {"no text form leaves the selection", Any(), {false, false, false, true}},
  };
  Element group = add(kRadioGroupTag, 0, 0, 300, 40);
  for (const auto& id : {std::optional<std::string>("0"), std::optional<std::string>("1"),
                         std::optional<std::string>("2"), std::optional<std::string>()}) {
    child(group, id);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group.setProp(kProp<"value">, c.value);
    EXPECT_EQ(selection(group), c.expected);
  }
}

// The selection reaches the pixels through the children's state styles, applied here on the
// state change as the user interface's scripts apply them.
TEST_F(RadioGroupTest, TheSelectedStyleShowsInTheWindow) {
  constexpr const char* kDocument = R"(<GuiDocument>
  <StyleSet>
    <style id="tab" position="absolute" top="0" width="40" height="40" fillColor="#0000ffff"/>
    <style id="tab:selected" fillColor="#ff0000ff"/>
  </StyleSet>
  <ElementTree width="100%" height="100%">
    <qeth.radioGroup id="group" position="absolute" left="0" top="0" width="200" height="40">
      <container id="a" style="tab" left="0"/>
      <container id="b" style="tab" left="40"/>
    </qeth.radioGroup>
  </ElementTree>
</GuiDocument>)";
  const fyrne::Result<fyrne::Nothing> loaded =
      fyrne::gui::loadDocument(window->document(), kDocument, fyrne::Path("res:/"), nullptr);
  ASSERT_TRUE(loaded) << loaded.error().message();
  Element group = window->document().findById("group");
  group.setProp(kProp<"value">, Any(std::string("b")));
  std::vector<std::unique_ptr<fyrne::gui::GuiEventHandler<fyrne::gui::events::ElementStateChangeEvent>>> styling;
  for (const char* id : {"a", "b"}) {
    const Element tab = window->document().findById(id);
    ASSERT_TRUE(tab.isValid());
    styling.push_back(std::make_unique<fyrne::gui::GuiEventHandler<fyrne::gui::events::ElementStateChangeEvent>>());
    styling.back()->listen(tab, false, [tab](const fyrne::gui::events::ElementStateChangeEvent&) {
      const bool selected = tab.getProp(kProp<"selected">).tryConvert<bool>().value_or(false);
      const Any fill = fyrne::gui::StyleContainer(tab, selected ? "selected" : "").get(kProp<"fillColor">, true);
      Element(tab).setProp(kProp<"fillColor">, fill);
    });
    Element(tab).invalidateState();
  }
  // The tab's colour by its strong channel: red for the selected style, blue for the base one.
  const auto colourAt = [](const fyrne::gfx::Image& image, int x) {
    const Rgba at = pixel(image, x, 20);
    return at.r > 100 && at.b == 0 ? "red" : at.b > 100 && at.r == 0 ? "blue" : "other";
  };
  frame(2);
  fyrne::gfx::Image shown = readLayer1("app-radio-group-b");
  ASSERT_FALSE(shown.pixels.empty());
  EXPECT_STREQ(colourAt(shown, 20), "blue") << "a";
  EXPECT_STREQ(colourAt(shown, 60), "red") << "b, selected";

  Element(group).setProp(kProp<"value">, Any(std::string("a")));
  frame(2);
  shown = readLayer1("app-radio-group-a");
  EXPECT_STREQ(colourAt(shown, 20), "red") << "a, selected";
  EXPECT_STREQ(colourAt(shown, 60), "blue") << "b";
}

// ---- history graph -----------------------------------------------------------------------------

class HistoryGraphTest : public AppElementsWindowTest {
protected:
  static void addSamples(Element graph, std::initializer_list<float> values) {
    for (float value : values) {
      graph.setProp(kProp<"qeth.historySample">, Any(value));
    }
  }
  static HistoryGraphElement::Bars barsOf(const Element& graph) {
    return HistoryGraphElement::bars(graph).value_or(HistoryGraphElement::Bars{});
  }
};

// Each value becomes one bar in the next slot; the maximum follows the kept values, rescanned
// only when the value that drops out was the maximum.
TEST_F(HistoryGraphTest, KeepsTheLast128ValuesAndTheirMaximum) {
  Element graph = add(kHistoryGraphTag, 0, 0, 256, 40);
  addSamples(graph, {5, 10, 3});
  HistoryGraphElement::Bars bars = barsOf(graph);
  EXPECT_EQ(bars.maximum, 10);
  ASSERT_EQ(bars.heights.size(), 128U);
  EXPECT_EQ(std::vector<float>(bars.heights.begin(), bars.heights.begin() + 4), (std::vector<float>{5, 10, 3, 0}));
  EXPECT_EQ(std::count(bars.heights.begin() + 3, bars.heights.end(), 0.0f), 125);

  for (int i = 4; i <= 128; ++i) {
    addSamples(graph, {1});
  }
  struct Step {
    int value;  // the 129th, 130th and 131st value, each 1
    float maximum;
  };
  for (const Step& step : {Step{129, 10}, Step{130, 3}, Step{131, 1}}) {
    SCOPED_TRACE(step.value);
    addSamples(graph, {1});
    EXPECT_EQ(barsOf(graph).maximum, step.maximum);
  }
  addSamples(graph, {-2, 1, 1});
  bars = barsOf(graph);
  EXPECT_EQ(bars.heights[3], -2) << "below the baseline";
  EXPECT_EQ(bars.maximum, 1) << "a negative value never lowers the maximum below 0";
}

// Drawn 256 x 40 with a maximum of 8: a value of 4 is a bar 2 pixels wide and 20 high at
// x = 2 x its slot, standing on the element's bottom edge, in the element's "color".
TEST_F(HistoryGraphTest, DrawsBarsScaledToTheMaximumInItsColour) {
  Element graph = add(kHistoryGraphTag, 100, 100, 256, 40);
  graph.setProp(kProp<"color">, Any(fyrne::gfx::Color4<float>{0, 1, 0, 1}));
  addSamples(graph, {8, 0, 4});
  frame(2);
  const fyrne::gfx::Image image = readLayer1("app-history-graph");
  ASSERT_FALSE(image.pixels.empty());
  const Rgba green{0, 255, 0, 255};
  const Rgba black{0, 0, 0, 255};
  // Bar 2 spans x 104 to 105 and y 120 to 139.
  EXPECT_EQ(pixel(image, 104, 139), green);
  EXPECT_EQ(pixel(image, 105, 120), green);
  EXPECT_EQ(pixel(image, 104, 119), black) << "20 pixels high";
  EXPECT_EQ(pixel(image, 106, 139), black) << "2 pixels wide";
  EXPECT_EQ(pixel(image, 103, 139), black) << "slot 1 holds 0";
  EXPECT_EQ(pixel(image, 100, 100), green) << "the maximum reaches the top";
}

// No value above 0 leaves nothing to scale to: nothing is drawn and nothing reported. A sample
// that is no number is reported on "app.gui" and adds no bar.
TEST_F(HistoryGraphTest, AMaximumOf0DrawsNothingAndASampleThatIsNoNumberIsLeftOut) {
  Element graph = add(kHistoryGraphTag, 100, 100, 256, 40);
  graph.setId("rate");
  graph.setProp(kProp<"color">, Any(fyrne::gfx::Color4<float>{0, 1, 0, 1}));
  testing::LogCapture log;
  addSamples(graph, {0, -3});
  frame(2);
  const fyrne::gfx::Image image = readLayer1("app-history-graph-empty");
  ASSERT_FALSE(image.pixels.empty());
  for (const Vec at : {Vec{100, 139}, Vec{103, 141}, Vec{300, 120}}) {
    EXPECT_EQ(pixel(image, static_cast<int>(at.x), static_cast<int>(at.y)), (Rgba{0, 0, 0, 255}));
  }
  EXPECT_TRUE(log.linesOf("app.gui").empty());

  graph.setProp(kProp<"qeth.historySample">, Any(std::string("abc")));
  const std::vector<testing::LogLine> lines = log.linesOf("app.gui");
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].level, fyrne::LogLevel::kWarning);
  EXPECT_NE(lines[0].text.find("\"rate\""), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find("abc"), std::string::npos) << lines[0].text;
  addSamples(graph, {7});
  EXPECT_EQ(barsOf(graph).heights[2], 7) << "the text took no slot";
}

// ---- waveform preview --------------------------------------------------------------------------

// A peak word: the minimum in the low half, the maximum in the high half.
unsigned int peakWord(int low, int high) {
  return (static_cast<unsigned int>(static_cast<std::uint16_t>(high)) << 16) |
         static_cast<std::uint16_t>(low);
}

AudioFilePeakData peaksOf(unsigned int channels, std::vector<unsigned int> words) {
  AudioFilePeakData peaks;
  peaks.channelCount = channels;
  peaks.framesPerValue = 64;
  for (unsigned int word : words) {
    peaks.values.push_back(word);
  }
  return peaks;
}

AudioFilePeakData uniform(unsigned int count, unsigned int word) {
  return peaksOf(1, std::vector<unsigned int>(count, word));
}

// The y values of the path's upper edge (its first 256 line commands), read back as floats.
std::vector<float> upperEdge(const std::string& path) {
  std::vector<float> ys;
  std::size_t at = 0;
  while (ys.size() < 256 && (at = path.find('L', at)) != std::string::npos) {
    const std::size_t space = path.find(' ', at);
    ys.push_back(std::strtof(path.c_str() + space + 1, nullptr));
    ++at;
  }
  return ys;
}

TEST(WaveformPathTest, SilenceIsALineHalfAUnitThickAroundTheCentre) {
  std::string expected = "<path fill=\"white\" d=\"M0 9.5";
  for (int x = 0; x < 256; ++x) {
    expected += fmt::format("L{} 9.25", x);
  }
  for (int x = 255; x >= 0; --x) {
    expected += fmt::format("L{} 9.75", x);
  }
  expected += "\"/>";
  EXPECT_EQ(buildWaveformPath(uniform(300, 0)), expected);
  EXPECT_EQ(buildWaveformPath(peaksOf(2, std::vector<unsigned int>(600, 0))), expected);
}

TEST(WaveformPathTest, TheLargerHalfByMagnitudeSetsEachSlice) {
  struct Case {
    const char* name;
    AudioFilePeakData peaks;
    std::string_view first;  // the first two line commands
    std::string_view lowerFirst;  // the first command of the lower edge
  };
  const Case cases[] = {
      {"full scale", uniform(256, peakWord(-32767, 32767)), "L0 -0.25L1 -0.25", "L255 19.25"},
      {"a negative maximum counts by its magnitude", uniform(256, peakWord(-16384, -8192)), "L0 6.8749275L1 6.8749275",
       "L255 12.1250725"},
      {"stereo draws channel 0", peaksOf(2, {0, peakWord(-32767, 32767), 0, peakWord(-32767, 32767)}), "L0 9.25L1 9.25",
       "L255 9.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = buildWaveformPath(c.peaks);
    EXPECT_EQ(path.substr(path.find('L'), c.first.size()), c.first);
    EXPECT_NE(path.find(c.lowerFirst), std::string::npos) << path.substr(0, 200);
  }
  EXPECT_EQ(buildWaveformPath(AudioFilePeakData{}), "") << "no frames";
  EXPECT_EQ(buildWaveformPath(peaksOf(0, {1, 2})), "") << "no channels";
}

// 10 peaks per channel: slice i draws peak floor(10 i / 256), so the edge has 10 steps.
TEST(WaveformPathTest, FewPeaksRepeatAcrossTheSlices) {
  std::vector<unsigned int> words;
  for (int i = 0; i < 10; ++i) {
    words.push_back(peakWord(0, 3000 * (i + 1)));
  }
  const std::vector<float> ys = upperEdge(buildWaveformPath(peaksOf(1, words)));
  ASSERT_EQ(ys.size(), 256U);
  for (int slice = 0; slice < 256; ++slice) {
    const int peak = 10 * slice / 256;
    const float a = static_cast<float>(3000 * (peak + 1)) * 3.0518509e-05f;
    EXPECT_FLOAT_EQ(ys[static_cast<std::size_t>(slice)], 9.5f - a * 9.5f - 0.25f) << slice;
  }
  std::vector<float> steps = ys;
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  EXPECT_EQ(steps.size(), 10U);
}

class WaveformPreviewTest : public AppElementsWindowTest {};

// The element follows the peak data of the entity its "entity" names: assigned, replaced,
// removed, the entity destroyed. Drawn 256 x 20, full scale fills the box; silence is a line
// half a pixel high across the centre.
TEST_F(WaveformPreviewTest, DrawsThePeakDataOfItsEntity) {
  Element preview = add(kWaveformTag, 0, 0, 256, 20);
  const fyrne::EntityId asset = storage().create();
  preview.setProp(kProp<"entity">, Any(asset));
  frame();
  EXPECT_FALSE(preview.hasOwnProp(kProp<"text">)) << "no peak data yet";

  const AudioFilePeakData full = uniform(256, peakWord(-32767, 32767));
  ASSERT_TRUE(storage().assign(asset, fyrne::ComponentData<AudioFilePeakData>(full)));
  frame(3);
  EXPECT_EQ(preview.getProp(kProp<"text">).tryConvert<std::string>(), buildWaveformPath(full));
  fyrne::gfx::Image image = readLayer1("app-waveform-full");
  ASSERT_FALSE(image.pixels.empty());
  for (int y : {0, 5, 10, 18}) {
    EXPECT_GT(pixel(image, 128, y).r, 200) << "row " << y;
  }

  const AudioFilePeakData silence = uniform(256, 0);
  ASSERT_TRUE(storage().assignOrUpdate(asset, fyrne::ComponentData<AudioFilePeakData>(silence)));
  frame(3);
  EXPECT_EQ(preview.getProp(kProp<"text">).tryConvert<std::string>(), buildWaveformPath(silence)) << "replaced";
  image = readLayer1("app-waveform-silence");
  ASSERT_FALSE(image.pixels.empty());
  const int centre = pixel(image, 128, 9).r + pixel(image, 128, 10).r;
  EXPECT_GT(centre, 60) << "half a pixel of white over the centre";
  EXPECT_LT(centre, 400);
  EXPECT_EQ(pixel(image, 128, 5).r, 0);
  EXPECT_EQ(pixel(image, 128, 15).r, 0);

  ASSERT_TRUE(storage().remove(asset, fyrne::typeInfo<AudioFilePeakData>().id));
  frame(2);
  EXPECT_FALSE(preview.hasOwnProp(kProp<"text">)) << "removed";

  ASSERT_TRUE(storage().assign(asset, fyrne::ComponentData<AudioFilePeakData>(full)));
  frame(2);
  EXPECT_TRUE(preview.hasOwnProp(kProp<"text">)) << "assigned again";
  ASSERT_TRUE(storage().destroy(asset));
  frame(2);
  EXPECT_FALSE(preview.hasOwnProp(kProp<"text">)) << "the entity is gone";
}

}  // namespace
}  // namespace qeth::app::gui
