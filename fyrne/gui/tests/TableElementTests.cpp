/*
 * Runs a table element inside a real window and checks how its header, its scrolling list of rows
 * and its column sizers keep each other in step. The fixture builds a table of known size; helpers
 * then add a header and rows, push mouse and key events through the window, and run frames so that
 * layout and events settle before a test reads the result. Row cells are built by a handler that
 * copies the header's cell ids but sets no widths, so a width found on a row cell was put there by
 * the table. Two file-wide counters record how often rows and context listeners are told of a
 * change. A test that reads positions, or rows that have just come into view, has to run frames
 * first.
 */
#include <fyrne/Dictionary.h>
#include <fyrne/TypeDb.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/TableHeaderChangeEvent.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_mouse.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "registry/DragState.h"
#include "registry/ElementContexts.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "registry/Tags.h"
#include "elements/ListElement.h"
#include "elements/TableColumns.h"
#include "elements/TableContext.h"
#include "elements/TableElement.h"
#include "support/ElementIds.h"
#include "support/LoggerCapture.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"

namespace fyrne::gui {
namespace {

using testing::kTag;
using testing::prop;
using Unit = Length::Unit;
using Vec = gfx::Vector2<float>;

// Used for the rows, the cells and the list's item size alike. Scroll targets rely on them
// agreeing: row 80 starts at 80 * 20 = 1600 points.
constexpr float kRowHeight = 20;

// TableHeaderChangeEvents per row, and the rebuild the asset table's script does on each: one
// cell per header cell, with its id.
std::map<detail::GuiEntity, int> g_headerChanges;

// The event is counted before the context is looked up, so a call that finds no table still shows
// in the counts. Old cells are cleared first; otherwise a second event would leave cells of
// columns that are gone next to the new ones.
void rebuildRow(const Element& row, const events::TableHeaderChangeEvent&) {
  ++g_headerChanges[row.entity()];
  const TableContext* context = row.findContext<TableContext>();
  row.children().clear();
  if (context == nullptr) {
    return;
  }
  for (const Element& column : context->header.children()) {
    Element cell = row.children().create(kTag<"td">);
    cell.setId(column.id());
    cell.setHeight(Length{kRowHeight, Unit::kPoints});
    // Without this, flex layout could squeeze the cell when the columns together are wider than
    // the row, and the measured width would no longer be the column's width.
    cell.setProp(prop("flexShrink"), Any(0.0f));
  }
}

// Tables of 600 by 200 points at the window's top left, built as the scripts build them.
class TableTest : public testing::WindowHostTest {
protected:
  TableTest() : WindowHostTest({800, 600}) {}

  void SetUp() override {
    // The base class goes first, since the table is created in the registry of the window that the
    // base sets up.
    WindowHostTest::SetUp();
    // The map outlives a single test and is keyed by entity, so counts left from an earlier test
    // could be taken for those of a new row.
    g_headerChanges.clear();
    table = Element::create(&window->dom().registry(), kTag<"table">);
    table.setWidth(Length{600, Unit::kPoints});
    table.setHeight(Length{200, Unit::kPoints});
    // Rows of one height, as the asset table's: the list knows from the start which are in view.
    table.setProp(prop("list.itemSize"), Any(kRowHeight));
    body().children().append(table);
  }

  Element make(TagId tag) { return Element::create(&window->dom().registry(), tag); }

  // A header of cells with these ids and widths, each holding a sizer, appended to the table.
  Element addHeader(const std::vector<std::string>& ids, float width = 100) {
    Element header = make(kTag<"th">);
    for (const std::string& id : ids) {
      addColumn(header, id, width);
    }
    // The header joins the table with its columns already in it, so the table sees one complete
    // header. On a second call the new header takes the place of the one before.
    table.children().append(header);
    return header;
  }
  Element addColumn(const Element& header, const std::string& id, float width) {
    Element cell = make(kTag<"td">);
    cell.setId(id);
    setWidth(cell, width);
    cell.setHeight(Length{kRowHeight, Unit::kPoints});
    cell.setProp(prop("flexShrink"), Any(0.0f));
    // The sizer is the first and sole child of the cell, which sizerOf relies on.
    cell.children().append(make(kTag<"tdsizer">));
    header.children().append(cell);
    return cell;
  }
  // `count` rows that fill themselves with cells when the header changes.
  void addRows(int count) {
    for (int i = 0; i < count; ++i) {
      Element row = make(kTag<"tr">);
      row.setHeight(Length{kRowHeight, Unit::kPoints});
      // Connected before the row is appended, so an event raised by the append itself would be
      // counted as well.
      detail::EventSignals::connectHandler<events::TableHeaderChangeEvent>(row, &rebuildRow);
      table.children().append(row);
    }
  }

