#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne::gui {

// The element kind of the tag "observer": children kept in step with entities of the storage.
// One child per entity that matches the required and rejected component types, made by the
// "observer.factory" callback, updated by "observer.updater", kept or dropped by
// "observer.filter"; children taken out are pooled and offered to the factory again.
struct ObserverElement {
  // Bits of the element's state change that the observer's props set.
  static constexpr std::uint32_t kObserverFactory = 0x10000000u;
  static constexpr std::uint32_t kObserverFilter = 0x20000000u;
  static constexpr std::uint32_t kObserverConnection = 0x40000000u;

  // The set-up of "observer".
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
  // Gives any element the observer's behaviour: the prop handlers and the state-change
  // listener, then a full set-up at its first state pass.
  static void bindProps(const ElementPrototype& prototype);
  // Registers the observer's own props while "observer" is the registration scope.
  static void registerProps();
  // The number of children waiting in the element's pool (0 without an observer state).
  static int pooledCount(const Element& element);
};

}  // namespace fyrne::gui
