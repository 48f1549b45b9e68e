/*
 * Draws one texture, loaded from a resource path or handed in through a prop, fitted into an
 * element's box. The prop handlers only set a bit; updateState later turns the bit into state
 * through takePath or takeTexture, and measure and draw read that state. Both ways in share one
 * ImageRendererState, so each cancels the pending load and overwrites what the other left. A
 * load's result arrives through a callback, which looks the state up again. A new texture
 * invalidates the layout, because its pixel size is the element's natural size.
 */
#include "elements/ImageElement.h"

#include <fyrne/Assert.h>
#include <fyrne/Path.h>
#include <fyrne/ResourceManager.h>
#include <fyrne/Storage.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Mesh.h>
#include <fyrne/gfx/RenderBackend.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ResourceLoadErrorEvent.h>
#include <fyrne/gui/events/ResourceLoadedEvent.h>
#include <fyrne/gui/events/ResourceUnloadedEvent.h>

#include <array>
#include <memory>

#include "fyrne/gui/ImageCalc.h"
#include "images/PictureProps.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/ElementPrototype.h"
#include "registry/Tags.h"

namespace fyrne::gui {

namespace {

using detail::kProp;
using detail::ElementImpl;
using Vertex2D = gfx::Mesh2D::VertexType;

// The unit quad every image draws, scaled to the fitted rectangle: in the coloured layout of the
// plain draw and in the layered layout (layer 0) of the array-texture draw.
constexpr gfx::Color4<unsigned char> kWhite{255, 255, 255, 255};
constexpr std::array<Vertex2D, 4> kQuad{{{{0, 0}, {0, 0}, kWhite},
                                         {{1, 0}, {1, 0}, kWhite},
                                         {{1, 1}, {1, 1}, kWhite},
                                         {{0, 1}, {0, 1}, kWhite}}};
constexpr std::array<gfx::GlyphVertex, 4> kLayeredQuad{{{{0, 0}, {0, 0, 0}},
                                                        {{1, 0}, {1, 0, 0}},
                                                        {{1, 1}, {1, 1, 0}},
                                                        {{0, 1}, {0, 1, 0}}}};
// Two triangles sharing the diagonal from corner 0 to corner 2; one index list serves both quads
// because their corners come in the same order.
constexpr std::array<std::uint32_t, 6> kQuadIndices{0, 1, 2, 0, 2, 3};

void onPathChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, ImageElement::kPathChanged, false);
}
void onTextureChanged(Element element, PropId) {
  ElementImpl::invalidateRenderer(element, ImageElement::kTextureChanged, false);
}

// Renderer create: each handler is in its list once.
void initImage(const ElementPrototype& prototype, gfx::RenderContext*) {
  auto path = prototype.propChangedHandlers(kProp<"path">);
  path.disconnect<&onPathChanged>();
  path.connect<&onPathChanged>();
  auto texture = prototype.propChangedHandlers(kProp<"texture">);
  texture.disconnect<&onTextureChanged>();
  texture.connect<&onTextureChanged>();
}

// The handle is dropped as well as cancelled, so a second call does nothing and draw finds no load
// to prioritize.
void cancelLoad(ImageRendererState& state) {
  if (state.loadHandle) {
    state.loadHandle->cancel();
    state.loadHandle.reset();
  }
}

// Renderer destroy: no load of the element outlives its renderer.
void releaseImage(Element element, gfx::RenderContext*) {
  // Looks the state up without making one: an element that was never updated has no load to
  // cancel.
  if (auto* state = ElementImpl::getState<ImageRendererState>(element)) {
    cancelLoad(*state);
  }
}