  // Looked up anew on each call, because replacing the header changes what the context holds.
  TableContext& context() { return *table.findContext<TableContext>(); }
  Element rows() { return context().rows; }
  Element row(int index) { return rows().children().at(index); }
  // Goes through domChildren, the real tree of the table: the header, then the scroll box. Going
  // through children would not show the header this way, as elements appended there can land in
  // the rows list.
  Element firstPart() { return table.domChildren().front(); }
  // The result is invalid when the parent has no such cell, which tests use to show that a row was
  // never built or that a column is gone.
  Element cell(const Element& parent, const std::string& id) { return parent.children().findById(id, false); }
  static Element sizerOf(const Element& column) { return column.domChildren().front(); }

  static void setWidth(Element element, float width) { element.setWidth(Length{width, Unit::kPoints}); }
  // An own length prop in points; -1 when unset.
  static float length(const Element& element, std::string_view name) {
    const std::optional<Length> value = element.getProp(static_cast<PropId>(detail::textId(name))).tryConvert<Length>();
    return value && value->unit == Unit::kPoints ? value->value : -1.0f;
  }
  // An unset display reads as kFlex. A test that wants to see something switch display back on
  // therefore has to set kNone first.
  static Display display(const Element& element) {
    return element.getProp(prop("display")).tryConvert<Display>().value_or(Display::kFlex);
  }
  bool removed(const Element& element) { return window->dom().registry().any_of<detail::Tags::Removed>(element.entity()); }

  void scrollRows(Vec offset) {
    // The frames give the list time to show the rows now in view, and the header time to follow
    // sideways, before a test reads either.
    rows().setScrollOffset(offset, true);
    frame(3);
  }

  // A left-button drag of the sizer by `dx` through SDL's queue, in steps of at most 10 points;
  // `finish` releases the button, else the drag stays open. Only the pushed events reach the
  // window from the first move on.
  void dragSizer(const Element& sizer, float dx, std::uint8_t button = SDL_BUTTON_LEFT, bool finish = true) {
    // Taken once, before the drag. The sizer moves along with its column, so asking it again on
    // the way would shift the path by the distance already dragged.
    const Vec start = sizer.toScreen(Vec{1.5f, 5});
    frame();  // what the X server has sent so far
    // A motion without distance puts the pointer over the sizer before the button goes down.
    pushMotion(start.x, start.y, 0, 0);
    framePushed();
    pushButton(true, start.x, start.y, button);
    framePushed();
    float moved = 0;
    // A drag of 30 goes 10, 10, 10; one of -190 takes 19 steps of -10. The loop ends on exact
    // equality, which holds for the whole-number distances used here because floats represent them
    // and their sums exactly.
    while (moved != dx) {
      const float step = std::clamp(dx - moved, -10.0f, 10.0f);
      moved += step;
      pushMotion(start.x + moved, start.y, step, 0);
      // A frame for each step, so that every motion is handled on its own and the resize runs many
      // times from the same start widths.
      framePushed();
    }
    if (finish) {
      pushButton(false, start.x + dx, start.y, button);
      framePushed(2);
    }
  }
  void pressEscape() {
    pushKey(SDLK_ESCAPE);
    framePushed(2);
  }
  // Reads the width props in column order, not the laid-out sizes; a column without a width in
  // points shows as -1.
  std::vector<float> widths(const Element& header) {
    std::vector<float> result;
    for (const Element& column : header.children()) {
      result.push_back(length(column, "width"));
    }
    return result;
  }

