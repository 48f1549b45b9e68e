#pragma once

#include <fyrne/gui/Element.h>

namespace fyrne::gui::detail {

// The overlay part of detaching `element`: removes the overlays that depend on it, takes it
// off its anchor's chain when it is an overlay root, hands the focus of a modal back to its
// anchor, and drops its DependencyState.
void releaseOverlays(const Element& element);

}  // namespace fyrne::gui::detail