// The backend is not asked about a zero texture; that gives 0 by 0, which draw takes as nothing to
// show.
gfx::Vector2<float> sizeOf(const gfx::RenderBackend& backend, gfx::TextureRef texture) {
  const gfx::Vector2<int> size = texture.value != 0 ? backend.textureSize(texture) : gfx::Vector2<int>{};
  return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

// Shows the texture the loaded resource carries (none when its storage or texture is gone).
void applyResource(Element element, ImageRendererState& state, const gfx::RenderBackend& backend) {
  // Stays zero unless the storage is alive and holds a texture, so a failed lookup blanks the
  // image instead of leaving the former texture in the state.
  gfx::TextureRef texture;
  if (state.resource.isStorageAlive()) {
    if (auto stored = state.resource.storage()->get<gfx::TextureRef>(state.resource.entity())) {
      texture = *stored->value();
    }
  }
  state.texture = texture;
  state.textureSize = sizeOf(backend, texture);
  element.invalidateLayout();
}

// The state is emptied before the unloaded event goes out, so handlers already find the image
// blank. A handler may also destroy the element, and `state` with it; hence the validity check
// before `state` is touched again.
void takePath(Element element, ImageRendererState& state, gfx::RenderContext& context, ResourceManager& resources) {
  const bool shown = state.texture.value != 0;
  state.textureFromProp = false;
  state.layered = false;
  state.texture = {};
  state.textureSize = {};
  cancelLoad(state);
  if (shown) {
    element.dispatchEvent(events::ResourceUnloadedEvent{});
    if (!element.isValid()) {
      return;
    }
  }
  // A missing, unconvertible or empty path ends here: the resource is let go and no load starts.
  const std::optional<Path> path = detail::propOrDefault(element, kProp<"path">).tryConvert<Path>();
  if (!path || path->empty()) {
    state.resource = {};
    return;
  }
  state.resource = resources.acquire(*path);
  // A texture that is already loaded is shown within this same update, without an asynchronous
  // load.
  if (state.resource.has<gfx::TextureRef>()) {
    applyResource(element, state, context.backend());
    element.dispatchEvent(events::ResourceLoadedEvent{});
    return;
  }
  state.loadHandle.emplace(resources.loadAsync(*path, TypeSet{typeInfo<gfx::TextureRef>().id}));
  std::weak_ptr<gfx::RenderBackend> backend = context.backend().weak_from_this();
  // The result can come after the state or the backend has gone. So the callback captures the
  // element and a weak pointer, not `state` or `context`, and gives up when the element has no
  // state any more.
  state.loadHandle->onResult([element, backend](const Result<ResourceHandle>& result) {
    auto* current = ElementImpl::getState<ImageRendererState>(element);
    if (current == nullptr) {
      return;
    }
    if (!result) {
      element.dispatchEvent(events::ResourceLoadErrorEvent{{}, result.error()});
      return;
    }
    // Stored first, because applyResource reads the texture out of this handle. The event comes
    // last, so handlers see the new texture and nothing here uses the state after they ran.
    current->resource = *result;
    if (auto live = backend.lock()) {
      applyResource(element, *current, *live);
    }
    element.dispatchEvent(events::ResourceLoadedEvent{});
  });
}

void takeTexture(Element element, ImageRendererState& state, gfx::RenderContext& context) {
  const bool shown = state.texture.value != 0;
  // A missing or unconvertible prop becomes the zero texture, which blanks the image.
  const gfx::TextureRef texture =
      detail::propOrDefault(element, kProp<"texture">).tryConvert<gfx::TextureRef>().value_or(gfx::TextureRef{});
  cancelLoad(state);
  state.resource = {};
  const gfx::RenderBackend& backend = context.backend();
  state.texture = texture;
  state.textureSize = sizeOf(backend, texture);
  // A layer count of 0 marks a plain texture, drawn with the two-dimensional quad.
  state.layered = texture.value != 0 && backend.textureLayerCount(texture) != 0;
  state.textureFromProp = true;
  element.invalidateLayout();
  // Replacing a texture that was already shown by another one sends no event.
  if (!shown) {
    element.dispatchEvent(events::ResourceLoadedEvent{});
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
  renderer.create = &initImage;
  renderer.destroy = &releaseImage;
  renderer.updateState = &ImageElement::updateState;
  renderer.draw = &ImageElement::draw;
  return renderer;
}

// Before the first update there is no state, and the natural size is 0 by 0; measuring does not
// create the state.
std::optional<gfx::Vector2<float>> ImageElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                         std::optional<float> height, bool heightExact) {
  gfx::Vector2<float> natural{};
  if (const auto* state = ElementImpl::getState<ImageRendererState>(element)) {
    natural = state->textureSize;
  }
  return detail::measureImage(natural, width, widthExact, height, heightExact);
}

void ImageElement::updateState(Element element, std::uint32_t flags, gfx::RenderContext* context,
                               ResourceManager* resources) {
  FYRNE_ASSERT(context != nullptr, "gfx != nullptr");
  FYRNE_ASSERT(resources != nullptr, "resources != nullptr");
  // The one place that creates the state; measure, draw, releaseImage and the load callback cope
  // with its absence.
  auto& state = ElementImpl::getOrCreateState<ImageRendererState>(element);
  if ((flags & kPathChanged) != 0) {
    takePath(element, state, *context, *resources);
  } else if ((flags & kTextureChanged) != 0) {
    takeTexture(element, state, *context);
  }
}

void ImageElement::draw(Element element, gfx::Vector2<float> size, gfx::Rect<float> visible,
                        gfx::RenderContext* context) {
  // An element with no visible area also leaves its pending load at the priority it has.
  if (visible.wh.x <= 0.0f || visible.wh.y <= 0.0f) {
    return;
  }
  auto* state = ElementImpl::getState<ImageRendererState>(element);
  if (state == nullptr) {
    return;
  }
  // The maker of a prop's texture may change its size without setting the prop again, so the size
  // is read anew at each draw. This draw already fits the new size; the invalidated layout lets
  // the box follow.
  if (state->texture.value != 0 && state->textureFromProp) {
    const gfx::Vector2<float> current = sizeOf(context->backend(), state->texture);
    if (current != state->textureSize) {
      state->textureSize = current;
      element.invalidateLayout();
    }
  }
  if (state->texture.value == 0 || state->textureSize.x <= 0.0f || state->textureSize.y <= 0.0f) {
    // A pending path load is moved forward once its element reaches drawing, but only while the
    // element lacks the Rendered tag.
    if (!state->textureFromProp && state->loadHandle && state->loadHandle->isPending() &&
        !element.registry()->any_of<detail::Tags::Rendered>(element.entity())) {
      state->loadHandle->prioritize(false);
    }
    return;
  }
  const detail::PictureProps props = detail::readPictureProps(element);
  const detail::ImageFitResult fit =
      detail::calcImageFit(props.fit, props.positionX, props.positionY, size, state->textureSize);
  // Maps the unit quad onto the fitted rectangle. With position (10, 0) and size (80, 60), corner
  // (1, 1) lands on (90, 60), snapping aside. The translation has to come before the scale, or the
  // position would be multiplied by the size.
  context->translateSnapped(fit.position);
  context->scale(fit.size);
  context->setColor(props.color);
  if (state->layered) {
    (void)context->drawGlyphMesh({kLayeredQuad.data(), kLayeredQuad.size(), kQuadIndices.data(), kQuadIndices.size()},
                                 state->texture);
  } else {
    (void)context->drawMesh({kQuad.data(), kQuad.size(), kQuadIndices.data(), kQuadIndices.size()}, state->texture);
  }
}

}  // namespace fyrne::gui
