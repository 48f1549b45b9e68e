/*
 * Runs a renderer's own callbacks as its component comes and goes. Registry signals lead to two
 * handlers, which read the stored words back as functions and skip null ones.
 */
#include "fyrne/gui/detail/RendererWords.h"

#include <fyrne/gui/GuiDb.h>

#include "fyrne/gui/detail/ElementState.h"

namespace fyrne::gui::detail {

namespace {

void onRendererMade(GuiRegistry& registry, GuiEntity entity) {
  const auto& renderer = registry.get<ElementPrototype::Renderer>(entity);
  if (renderer.words[0] == nullptr) {
    return;
  }
  const auto* state = registry.try_get<ElementState>(entity);
  // An element that has no ElementState yet is set up with the invalid type instead of failing.
  const ElementType& type = state != nullptr ? GuiDb::instance().getElementType(state->tag) : ElementType::invalid();
  rendererCallback<RendererInit>(renderer.words[0])(ElementPrototype{Element{&registry, entity}, type}, nullptr);
}

void onRendererRemoved(GuiRegistry& registry, GuiEntity entity) {
  // The destroy signal fires before removal, so the component can still be read.
  const auto& renderer = registry.get<ElementPrototype::Renderer>(entity);
  if (renderer.words[1] != nullptr) {
    rendererCallback<RendererRelease>(renderer.words[1])(Element{&registry, entity}, nullptr);
  }
}

}  // namespace

void connectRendererWords(GuiRegistry& registry) {
  registry.on_construct<ElementPrototype::Renderer>().connect<&onRendererMade>();
  registry.on_destroy<ElementPrototype::Renderer>().connect<&onRendererRemoved>();
}

}  // namespace fyrne::gui::detail
