#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kind of the tag "observer": children kept in step with entities of the storage.
struct ObserverElement {
  // The set-up of "observer"; it gives the element its kind's parts when that kind is built.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Registers the observer's own props while "observer" is the registration scope.
  static void registerProps();
};

}  // namespace fyrne::gui
