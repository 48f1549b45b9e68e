#pragma once

namespace qeth::app::gui {

// How many cards of `itemWidth` with `gap` between them the card grid puts in one row of
// `availableWidth` (logical units): 1 outside the column mode or where two cards do not fit,
// else (ceil(width + gap)) / (itemWidth + gap), truncated. Always at least 1; a width that is
// not a number, or a card of no width, gives 1.
int cardGridItemsPerRow(float availableWidth, int itemWidth, int gap, bool columnMode);

}  // namespace qeth::app::gui
