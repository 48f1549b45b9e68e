#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <string_view>

namespace fyrne::gui::detail {

// Installs the element's click ("onClick") or load ("onLoad") handler for a non-empty
// function name, removes it for an empty one; called after either prop changed or went.
// Other props and invalid elements are ignored.
void updateHandlerProp(const Element& element, PropId id, std::string_view functionName);

}  // namespace fyrne::gui::detail
