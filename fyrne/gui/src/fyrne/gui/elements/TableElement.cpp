#include "elements/TableElement.h"

#include <fyrne/Assert.h>
#include <fyrne/Dictionary.h>
#include <fyrne/Logger.h>
#include <fyrne/StringId.h>
#include <fyrne/TypeDb.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementResizeEvent.h>
#include <fyrne/gui/events/ElementScrollEvent.h>
#include <fyrne/gui/events/MouseDragEndEvent.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/TableHeaderChangeEvent.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "registry/DragState.h"
#include "registry/ElementContexts.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/ScrollTags.h"
#include "registry/Tags.h"
#include "elements/ContainerElement.h"
#include "elements/ListElement.h"
#include "elements/TableColumnState.h"
#include "elements/TableColumns.h"
#include "elements/TableContext.h"
#include "elements/TableHeaderState.h"
#include "elements/TableRowState.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;

template <StringId Name>
constexpr auto kTag = static_cast<TagId>(Name.value);

constexpr auto kInitialWidthsKey = StringId{"initialWidths"}.value;

// The table's parts lay their children out as flex items.
constexpr ElementPrototype::Layouter kFlexLayouter{.isFlexContainer = true};

const std::shared_ptr<spdlog::logger>& logger() {
  static const std::shared_ptr<spdlog::logger> table = getLogger("gui.elements.table");
  return table;
}

// Takes the updates of elements outside any table; nothing reads it.
TableContext& dummyContext() {
  static TableContext dummy;
  return dummy;
}

TableContext& contextOf(const Element& element) {
  TableContext* context = element.findContext<TableContext>();
  return context != nullptr ? *context : dummyContext();
}

// The element whose columns the table reads: the header's own handle, the placeholder itself.
Element headerElementOf(const Element& header) {
  const auto* state = ElementImpl::getState<TableHeaderState>(header);
  return state != nullptr ? state->element : header;
}

void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

Length points(float value) { return Length{value, Length::Unit::kPoints}; }

// A child that is no cell stays where it was put, without a width; the width operations pass it.
void warnUnlessCell(const Element& parent, const Element& child) {
  if (!isTableCell(child)) {
    logger()->warn("a \"{}\" child of \"{}\" is no table cell (\"td\"); it takes no column width", child.tag(),
                   parent.tag());
  }
}

// ---- Header
// ---------------------------------------------------------------------------------------

void onHeaderColumnResize(const Element& column, const events::ElementResizeEvent& event) {
  applyColumnWidthToRows(contextOf(column), column.id(), event.size.x);
}

void onHeaderColumnInserted(Element header, Element column, int) {
  warnUnlessCell(header, column);
  if (!isTableCell(column)) {
    return;
  }
  detail::EventSignals::connectHandler<events::ElementResizeEvent>(column, &onHeaderColumnResize);
  ++contextOf(header).revision;
}

void onHeaderColumnRemoved(Element header, Element column, int) {
  if (!isTableCell(column)) {
    return;
  }
  TableContext& context = contextOf(header);
  ++context.revision;
  // An emptied header is told to the shown rows at once: no cell resize will tell them.
  const Element::Slot cells = header.children();
  if (cells.valid() && !cells.empty()) {
    return;
  }
  const std::vector<Element> rows = ListElement::shownChildren(context.rows);
  for (const Element& row : rows) {
    if (row.isValid() && ElementImpl::getOrCreateState<TableRowState>(row).revision != context.revision) {
      row.dispatchEvent(events::TableHeaderChangeEvent{});
    }
  }
}

void onHeaderResize(const Element& header, const events::ElementResizeEvent& event) {
  TableContext* context = header.findContext<TableContext>();
  if (context == nullptr) {
    return;
  }
  fitColumnsToHeader(headerElementOf(context->header));
  // Every row is as wide as the header's content.
  Element(context->rows).setProp(kProp<"list.itemCrossSize">, Any(event.overflow.wh.x));
}

// ---- Rows
// -----------------------------------------------------------------------------------------

void onRowChildInserted(Element row, Element child, int) { warnUnlessCell(row, child); }

void onRowDisplayChanged(Element row, PropId) {
  if (row.getProp(kProp<"display">).tryConvert<Display>().value_or(Display::kFlex) != Display::kFlex) {
    return;
  }
  syncRowWithHeader(contextOf(row), row);
}

// ---- Sizers
// ---------------------------------------------------------------------------------------

detail::DragState* dragStateOf(const DragData& data) {
  const Element& dragged = data.source;
  return dragged.isValid() ? dragged.registry()->try_get<detail::DragState>(dragged.entity()) : nullptr;
}

