#pragma once

#include <fyrne/Dictionary.h>
#include <fyrne/gui/Element.h>

#include <optional>
#include <string_view>

namespace fyrne::gui {

struct TableContext;

// The column widths of a table. Header cells ("td" in a "th") are the columns; every row cell
// with the id of a header cell takes that cell's width, as a fixed width (width = minWidth =
// maxWidth), so the row's flex layout neither stretches nor shrinks it. Only the rows that the
// rows list shows are touched; the others catch up when they are shown. Widths are in points.

// Column id to border-box width for every cell of the header, in order (a later cell with the
// same id wins). Children that are no cells are skipped.
Dictionary<float> collectColumnWidths(const Element& header);

// Moves the divider at the column's right edge so that the column is `wanted` wide, as far as
// the columns' limits allow: the column takes the change first, then the columns before it
// from the nearest; in a bounded header the columns after it give back the same total from the
// nearest. `references` are the widths the change starts from; nothing happens without them.
// No width goes below 0.
void resizeColumn(const Element& column, float wanted, const std::optional<Dictionary<float>>& references);

// Refits a bounded header's last column into the header's space.
void fitColumnsToHeader(const Element& header);

// Gives the cell `columnId` of every shown row the width, after telling rows that missed a
// header change.
void applyColumnWidthToRows(TableContext& context, std::string_view columnId, float width);

// Gives every cell of the row its header cell's width and hides cells the header lacks, after
// telling the row of a header change it missed.
void syncRowWithHeader(TableContext& context, const Element& row);

// A header with an assigned "width" or "maxWidth" (values from styles do not count).
bool isBoundedHeader(const Element& header);

// Whether the element is a live table cell.
bool isTableCell(const Element& element);

// The width under the id; 0 when absent.
float referenceWidth(const Dictionary<float>& widths, std::string_view id);

}  // namespace fyrne::gui
