#pragma once

#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>

// The scrolling tags of the GUI registry, beside the other markers of Tags.h.
namespace fyrne::gui::detail::Tags {

// The element can scroll; kept by the DOM from the layout props.
struct Scrollable {};
// Kept by the DOM's scroll pass while a scroll updater moves; an immediate scroll removes it.
struct ScrollUpdated {};
// A request, served and cleared by the DOM's next update, to scroll the nearest scrollable
// ancestor so that `rect` (element coordinates) shows; a negative width or height means the
// whole element.
struct ScrollIntoView {
  gfx::Rect<float> rect;
  bool immediate = false;
};
// Kept on an element that holds a part of itself in view (a text field its caret): whenever the
// size of the nearest scrollable ancestor differs from `viewSize`, the DOM's next update shows
// `rect` (element coordinates) again at once and notes the size. The element keeps `rect` current.
struct KeepInView {
  gfx::Rect<float> rect;
  gfx::Vector2<float> viewSize{};
};

}  // namespace fyrne::gui::detail::Tags
