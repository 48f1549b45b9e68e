#pragma once

#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace fyrne::gui {

// The element kind of the tag "list": a view that stacks its children along one axis with a
// fixed gap and displays only those inside its visible window plus one on each side; every
// other child has "display" none. Its children are laid out as roots of their own at the
// positions the list's layouter hands out.
struct ListElement {
  // The set-up of "list": the layouter, the prop handlers, the child handlers and the scroll
  // listener, each on the element once.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  // The children the list displays, in the order it displayed them; empty for an element
  // without a list state (none is created).
  static const std::vector<Element>& shownChildren(const Element& element);

  // The layouter's callbacks.
  static std::optional<gfx::Vector2<float>> measure(Element element, std::optional<float> width, bool widthExact,
                                                   std::optional<float> height, bool heightExact);
  static gfx::Rect<float> contentBounds(Element element, gfx::Vector2<float> size);
  static void layoutChanged(Element element, std::uint32_t changes);
  static ElementPrototype::Layouter::ChildPlacement childLayout(Element list, Element child);
  static void childLayoutChanged(Element list, Element child, std::uint32_t changes);
  // The displayed children in child order, for the drawing pass: it never walks the others.
  static void drawnChildren(Element list, std::vector<detail::GuiEntity>& children);
  // The child at a point of the list's content (the DOM has added the scroll offset already).
  static Element childAt(Element list, gfx::Vector2<float> point);

  // The main position at which child `index` starts, and the extent of all children along the
  // main axis, as the last layout left them.
  static float itemOffset(const Element& list, int index);
  static float contentLength(const Element& list);
  // The displayed index range [first, end) for a scroll offset; (-1, -1) when nothing shows.
  static std::pair<int, int> visibleRange(const Element& list, gfx::Vector2<float> scrollOffset);
};

}  // namespace fyrne::gui
