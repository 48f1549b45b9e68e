#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne::gui {
class ElementPrototype;
}

namespace fyrne::gui::detail {

// The document root and its layers. The root "#root" is a flex container whose only permanent
// child, the layer "#body", receives what is appended to the root; "#modal" layers stacked
// above it cover the window, and positioners place overlay content next to an anchor.

// Makes `root` the document root: its layouter and root state, the layer "#body" as its first
// DOM child and default slot, attached without a parent, tagged as a tree root, "id" "#root".
// The "#modal" tag must be registered. Returns `root`.
Element createRootElement(Element root);
// The set-up of "#root" (the DOM runs createRootElement on its own root).
void setUpRoot(const ElementPrototype& prototype, GuiEntity parentHint);

// The set-up of "#modal": absolute, inset 0 on all sides, out of the tab order, children at
// the start; when removed, a layer whose "value" names an element announces that element's
// removal to the document root (ModalElementRemovedEvent).
void setUpModal(const ElementPrototype& prototype, GuiEntity parentHint);

// The set-up of "positioner": absolute, laying its first child out by positionerLayout.
void setUpPositioner(const ElementPrototype& prototype, GuiEntity parentHint);

// Layout bits 0 and 1 (the positioner's size or limits may have changed): the first child's
// own limits stay; else its minimum size is the positioner's "width" and "height" and its
// maximum the positioner's "maxWidth" and "maxHeight".
void positionerLayout(Element positioner, std::uint32_t changes);

}  // namespace fyrne::gui::detail
