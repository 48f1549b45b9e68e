#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kind of the tag "list": a view that makes only the visible items of its data.
struct ListElement {
  // The set-up of "list"; it gives the element its kind's parts when that kind is built.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

}  // namespace fyrne::gui
