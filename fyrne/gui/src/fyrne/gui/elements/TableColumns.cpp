#include "elements/TableColumns.h"

#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/TableHeaderChangeEvent.h>

#include <algorithm>
#include <vector>

#include "registry/DomNodeState.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/TransformState.h"
#include "elements/ListElement.h"
#include "elements/TableColumnState.h"
#include "elements/TableContext.h"
#include "elements/TableRowState.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;

Length points(float value) { return Length{value, Length::Unit::kPoints}; }

// A length prop in points, percentages (and every other unit) of `reference`; absent when the
// value is no length or its unit is undefined.
std::optional<float> lengthInPoints(const Element& element, PropId id, float reference) {
  const std::optional<Length> length = detail::propOrDefault(element, id).tryConvert<Length>();
  if (!length || length->unit == Length::Unit::kUndefined) {
    return std::nullopt;
  }
  return length->toPoints(reference).value;
}

float borderWidth(const Element& element) { return element.getTransform().size.x; }

// Clamps a width into the column's limits; a column without "minWidth" still stops at 0.
float clampWidth(const Element& column, float width, float headerWidth) {
  if (const auto least = lengthInPoints(column, kProp<"minWidth">, headerWidth); least && width < *least) {
    width = *least;
  }
  if (const auto most = lengthInPoints(column, kProp<"maxWidth">, headerWidth); most && width > *most) {
    width = *most;
  }
  return std::max(width, 0.0f);
}

void setFixedWidth(Element cell, float width) {
  cell.setProp(kProp<"width">, Any(points(width)));
  cell.setProp(kProp<"minWidth">, Any(points(width)));
  cell.setProp(kProp<"maxWidth">, Any(points(width)));
}

// The next cell along the DOM links in one direction; children that are no cells are passed.
Element siblingCell(const Element& from, bool forward) {
  Element at = forward ? from.nextSibling() : from.previousSibling();
  while (at.isValid() && !isTableCell(at)) {
    at = forward ? at.nextSibling() : at.previousSibling();
  }
  return at;
}

// Tells a row that missed a header change, once per change, then records the revision seen.
// The row's listeners may rebuild its cells meanwhile.
void checkRow(TableContext& context, const Element& row) {
  if (ElementImpl::getOrCreateState<TableRowState>(row).revision == context.revision) {
    return;
  }
  if (row.isValid()) {
    row.dispatchEvent(events::TableHeaderChangeEvent{});
  }
  // Fetched again: the listeners may have added states and moved the component.
  ElementImpl::getOrCreateState<TableRowState>(row).revision = context.revision;
}

}  // namespace

bool isTableCell(const Element& element) { return ElementImpl::getState<TableColumnState>(element) != nullptr; }

bool isBoundedHeader(const Element& header) {
  return header.isValid() &&
         (header.findPropSource(kProp<"width">).isValid() || header.findPropSource(kProp<"maxWidth">).isValid());
}

float referenceWidth(const Dictionary<float>& widths, std::string_view id) {
  const auto it = widths.find(id);
  return it != widths.end() ? it->value : 0.0f;
}

Dictionary<float> collectColumnWidths(const Element& header) {
  Dictionary<float> widths;
  for (const Element& cell : header.children()) {
    if (isTableCell(cell)) {
      widths[cell.id()] = borderWidth(cell);
    }
  }
  return widths;
}

void resizeColumn(const Element& column, float wanted, const std::optional<Dictionary<float>>& references) {
  if (!references || !column.isValid()) {
    return;
  }
  const Dictionary<float>& refs = *references;
  const auto ref = [&](const Element& cell) { return referenceWidth(refs, cell.id()); };
  const Element header{column.registry(), detail::domParentOf(*column.registry(), column.entity())};
  const bool bounded = isBoundedHeader(header);
  const float headerWidth = header.isValid() ? header.getTransform().contentRect.wh.x : 0.0f;

  if (bounded) {
    const std::optional<Length> gapLength = detail::propOrDefault(header, kProp<"gap">).tryConvert<Length>();
    const float gap = gapLength && gapLength->unit != Length::Unit::kUndefined ? gapLength->toPoints(headerWidth).value : 0.0f;
    float available = headerWidth;
    for (Element before = siblingCell(column, false); before.isValid(); before = siblingCell(before, false)) {
      available -= gap + ref(before);
    }
    for (Element after = siblingCell(column, true); after.isValid(); after = siblingCell(after, true)) {
      available -= gap + lengthInPoints(after, kProp<"minWidth">, headerWidth).value_or(0.0f);
    }
    wanted = std::min(wanted, available);
  }

  const float width = clampWidth(column, wanted, headerWidth);
  Element(column).setProp(kProp<"width">, Any(points(width)));
  float total = width - ref(column);
  float excess = wanted - width;

  // What the column could not take comes from the columns before it, nearest first.
  for (Element before = siblingCell(column, false); before.isValid(); before = siblingCell(before, false)) {
    const float c = clampWidth(before, ref(before) + excess, headerWidth);
    before.setProp(kProp<"width">, Any(points(c)));
    total += c - ref(before);
    excess -= c - ref(before);
  }
  if (!bounded) {
    return;
  }
  // In a bounded header the columns after it give back the change, nearest first.
  float compensation = -total;
  for (Element after = siblingCell(column, true); after.isValid(); after = siblingCell(after, true)) {
    const float c = clampWidth(after, ref(after) + compensation, headerWidth);
    after.setProp(kProp<"width">, Any(points(c)));
    compensation -= c - ref(after);
  }
}

void fitColumnsToHeader(const Element& header) {
  if (!isBoundedHeader(header)) {
    return;
  }
  const Element::Slot cells = header.children();
  const Element last = cells.valid() ? cells.back() : Element{};
  if (!isTableCell(last)) {
    return;
  }
  const Dictionary<float> widths = collectColumnWidths(header);
  if (const float width = referenceWidth(widths, last.id()); width != 0.0f) {
    resizeColumn(last, width, widths);
  }
}

void applyColumnWidthToRows(TableContext& context, std::string_view columnId, float width) {
  // A copy: the rows' listeners may change what the list shows.
  const std::vector<Element> rows = ListElement::shownChildren(context.rows);
  for (const Element& row : rows) {
    checkRow(context, row);
    const Element cell = row.children().findById(columnId, false);
    if (isTableCell(cell)) {
      setFixedWidth(cell, width);
    }
  }
}

void syncRowWithHeader(TableContext& context, const Element& row) {
  checkRow(context, row);
  const Element::Slot headerCells = context.header.children();
  for (const Element& cell : row.children()) {
    if (!isTableCell(cell)) {
      continue;  // reported when it was inserted
    }
    const Element column = headerCells.findById(cell.id(), false);
    if (column.isValid()) {
      setFixedWidth(cell, borderWidth(column));
    } else {
      Element(cell).setProp(kProp<"display">, Any(Display::kNone));
    }
  }
}

}  // namespace fyrne::gui