std::optional<Dictionary<float>> initialWidths(const DragData& data) {
  const detail::DragState* drag = dragStateOf(data);
  const Any* held = drag != nullptr ? drag->find(kInitialWidthsKey) : nullptr;
  const auto* widths = held != nullptr ? held->tryGet<Dictionary<float>>() : nullptr;
  return widths != nullptr ? std::optional<Dictionary<float>>(*widths) : std::nullopt;
}

void onSizerDragStart(const Element& sizer, const events::MouseDragStartEvent& event) {
  if (event.button != MouseButton::kLeft) {
    return;
  }
  const TableContext* context = sizer.findContext<TableContext>();
  if (context == nullptr) {
    return;
  }
  if (detail::DragState* drag = dragStateOf(event.data)) {
    drag->set(kInitialWidthsKey, Any(collectColumnWidths(headerElementOf(context->header))));
  }
  markHandled(event);
}

// Resizes the sizer's column to its width at the drag's start plus `offset`; a drag without
// widths from its start (an event a script dispatched) changes nothing.
void resizeFromStart(const Element& sizer, const DragData& data, float offset) {
  if (sizer.findContext<TableContext>() == nullptr) {
    return;
  }
  const Element column = sizer.parent();
  if (!column.isValid()) {
    return;
  }
  const std::optional<Dictionary<float>> widths = initialWidths(data);
  if (!widths) {
    return;
  }
  resizeColumn(column, referenceWidth(*widths, column.id()) + offset, widths);
}

void onSizerDragMove(const Element& sizer, const events::MouseDragMoveEvent& event) {
  markHandled(event);
  resizeFromStart(sizer, event.data, event.offset.x);
}

void onSizerDragEnd(const Element& sizer, const events::MouseDragEndEvent& event) {
  markHandled(event);
  if (event.wasCanceled) {
    resizeFromStart(sizer, event.data, 0.0f);
  }
}

}  // namespace

// ---- Table
// ----------------------------------------------------------------------------------------

void TableElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  Element table = prototype.element();
  prototype.setLayouter(kFlexLayouter);
  table.setProp(kProp<"flexDirection">, Any(FlexDirection::kColumn));
  table.setProp(kProp<"flexShrink">, Any(1.0f));

  const Element::Slot parts = table.domChildren();
  const Element placeholder = parts.create(kTag<"element">);
  Element(placeholder).setId("header placeholder");
  Element box = parts.create(kTag<"scrollbox">);
  if (box.isValid()) {
    box.setProp(kProp<"flexGrow">, Any(1.0f));
    box.setProp(kProp<"flexShrink">, Any(1.0f));
    static constexpr std::array<PropId, 2> kBoxProps{kProp<"paddingRight">, kProp<"paddingBottom">};
    table.redirect(kBoxProps, box);
  }

  Element rows = box.children().create(kTag<"list">);
  if (rows.isValid()) {
    rows.setId("rows");
    static constexpr std::array<PropId, 4> kRowsProps{kProp<"sortBy">, kProp<"sortCompare">, kProp<"lineHeight">,
                                                      kProp<"list.itemSize">};
    table.redirect(kRowsProps, rows);
    table.forward(kProp<"gap">, rows);
    rows.setProp(kProp<"flexDirection">, Any(FlexDirection::kColumn));
    rows.setProp(kProp<"alignItems">, Any(FlexAlign::kFlexStart));
  }

  (void)table.setContext(TableContext{.header = placeholder, .rows = rows, .revision = 0});

  auto inserted = prototype.onChildAppended();
  inserted.disconnect<&TableElement::installHeader>();
  inserted.connect<&TableElement::installHeader>();
  detail::EventSignals::connectHandler<events::ElementScrollEvent>(rows, &TableElement::syncHeaderScroll);
  prototype.setDefaultSlot(rows);
}

void TableElement::registerTypes(TypeDb& db) {
  db.registerAnonymousType<TableContext>();
  (void)typeInfo<Dictionary<float>>();
}

