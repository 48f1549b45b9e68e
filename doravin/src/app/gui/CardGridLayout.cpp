/*
 * Counts the cards that fit in one grid row, from width, card size and gap alone.
 */
#include "app/gui/CardGridLayout.h"

#include <cmath>
#include <limits>

namespace qeth::app::gui {

int cardGridItemsPerRow(float availableWidth, int itemWidth, int gap, bool columnMode) {
  const double width = availableWidth;
  const double cell = static_cast<double>(itemWidth) + gap;
  if (!columnMode || !std::isfinite(width) || cell <= 0 ||
      std::trunc(width) < 2.0 * static_cast<double>(itemWidth) + gap) {
    return 1;
  }
  // n cards have n - 1 gaps, so one gap is added: 320 wide with cards of 100 and gap 10 gives 330
  // / 110 = 3. Rounding up lets 319.2 still count as 320.
  const double count = std::trunc(std::ceil(width + gap) / cell);
  if (count < 1) {
    return 1;
  }
  // A width far beyond any screen must not overflow the count.
  return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

}  // namespace qeth::app::gui
