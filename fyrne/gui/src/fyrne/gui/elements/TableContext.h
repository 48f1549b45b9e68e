#pragma once

#include <fyrne/gui/Element.h>

#include <cstdint>

namespace fyrne::gui {

// What a table publishes to the elements below it: its current header (the placeholder until a
// "th" arrives), its rows list and the header revision, which grows by one for every column
// added to or removed from the header. Registered as an anonymous type at the GUI's bind step.
struct TableContext {
  Element header;
  Element rows;
  std::int32_t revision = 0;
};

}  // namespace fyrne::gui
