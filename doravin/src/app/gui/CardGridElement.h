#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/NativeElementKind.h"

namespace fyrne::gui::events {
struct ElementScrollEvent;
}

namespace qeth::app::gui {

// The element type "qeth.cardGrid": a scrollable grid (flexWrap kWrap) or column (any other
// flexWrap) of equal cells, sized by "qeth.cardGrid.itemSize" with "gap" between them. It is a
// layout of its own, not a flex container: only the children of the rows in view have "display"
// kFlex, every other child kNone, so the cost of a pass follows the visible rows. The cells lie
// inside the grid's paddings, which its scrollable content includes. After every layout pass it
// publishes its number of children in "qeth.itemCount".
struct CardGridElement {
  // The tag's set-up: the layouter, the three prop handlers, the child-appended handler and the
  // scroll listener, each once however often it runs.
  static void create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity parentHint);

  // The layouter's callbacks.
  static std::optional<fyrne::gfx::Vector2<float>> measure(fyrne::gui::Element element, std::optional<float> width,
                                                           bool widthExact, std::optional<float> height,
                                                           bool heightExact);
  static fyrne::gfx::Rect<float> contentBounds(fyrne::gui::Element element, fyrne::gfx::Vector2<float> size);
  static void layout(fyrne::gui::Element element, std::uint32_t changes);
  static fyrne::gui::ElementPrototype::Layouter::ChildPlacement positionChild(fyrne::gui::Element grid,
                                                                             fyrne::gui::Element child);
  // The child whose cell holds a point of the grid's content (the DOM has added the scroll
  // offset already); the DOM's hit test still checks that the point lies inside it.
  static fyrne::gui::Element childAt(fyrne::gui::Element grid, fyrne::gfx::Vector2<float> point);

  // The handlers.
  static void onItemSizeChanged(fyrne::gui::Element element, fyrne::gui::PropId);
  static void onGapChanged(fyrne::gui::Element element, fyrne::gui::PropId);
  static void onFlexWrapChanged(fyrne::gui::Element element, fyrne::gui::PropId);
  static void onChildAppended(fyrne::gui::Element grid, fyrne::gui::Element child, int);
  static void onScroll(const fyrne::gui::Element& element, const fyrne::gui::events::ElementScrollEvent& event);

  // The children the grid has displayed and not hidden again, in the order it showed them;
  // empty for an element without a grid state (none is made).
  static std::vector<fyrne::gui::Element> shownChildren(const fyrne::gui::Element& element);
};

}  // namespace qeth::app::gui
