// A table's work grows with the rows in view, not with all rows: a header change (one column
// added and laid out) and one frame of a column-sizer drag move on a table of 10,000 rows, each
// timed against the same on a table of 100 rows, with about 30 rows in view in both (counter
// "ratio" = 10,000 rows / 100 rows; it should stay near 1).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>

#include "Ratio.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/FrameworkRecords.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/Length.h"
#include "dom/Dom.h"
#include "fyrne/gui/PropNames.h"
#include "registry/ElementContexts.h"
#include "elements/ListElement.h"
#include "elements/TableContext.h"
#include "elements/TableElement.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "support/TestRenderContext.h"

namespace {

using fyrne::gui::Element;
using fyrne::gui::Length;
using Vec = fyrne::gfx::Vector2<float>;

template <fyrne::StringId Name>
constexpr auto kTag = static_cast<fyrne::gui::TagId>(Name.value);

constexpr int kColumns = 5;
constexpr float kRowHeight = 20;

struct CoreTag {};
struct GuiTag {};

// A fresh type database with the core's and the GUI's types, the table's among them.
void bindTableTypes() {
  fyrne::TypeDb::resetForTesting();
  fyrne::TypeDb::instance().bindModule<CoreTag>("core",
                                                [](fyrne::TypeDb& db) { fyrne::core::registerValueTypes(db); });
  fyrne::TypeDb::instance().bindModule<GuiTag>("gui", [](fyrne::TypeDb& db) {
    fyrne::gui::registerGuiValueTypes(db);
    fyrne::gui::registerGuiEnums(db);
    fyrne::gui::registerGuiHandleTypes(db);
    fyrne::gui::registerGuiEvents(db);
    fyrne::gui::TableElement::registerTypes(db);
    fyrne::gui::registerFrameworkProps();
    fyrne::gui::registerFrameworkTags();
  });
}

Length points(float value) { return Length{value, Length::Unit::kPoints}; }

Element makeCell(const Element& parent, const std::string& id, float width) {
  Element cell = parent.children().create(kTag<"td">);
  cell.setId(id);
  cell.setWidth(points(width));
  cell.setHeight(points(kRowHeight));
  cell.setProp(fyrne::gui::detail::kProp<"flexShrink">, fyrne::Any(0.0f));
  return cell;
}

// A headless DOM with an 800 x 600 table of `rows` rows of 20 points under a header of five
// columns, each with a sizer; every row holds a cell for each column and for the one the header
// change adds. About 30 rows are in view.
struct Table {
  explicit Table(int rowCount) {
    dom->setViewport({800, 600}, 1.0f);
    table = dom->root().children().target().children().create(kTag<"table">);
    table.setWidth(points(800));
    table.setHeight(points(600));
    table.setProp(fyrne::gui::detail::kProp<"list.itemSize">, fyrne::Any(kRowHeight));
    header = table.children().create(kTag<"th">);
    for (int c = 0; c < kColumns; ++c) {
      makeCell(header, fmt::format("c{}", c), 100).children().create(kTag<"tdsizer">);
    }
    for (int r = 0; r < rowCount; ++r) {
      Element row = table.children().create(kTag<"tr">);
      for (int c = 0; c <= kColumns; ++c) {
        makeCell(row, fmt::format("c{}", c), 100);
      }
    }
    frame();
  }

  void frame() {
    dom->update();
    dom->update();
  }

  std::size_t shownRows() {
    return fyrne::gui::ListElement::shownChildren(table.findContext<fyrne::gui::TableContext>()->rows).size();
  }

  fyrne::gui::testing::TestRenderContext gfx;
  std::unique_ptr<fyrne::gui::detail::Dom> dom =
      std::make_unique<fyrne::gui::detail::Dom>(fyrne::SystemContext{}, &gfx);
  Element table;
  Element header;
};

// One column added to the header and laid out (its width reaching the shown rows); the column
// goes again outside the timing.
void BM_TableHeaderChange(benchmark::State& state) {
  bindTableTypes();
  Table large(static_cast<int>(state.range(0)));
  Table small(100);
  if (large.shownRows() > 40 || large.shownRows() < 20) {
    state.SkipWithError(fmt::format("{} rows shown, not about 30", large.shownRows()).c_str());
    return;
  }
  const auto addColumn = [](Table& table) {
    makeCell(table.header, fmt::format("c{}", kColumns), 100);
    table.frame();
  };
  const auto removeColumn = [](Table& table) {
    table.header.children().remove(table.header.children().back());
    table.frame();
  };
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { addColumn(large); }, [&] { addColumn(small); });
    removeColumn(large);
    removeColumn(small);
  }
  // The shown rows' cells of the added column took its width (width = minWidth = maxWidth).
  const Element row = fyrne::gui::ListElement::shownChildren(large.table.findContext<fyrne::gui::TableContext>()->rows).front();
  if (!row.children().findById(fmt::format("c{}", kColumns), false).hasOwnProp(fyrne::gui::detail::kProp<"minWidth">)) {
    state.SkipWithError("the added column's width did not reach the shown rows");
  }
}
BENCHMARK(BM_TableHeaderChange)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A left-button drag held on the second column's sizer.
struct SizerDrag {
  explicit SizerDrag(Table& table) : m_table(table) {
    const Element sizer = table.header.children().at(1).domChildren().front();
    m_start = sizer.toScreen(Vec{1.5f, 5});
    auto& dom = *table.dom;
    dom.updateMousePosition(m_start, {0, 0});
    fyrne::gui::events::MouseDownEvent down;
    down.pos = m_start;
    down.button = fyrne::gui::MouseButton::kLeft;
    dom.handleMouseDown(down);
    moveTo(5);
  }
  ~SizerDrag() {
    fyrne::gui::events::MouseUpEvent up;
    up.pos = m_table.dom->mousePosition();
    up.button = fyrne::gui::MouseButton::kLeft;
    m_table.dom->handleMouseUp(up);
  }
  SizerDrag(const SizerDrag&) = delete;
  SizerDrag& operator=(const SizerDrag&) = delete;

  // One frame of the drag: the pointer `dx` right of the press, then the DOM's update.
  void moveTo(float dx) {
    auto& dom = *m_table.dom;
    const Vec from = dom.mousePosition();
    const Vec to{m_start.x + dx, m_start.y};
    dom.updateMousePosition(to, {to.x - from.x, 0});
    dom.updateDragStart();
    m_table.frame();
  }

private:
  Table& m_table;
  Vec m_start{};
};

void BM_TableSizerDragFrame(benchmark::State& state) {
  bindTableTypes();
  Table large(static_cast<int>(state.range(0)));
  Table small(100);
  SizerDrag largeDrag(large);
  SizerDrag smallDrag(small);
  const Element column = large.header.children().at(1);
  float dx = 10;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    dx = dx == 10 ? 30 : 10;
    timer.run([&] { largeDrag.moveTo(dx); }, [&] { smallDrag.moveTo(dx); });
  }
  if (column.getLayoutRect().wh.x != 100 + dx) {
    state.SkipWithError(fmt::format("the column is {} wide, not {}", column.getLayoutRect().wh.x, 100 + dx).c_str());
  }
}
BENCHMARK(BM_TableSizerDragFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
