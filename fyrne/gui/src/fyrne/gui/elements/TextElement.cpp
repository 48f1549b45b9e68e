#include "fyrne/gui/elements/TextElement.h"

#include "fyrne/gui/detail/RendererWords.h"

namespace fyrne::gui {

void TextElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setDefaultSlot(Element{});
  ElementPrototype::Renderer renderer;
  renderer.words[0] = detail::rendererWord(&TextElement::init);
  renderer.words[2] = detail::rendererWord(&TextElement::updateState);
  renderer.words[3] = detail::rendererWord(&TextElement::resize);
  renderer.words[4] = detail::rendererWord(&TextElement::draw);
  prototype.setRenderer(renderer);
  ElementPrototype::Layouter layouter;
  layouter.measure = &TextElement::measure;
  layouter.baseline = &TextElement::baseline;
  layouter.layoutChildren = &TextElement::layoutChildren;
  prototype.setLayouter(layouter);
}

void TextElement::init(const ElementPrototype&, gfx::RenderContext*) {}
void TextElement::updateState(Element, std::uint32_t, gfx::RenderContext*, ResourceManager*) {}
void TextElement::resize(Element, gfx::RenderContext*) {}
void TextElement::draw(Element, gfx::RenderContext*) {}

std::optional<gfx::Vector2<float>> TextElement::measure(Element, std::optional<float>, bool, std::optional<float>, bool) {
  return std::nullopt;
}
float TextElement::baseline(Element, float, float) { return 0.0f; }
void TextElement::layoutChildren(Element, std::uint32_t) {}

}  // namespace fyrne::gui