  Element table;
};

// Counts the republishes of the table's context that reach an element below it.
int g_contextCalls = 0;
void countContextCall(Element, Element) { ++g_contextCalls; }

TEST_F(TableTest, TheHeaderTakesThePlaceholdersPlaceAndTheRowsLandInTheList) {
  const Element placeholder = firstPart();
  EXPECT_EQ(placeholder.id(), "header placeholder");
  EXPECT_EQ(context().header, placeholder);
  EXPECT_EQ(rows().id(), "rows");

  // A row listening to the context, as script elements below the table do.
  Element listener = make(kTag<"tr">);
  // The counter is shared by the whole process, so it is zeroed before the listener is connected.
  g_contextCalls = 0;
  detail::contextSink(listener, typeInfo<TableContext>().id).connect<&countContextCall>();
  table.children().append(listener);
  EXPECT_EQ(listener.parent(), table);
  EXPECT_EQ(rows().children().front(), listener) << "a row lands in the rows list";
  // Read after the append, so that calls caused by the listener joining the table do not count as
  // news of the header.
  const int before = g_contextCalls;

  const Element first = addHeader({"A"});
  EXPECT_EQ(firstPart(), first);
  EXPECT_EQ(rows().children().size(), 1) << "the header left the rows list";
  EXPECT_TRUE(removed(placeholder));
  EXPECT_EQ(context().header, first);
  EXPECT_EQ(context().revision, 1) << "the columns the header brought count once";
  EXPECT_EQ(display(first), Display::kFlex);
  EXPECT_GT(g_contextCalls, before) << "the dependent saw the new header";

  const int beforeSecond = g_contextCalls;
  const Element second = addHeader({"B"});
  EXPECT_EQ(firstPart(), second);
  EXPECT_TRUE(removed(first));
  EXPECT_EQ(context().header, second);
  EXPECT_GT(g_contextCalls, beforeSecond);

  // A header already in place only takes its display and margin, and is published again.
  Element(second).setProp(prop("display"), Any(Display::kNone));
  const int beforeAgain = g_contextCalls;
  TableElement::installHeader(table, second, 0);
  EXPECT_EQ(firstPart(), second);
  EXPECT_EQ(table.domChildren().size(), 2);
  EXPECT_EQ(display(second), Display::kFlex);
  EXPECT_EQ(length(second, "marginRight"), 0) << "the body's padding";
  EXPECT_EQ(g_contextCalls, beforeAgain + 1);

  // A sizer has no slot for children.
  const Element sizer = sizerOf(cell(second, "B"));
  ASSERT_TRUE(sizer.isValid());
  EXPECT_FALSE(sizer.children().valid());
  sizer.children().append(make(kTag<"element">));
  EXPECT_EQ(sizer.domChildren().size(), 0);
}

// The table passes these props on instead of using them itself: the padding goes to the scroll box
// around the rows, so its content is 600 - 7 = 593 wide while the table's stays 600. With a gap of
// 5, row 1 starts at 25 and row 2 at 50.
TEST_F(TableTest, TablePropsReachTheScrollBoxAndTheRowsList) {
  addRows(4);
  const Element box = rows().parent();
  ASSERT_EQ(box.tag(), "scrollbox");
  table.setProp(prop("sortBy"), Any(prop("id")));
  table.setProp(prop("paddingRight"), Any(Length{7, Unit::kPoints}));
  table.setProp(prop("gap"), Any(Length{5, Unit::kPoints}));
  EXPECT_EQ(rows().sortByProp(), prop("id"));
  EXPECT_EQ(length(box, "paddingRight"), 7);
  frame(3);
  EXPECT_FLOAT_EQ(table.getTransform().contentRect.wh.x, 600) << "the table itself is not padded";
  EXPECT_FLOAT_EQ(box.getTransform().contentRect.wh.x, 593);
  EXPECT_FLOAT_EQ(ListElement::itemOffset(rows(), 1), kRowHeight + 5) << "the gap spaces the rows";
  EXPECT_NEAR(row(2).getLayoutRect().xy.y, 2 * (kRowHeight + 5), 0.5f);
}

TEST_F(TableTest, TheHeaderScrollsSidewaysWithTheRows) {
  // Three columns of 300 make 900 points in a table of 600, so there is room to scroll sideways;
  // 50 rows of 20 make 1000 points against a height of 200, so there is room downwards too.
  const Element header = addHeader({"A", "B", "C"}, 300);
  addRows(50);
  frame(3);
  ASSERT_GT(rows().getOverflowRect().wh.x, 600) << "the rows are as wide as the header's content";
  scrollRows({40, 0});
  EXPECT_EQ(header.getScrollOffset(), (Vec{40, 0}));
  scrollRows({40, 100});
  EXPECT_EQ(rows().getScrollOffset(), (Vec{40, 100}));
  EXPECT_EQ(header.getScrollOffset(), (Vec{40, 0})) << "vertical scrolling leaves the header alone";
  // The list learns its cross size from the header's overflow width. The fallback of -1 makes an
  // unset prop fail the comparison.
  EXPECT_FLOAT_EQ(rows().getProp(prop("list.itemCrossSize")).tryConvert<float>().value_or(-1),
                  header.getOverflowRect().wh.x);
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-table-scrolled"));
}

// One drag with the limits in force; expected holds the widths of A, B and C in that order.
struct DragCase {
  std::string name;
  float headerWidth;  // 0: unbounded
  std::optional<float> maxWidthB;
  std::optional<float> minWidthC;
  float dx;
  std::vector<float> expected;
};

// Dragging B's sizer over a header of A, B and C of 100 points each.
TEST_F(TableTest, DraggingASizerResizesTheColumnsWithinTheirLimits) {
  // In an unbounded header B takes what it can and the rest passes to A: with a maximum of 110, B
  // takes 10 of the 30 and A the other 20. In a bounded header the gain comes out of C, so a C
  // that may not go below 90 gives 10 and B stops at 110. For -190, B gives its 100 and A the
  // remaining 90.
  const std::vector<DragCase> cases{
      {"unbounded", 0, std::nullopt, std::nullopt, 30, {100, 130, 100}},
      {"B at its maximum", 0, 110.0f, std::nullopt, 30, {120, 110, 100}},
      {"bounded", 300, std::nullopt, std::nullopt, 30, {100, 130, 70}},
      {"bounded, C at its minimum", 300, std::nullopt, 90.0f, 30, {100, 110, 90}},
      // Without minimum widths B stops at 0 and A gives the rest, never going below 0.
      {"far left", 0, std::nullopt, std::nullopt, -190, {10, 0, 100}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new header in place of the last one, so widths and limits do not carry
    // over.
    Element header = addHeader({"A", "B", "C"});
    if (c.headerWidth > 0) {
      setWidth(header, c.headerWidth);
      // Without gaps the three columns of 100 fill the 300 points exactly, leaving no spare room
      // that B could grow into at no cost to C.
      header.setProp(prop("gap"), Any(Length{0, Unit::kPoints}));
    }
    if (c.maxWidthB) {
      cell(header, "B").setProp(prop("maxWidth"), Any(Length{*c.maxWidthB, Unit::kPoints}));
    }
    if (c.minWidthC) {
      cell(header, "C").setProp(prop("minWidth"), Any(Length{*c.minWidthC, Unit::kPoints}));
    }
    // The sizer needs a layout before dragSizer can ask for its place on the screen.
    frame(3);
    dragSizer(sizerOf(cell(header, "B")), c.dx);
    EXPECT_EQ(widths(header), c.expected);
  }
}

TEST_F(TableTest, ACancelledDragRestoresTheWidthsAndARightDragChangesNothing) {
  Element header = addHeader({"A", "B", "C"});
  setWidth(header, 300);
  frame(3);
  const Element sizer = sizerOf(cell(header, "B"));

  dragSizer(sizer, 30, SDL_BUTTON_LEFT, false);
  EXPECT_EQ(widths(header), (std::vector<float>{100, 130, 70}));
  pressEscape();
  EXPECT_EQ(widths(header), (std::vector<float>{100, 100, 100})) << "every column back to its start";
  // The open drag left the button down; releasing it here lets the next drag begin with a fresh
  // press.
  pushButton(false, 0, 0);
  frame(3);

  dragSizer(sizer, 20);
  EXPECT_EQ(widths(header), (std::vector<float>{100, 120, 80})) << "an ended drag keeps its widths";

  dragSizer(sizer, -40, SDL_BUTTON_RIGHT);
  EXPECT_EQ(widths(header), (std::vector<float>{100, 120, 80}));
  // Sent straight to the sizer as well, since a drag through the window alone would not show who
  // declined it. An invalid result means that no element handled the event.
  events::MouseDragStartEvent start;
  start.button = MouseButton::kRight;
  EXPECT_FALSE(sizer.dispatchEvent(start).isValid()) << "the sizer leaves a right-button start alone";
}

// The width arithmetic on its own: percentages count against the header's content width.
TEST_F(TableTest, APercentageMinimumCountsAgainstTheHeaderWidth) {
  Element header = addHeader({"A", "B"});
  setWidth(header, 400);
  Element a = cell(header, "A");
  a.setProp(prop("minWidth"), Any(Length{50, Unit::kPercentage}));
  frame(3);
  // The widths at the start of a drag, keyed by column id. A would go to 100 + 10 = 110, but its
  // minimum is half of the header's 400, so it ends at 200.
  Dictionary<float> references;
  references["A"] = 100;
  references["B"] = 100;
  resizeColumn(a, 10, references);
  EXPECT_EQ(length(a, "width"), 200);
  resizeColumn(a, 10, std::nullopt);
  EXPECT_EQ(length(a, "width"), 200) << "no references, no change";
}

// A bounded header that shrinks cuts its last column down; what the last cannot give up comes
// from the columns before it, nearest first.
TEST_F(TableTest, AShrinkingBoundedHeaderRefitsItsLastColumn) {
  Element header = addHeader({"A", "B", "C"});
  setWidth(header, 300);
  cell(header, "C").setProp(prop("minWidth"), Any(Length{80, Unit::kPoints}));
  frame(3);
  EXPECT_EQ(widths(header), (std::vector<float>{100, 100, 100}));
  // The columns are now 50 too wide. C gives 20 and reaches its minimum of 80, B gives the other
  // 30, and A is not touched.
  setWidth(header, 250);
  frame(3);
  EXPECT_EQ(widths(header), (std::vector<float>{100, 70, 80}));
}

TEST_F(TableTest, ShownRowsTakeTheHeaderWidthsAndOthersWhenShown) {
  Element header = addHeader({"A", "B"});
  addRows(100);
  frame(4);
  // About ten rows of 20 fit in 200 points; the bound of 20 leaves room for rows kept near the
  // edge but still fails if all 100 were shown.
  const std::vector<Element> shown = ListElement::shownChildren(rows());
  ASSERT_FALSE(shown.empty());
  ASSERT_LT(shown.size(), 20u) << "only the rows in view are shown";

  setWidth(cell(header, "B"), 150);
  frame(3);
  // Width, minimum and maximum are all pinned to the column's width, so flex layout has no freedom
  // to make the cell differ from its header.
  for (const Element& r : shown) {
    const Element b = cell(r, "B");
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(length(b, "width"), 150);
    EXPECT_EQ(length(b, "minWidth"), 150);
    EXPECT_EQ(length(b, "maxWidth"), 150);
    EXPECT_EQ(b.getLayoutRect().wh.x, 150);
  }
  const Element far = row(80);
  EXPECT_FALSE(cell(far, "B").isValid()) << "never shown, never built";
  // Brings row 80 into view for the first time. Its handler builds the cells, and the table then
  // gives them the current widths, including the 150 that B received while this row was still out
  // of view.
  scrollRows({0, 80 * kRowHeight});
  EXPECT_EQ(display(row(0)), Display::kNone) << "the rows list hides the table's rows out of view";
  EXPECT_EQ(g_headerChanges[far.entity()], 1);
  EXPECT_EQ(length(cell(far, "B"), "width"), 150);
  EXPECT_EQ(length(cell(far, "A"), "width"), 100);
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-table-rows-follow-header"));
}

TEST_F(TableTest, ARowShownAfterAHeaderRebuildIsToldOnce) {
  Element header = addHeader({"A", "B", "C"});
  addRows(100);
  frame(4);
  const Element far = row(60);
  scrollRows({0, 60 * kRowHeight});
  ASSERT_EQ(g_headerChanges[far.entity()], 1);
  // The row has been told once and now leaves the view, so the header is rebuilt while it is
  // hidden.
  scrollRows({0, 0});

  // A clear and two added columns are three separate changes to the header, yet the hidden row
  // gets a single event when it is shown again.
  header.children().clear();
  addColumn(header, "D", 120);
  addColumn(header, "E", 80);
  frame(3);
  scrollRows({0, 60 * kRowHeight});
  EXPECT_EQ(g_headerChanges[far.entity()], 2) << "one event for the whole rebuild";
  EXPECT_FALSE(cell(far, "A").isValid());
  EXPECT_EQ(length(cell(far, "D"), "width"), 120);
  EXPECT_EQ(length(cell(far, "E"), "width"), 80);

  // A cell the header does not know is hidden when the row syncs.
  Element stray = make(kTag<"td">);
  stray.setId("Z");
  Element(far).children().append(stray);
  // Switching display off and on makes the row sync with the header, with no need to scroll.
  Element(far).setProp(prop("display"), Any(Display::kNone));
  Element(far).setProp(prop("display"), Any(Display::kFlex));
  EXPECT_EQ(display(stray), Display::kNone);
  EXPECT_EQ(display(cell(far, "D")), Display::kFlex);
}

TEST_F(TableTest, RemovingTheLastHeaderCellTellsTheShownRowsAtOnce) {
  Element header = addHeader({"A", "B", "C"});
  addRows(50);
  frame(4);
  const std::vector<Element> shown = ListElement::shownChildren(rows());
  ASSERT_FALSE(shown.empty());
  // Reads the same rows each time, from the list taken before the changes. A row that was never
  // told counts as 0.
  const auto counts = [&] {
    std::vector<int> result;
    for (const Element& r : shown) {
      result.push_back(g_headerChanges[r.entity()]);
    }
    return result;
  };
  const std::vector<int> ones(shown.size(), 1);
  const std::vector<int> twos(shown.size(), 2);
  ASSERT_EQ(counts(), ones);

  header.children().remove(cell(header, "C"));
  frame(3);
  EXPECT_EQ(counts(), ones) << "the remaining cells did not change size";
  // This one event covers both the new width and the removal of C, which had not been reported so
  // far.
  setWidth(cell(header, "B"), 120);
  frame(3);
  EXPECT_EQ(counts(), twos) << "told by the resize";

  header.children().remove(cell(header, "A"));
  EXPECT_EQ(counts(), twos);
  // No frame runs between the removal and the check, so the event has to be sent by the removal
  // itself. Removing A just before sent none, because B was still there.
  header.children().remove(cell(header, "B"));
  EXPECT_EQ(counts(), std::vector<int>(shown.size(), 3)) << "the emptied header tells at once";
}

TEST_F(TableTest, ChildrenThatAreNoCellsAreReportedAndPassed) {
  // Created before the header, so that warnings raised while the table is being filled are
  // captured too.
  const testing::LoggerCapture log("gui.elements.table");
  Element header = addHeader({"A", "B"});
  Element plain = make(kTag<"element">);
  // Shares its id with a real column on purpose: a lookup by id alone could pick this element
  // instead of the cell of 100 points.
  plain.setId("B");
  header.children().append(plain);
  addRows(3);
  frame(4);
  Element first = row(0);
  Element intruder = make(kTag<"element">);
  first.children().append(intruder);
  EXPECT_EQ(intruder.parent(), first) << "left where it was put";
  const std::vector<std::string> lines = log.lines();
  // One line for each misplaced child and no more, although four frames ran after the first was
  // added.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("warning|a \"element\" child of \"th\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("warning|a \"element\" child of \"tr\""), std::string::npos) << lines[1];

  EXPECT_EQ(referenceWidth(collectColumnWidths(header), "B"), 100) << "the plain child is no column";
  setWidth(cell(header, "A"), 140);
  // Forces a sync, which must pass over the intruder: it gets no width and stays visible, unlike a
  // td with an unknown id, which is hidden.
  first.setProp(prop("display"), Any(Display::kNone));
  first.setProp(prop("display"), Any(Display::kFlex));
  frame(3);
  EXPECT_EQ(length(cell(first, "A"), "width"), 140) << "the row still syncs its cells";
  EXPECT_EQ(length(intruder, "width"), -1);
  EXPECT_EQ(display(intruder), Display::kFlex);

  // A drag move without the widths of a drag start, as a script can send one.
  const Element sizer = sizerOf(cell(header, "A"));
  // Neither move carries start widths, once with the sizer as the source and once with no valid
  // source. Both count as handled, but A stays at 140 instead of growing by 50 to 190.
  events::MouseDragMoveEvent move;
  move.offset = {50, 0};
  move.data.source = sizer;
  EXPECT_EQ(sizer.dispatchEvent(move), sizer) << "handled";
  move.data.source = Element{};
  EXPECT_EQ(sizer.dispatchEvent(move), sizer);
  EXPECT_EQ(length(cell(header, "A"), "width"), 140);
}

}  // namespace
}  // namespace fyrne::gui
