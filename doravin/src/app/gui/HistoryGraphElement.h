#pragma once

#include <optional>
#include <vector>

#include "fyrne/gui/Element.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/NativeElementKind.h"

namespace qeth::app::gui {

// The element type "qeth.historyGraph": a bar graph of the last 128 values set on its
// "qeth.historySample", drawn in its "color" as one mesh, scaled so that the largest kept value
// reaches the top of the element. Bars keep their slots: the graph fills from the left and then
// overwrites its oldest bar. "qeth.historyMin" and "qeth.historyMax" are not read.
struct HistoryGraphElement {
  // What the graph holds: the bar heights of the 128 slots (the values, in graph units) and
  // the running maximum, never below 0.
  struct Bars {
    std::vector<float> heights;
    float maximum = 0;
  };

  // The tag's set-up: the bar graph renderer, the "color" change handler and the
  // "qeth.historySample" set handler, each once however often it runs.
  static void create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity parentHint);

  // The bars as the graph's mesh holds them; none for an element without a graph state.
  static std::optional<Bars> bars(const fyrne::gui::Element& element);
};

}  // namespace qeth::app::gui
