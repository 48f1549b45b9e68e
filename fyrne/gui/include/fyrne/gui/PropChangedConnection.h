#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/PropId.h>

namespace fyrne::gui::detail {

// Connects `Handler` to the prop's changed handlers of the prototype's element once: an equal
// earlier connection goes first, so running a set-up again adds nothing.
template <void (*Handler)(Element, PropId)>
void connectPropChanged(const ElementPrototype& prototype, PropId id) {
  auto sink = prototype.propChangedHandlers(id);
  sink.template disconnect<Handler>();
  sink.template connect<Handler>();
}

}  // namespace fyrne::gui::detail
