#pragma once

#include <fyrne/EntityHandle.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/script/Script.h>

#include <optional>

namespace fyrne::script {
class ScriptState;
}

// The native observer callbacks (ObserverCallbacks.h) through which an observer element asks a
// script for the child of an entity and has it update one, and the setters that install them
// with the element's LuaElementObserverFunctions. The observer's prop handlers
// (ObserverElement::bindProps) must be on the element already.

namespace fyrne::gui::detail {

// "observer.factory" of a script factory: calls it with (entity handle) or, when `recycled` is
// valid, (entity handle, recycled) and returns the element it gives. A failure is logged on
// "script" and gives the invalid element.
Element callObserverFactory(Element observer, Element recycled, const BasicEntityHandle<0>& handle);
// "observer.factory" of an element type: reuses `recycled` when allowed, else creates an element
// of the type under the observer; either way sets its "entity" to the handle's entity.
Element createNamedObserverElement(Element observer, Element recycled, const BasicEntityHandle<0>& handle);
// "observer.updater": calls the script updater with (entity handle, element); a failure is
// logged on "script".
void callObserverUpdater(Element observer, Element element, const BasicEntityHandle<0>& handle);

// Keeps the callable as the element's factory, in place of a named type, and sets
// "observer.factory" to callObserverFactory. Connects the element to `state`, whose reference
// `factory` is.
void setObserverFactory(const Element& observer, script::ScriptState& state, script::ScriptRef factory);
// Makes the element create elements of the tag and allows reuse; "observer.factory" becomes
// createNamedObserverElement.
void setNamedObserverFactory(const Element& observer, TagId tag);
// Removes "observer.factory" and drops the kept factory.
void clearObserverFactory(const Element& observer);
// Keeps the callable as the element's updater and sets "observer.updater" to
// callObserverUpdater. Connects the element to `state`.
void setObserverUpdater(const Element& observer, script::ScriptState& state, script::ScriptRef updater);
// Removes "observer.updater" and drops the kept updater; `reuse`, when given, becomes the
// element's permission to reuse elements.
void clearObserverUpdater(const Element& observer, std::optional<bool> reuse);

}  // namespace fyrne::gui::detail