void TableElement::installHeader(Element table, Element child, int) {
  if (ElementImpl::getState<TableHeaderState>(child) == nullptr) {
    return;  // a row, which stays in the rows list
  }
  const Element::Slot parts = table.domChildren();
  const Element first = parts.valid() ? parts.front() : Element{};
  if (first.isValid() && first != child && child.isValid()) {
    // The header takes the first place; the placeholder or the earlier header is dropped.
    parts.replace(first, child);
  }
  child.setProp(kProp<"display">, Any(Display::kFlex));
  const Length margin = detail::propOrDefault(table.parent(), kProp<"paddingRight">)
                            .tryConvert<Length>()
                            .value_or(points(0));
  child.setProp(kProp<"marginRight">, Any(margin));
  if (!table.isValid()) {
    return;
  }
  const Element provider = table.findContextElement<TableContext>();
  if (!provider.isValid()) {
    return;
  }
  TableContext* context = detail::contextValue<TableContext>(provider);
  FYRNE_ASSERT(context != nullptr, "contextWrapper != nullptr");
  // A new header brings its own columns: rows must hear of them even when its cells were
  // inserted before it reached the table (their insertions counted nowhere).
  if (context->header != child) {
    ++context->revision;
  }
  context->header = child;
  // Dependents see the new header even though the provider stays the same.
  Element(provider).publishContextSource(provider.entity(), typeInfo<TableContext>().id);
}

void TableElement::syncHeaderScroll(const Element& rows, const events::ElementScrollEvent& event) {
  const Element table = rows.parent().parent();
  const Element::Slot parts = table.domChildren();
  if (!parts.valid()) {
    return;
  }
  Element header = parts.front();
  if (header.isValid() && header.registry()->any_of<detail::Tags::Scrollable>(header.entity())) {
    header.setScrollOffset({event.childOffset.x, 0.0f}, true);
  }
}

// ---- The header, rows, cells and sizers
// ------------------------------------------------------------

void TableHeaderElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  Element header = prototype.element();
  ElementImpl::getOrCreateState<TableHeaderState>(header).element = header;
  prototype.setLayouter(kFlexLayouter);
  header.setProp(kProp<"flexDirection">, Any(FlexDirection::kRow));
  header.setProp(kProp<"overflow">, Any(Overflow::kScroll));
  auto inserted = prototype.onChildAppended();
  inserted.disconnect<&onHeaderColumnInserted>();
  inserted.connect<&onHeaderColumnInserted>();
  auto removed = prototype.onChildRemoved();
  removed.disconnect<&onHeaderColumnRemoved>();
  removed.connect<&onHeaderColumnRemoved>();
  detail::EventSignals::connectHandler<events::ElementResizeEvent>(header, &onHeaderResize);
}

void TableRowElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  Element row = prototype.element();
  ElementImpl::getOrCreateState<TableRowState>(row).revision = 0;
  prototype.setLayouter(kFlexLayouter);
  row.setProp(kProp<"flexDirection">, Any(FlexDirection::kRow));
  row.setProp(kProp<"flexGrow">, Any(0.0f));
  row.setProp(kProp<"flexShrink">, Any(0.0f));
  auto inserted = prototype.onChildAppended();
  inserted.disconnect<&onRowChildInserted>();
  inserted.connect<&onRowChildInserted>();
  auto display = prototype.propChangedHandlers(kProp<"display">);
  display.disconnect<&onRowDisplayChanged>();
  display.connect<&onRowDisplayChanged>();
}

void TableColumnElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  ElementImpl::getOrCreateState<TableColumnState>(prototype.element());
  // The sizer sits at the cell's right edge, placed against the cell.
  prototype.setLayouter(kFlexLayouter);
}

void TableColumnSizerElement::create(const ElementPrototype& prototype, detail::GuiEntity parentHint) {
  ContainerElement::create(prototype, parentHint);
  Element sizer = prototype.element();
  sizer.setProp(kProp<"fillColor">, Any(gfx::Color4<float>{1, 1, 0, 1}));
  sizer.setProp(kProp<"width">, Any(points(3)));
  sizer.setProp(kProp<"height">, Any(Length{100, Length::Unit::kPercentage}));
  sizer.setProp(kProp<"cursor">, Any(MouseCursor::kResizeEW));
  sizer.setProp(kProp<"dragMode">, Any(MouseDragMode::kAbsolute));
  sizer.setProp(kProp<"position">, Any(Position::kAbsolute));
  sizer.setProp(kProp<"right">, Any(points(0)));
  sizer.setProp(kProp<"top">, Any(points(0)));
  detail::EventSignals::connectHandler<events::MouseDragStartEvent>(sizer, &onSizerDragStart);
  detail::EventSignals::connectHandler<events::MouseDragMoveEvent>(sizer, &onSizerDragMove);
  detail::EventSignals::connectHandler<events::MouseDragEndEvent>(sizer, &onSizerDragEnd);
  prototype.setDefaultSlot({});
}

}  // namespace fyrne::gui
