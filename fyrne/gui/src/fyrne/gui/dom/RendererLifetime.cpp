/*
 * Ties two renderer callbacks to the life of the component that holds them, through the registry's
 * construct and destroy signals. Both handlers look the render context up when they run, so a
 * context value set after connecting still reaches later calls.
 */
#include "dom/RendererLifetime.h"

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>

#include "registry/ElementState.h"

namespace fyrne::gui::detail {

namespace {

gfx::RenderContext* renderContextOf(GuiRegistry& registry) {
  auto* const* context = registry.ctx().find<gfx::RenderContext*>();
  return context != nullptr ? *context : nullptr;
}

void onRendererMade(GuiRegistry& registry, GuiEntity entity) {
  const auto create = registry.get<ElementPrototype::Renderer>(entity).create;
  if (create == nullptr) {
    return;
  }
  const auto* state = registry.try_get<ElementState>(entity);
  const ElementType& type = state != nullptr ? GuiDb::instance().getElementType(state->tag) : ElementType::invalid();
  create(ElementPrototype{Element{&registry, entity}, type}, renderContextOf(registry));
}

// The destroy signal comes before the component is erased, so it can still be read here.
void onRendererRemoved(GuiRegistry& registry, GuiEntity entity) {
  const auto destroy = registry.get<ElementPrototype::Renderer>(entity).destroy;
  if (destroy != nullptr) {
    destroy(Element{&registry, entity}, renderContextOf(registry));
  }
}

}  // namespace

// Renderers emplaced before this call get no `create`.
void connectRendererLifetime(GuiRegistry& registry) {
  registry.on_construct<ElementPrototype::Renderer>().connect<&onRendererMade>();
  registry.on_destroy<ElementPrototype::Renderer>().connect<&onRendererRemoved>();
}

}  // namespace fyrne::gui::detail
