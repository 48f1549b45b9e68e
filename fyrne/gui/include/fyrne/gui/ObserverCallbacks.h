#pragma once

#include <fyrne/EntityHandle.h>

namespace fyrne::gui {

class Element;

// The callbacks of an observer element, held in its props as plain function pointers.
// Makes (or reuses `recycled`, an earlier child taken out of the tree, else invalid) the child of
// `entity`, attaches it and returns it; invalid when it made none.
using ObserverFactory = Element (*)(Element observer, Element recycled, const BasicEntityHandle<0>& entity);
// Brings a child up to date after its entity changed.
using ObserverUpdater = void (*)(Element observer, Element child, const BasicEntityHandle<0>& entity);
// Whether a matching entity gets a child.
using ObserverFilter = bool (*)(Element observer, const BasicEntityHandle<0>& entity);

}  // namespace fyrne::gui
