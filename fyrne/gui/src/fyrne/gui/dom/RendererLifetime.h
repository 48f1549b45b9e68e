#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// Runs a Renderer's `create` when the ElementPrototype::Renderer component is emplaced on an
// element and its `destroy` when the component is removed (as when the element is destroyed);
// the render context is the registry's context value `gfx::RenderContext*` (null without one).
void connectRendererLifetime(GuiRegistry& registry);

}  // namespace fyrne::gui::detail
