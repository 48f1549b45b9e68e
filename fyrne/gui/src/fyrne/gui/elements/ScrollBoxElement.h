#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kind of the tag "scrollbox": a box that scrolls its content.
struct ScrollBoxElement {
  // The set-up of "scrollbox"; it gives the element its kind's parts when that kind is built.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Registers the scroll box's own props while "scrollbox" is the registration scope.
  static void registerProps();
};

}  // namespace fyrne::gui
