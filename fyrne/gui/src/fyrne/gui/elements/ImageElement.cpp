#include "fyrne/gui/elements/ImageElement.h"

#include <fyrne/StringId.h>

#include "fyrne/gui/detail/ImageCalc.h"
#include "fyrne/gui/detail/RendererWords.h"

#include <cmath>

namespace fyrne::gui {

namespace {

constexpr auto kPathProp = static_cast<PropId>(StringId{"path"}.value);
constexpr auto kTextureProp = static_cast<PropId>(StringId{"texture"}.value);

void onPathChanged(Element element, PropId) { element.invalidateRenderer(ImageElement::kPathChanged, false); }
void onTextureChanged(Element element, PropId) { element.invalidateRenderer(ImageElement::kTextureChanged, false); }

// Renderer word 1: each handler is in its list once.
void initImage(const ElementPrototype& prototype, gfx::RenderContext*) {
  auto path = prototype.propChangedHandlers(kPathProp);
  path.disconnect<&onPathChanged>();
  path.connect<&onPathChanged>();
  auto texture = prototype.propChangedHandlers(kTextureProp);
  texture.disconnect<&onTextureChanged>();
  texture.connect<&onTextureChanged>();
}

// Renderer word 2: no load of the element outlives its renderer.
void releaseImage(Element element, gfx::RenderContext*) {
  if (auto* state = element.registry()->try_get<ImageRendererState>(element.entity())) {
    state->loadHandle.cancel();
  }
}

}  // namespace

void ImageElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setDefaultSlot(Element{});
  prototype.setRenderer(imageRenderer());
  ElementPrototype::Layouter layouter;
  layouter.measure = &ImageElement::measure;
  prototype.setLayouter(layouter);
}

ElementPrototype::Renderer ImageElement::imageRenderer() {
  ElementPrototype::Renderer renderer;
  renderer.words[0] = detail::rendererWord(&initImage);
  renderer.words[1] = detail::rendererWord(&releaseImage);
  renderer.words[2] = detail::rendererWord(&ImageElement::updateState);
  renderer.words[4] = detail::rendererWord(&ImageElement::draw);
  return renderer;
}

std::optional<gfx::Vector2<float>> ImageElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                         std::optional<float> height, bool heightExact) {
  gfx::Vector2<float> natural{};
  if (const auto* state = element.registry()->try_get<ImageRendererState>(element.entity())) {
    natural = state->textureSize;
  }
  const gfx::Vector2<float> size = detail::calcImageSize(natural, width, widthExact, height, heightExact);
  return gfx::Vector2<float>{static_cast<float>(std::round(static_cast<double>(size.x))),
                             static_cast<float>(std::round(static_cast<double>(size.y)))};
}

// Loading and drawing come with the image element's pictures.
void ImageElement::updateState(Element, std::uint32_t, gfx::RenderContext*, ResourceManager*) {}

void ImageElement::draw(Element, gfx::RenderContext*) {}

}  // namespace fyrne::gui
