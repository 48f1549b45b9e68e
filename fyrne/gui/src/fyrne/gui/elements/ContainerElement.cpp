/*
 * Draws a container's background: an optional blur of what lies behind it, then a rounded
 * rectangle with fill and border; it also sets the clip for the children. update() takes in the
 * colours, the blur and the filter ids, resize() the radii and border widths, and both write to
 * one state per element. draw() and drawClip() read no props themselves: they work from that
 * state, and whichever comes first after a resize builds the geometry.
 */
#include "elements/ContainerElement.h"

#include <fyrne/Any.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gfx/Matrix4.h>
#include <fyrne/gfx/Mesh.h>
#include <fyrne/gfx/RenderBackend.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "fyrne/gui/ElementPrototype.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;
using State = ContainerElementRenderererState;

// Below this blur radius no backdrop blur is drawn.
constexpr float kMinBlur = 0.01f;

// These are the props update() reads; one that is read there but not listed here would change
// without the renderer being invalidated.
constexpr PropId kUpdateProps[] = {kProp<"fillColor">, kProp<"borderColor">, kProp<"backgroundBlur">};
constexpr PropId kShapeProps[] = {kProp<"borderRadius">,          kProp<"borderRadiusTopLeft">,
                                  kProp<"borderRadiusRopRight">,  kProp<"borderRadiusBottomLeft">,
                                  kProp<"borderRadiusBottomRight">, kProp<"borderWidth">,
                                  kProp<"borderWidthTop">,        kProp<"borderWidthBottom">,
                                  kProp<"borderWidthLeft">,       kProp<"borderWidthRight">};

// Renderer propChanged: a colour redraws the background, a shape also remakes its mesh. Read here rather
// than by prop handlers on each element, which cost every container about 2 KB.
void onBackgroundPropChanged(Element element, PropId id) {
  if (std::ranges::find(kUpdateProps, id) != std::end(kUpdateProps)) {
    ElementImpl::invalidateRenderer(element, 0, false);
  } else if (std::ranges::find(kShapeProps, id) != std::end(kShapeProps)) {
    // resize() is the callback that reads the shape props and marks the geometry stale, hence the
    // true; update() alone would leave the old mesh in use.
    ElementImpl::invalidateRenderer(element, 0, true);
  }
}

template <typename T>
T propValue(const Element& element, PropId id, T fallback) {
  // The fallback also covers a value of the wrong type: a "fillColor" that is no colour ends up
  // transparent.
  return detail::propOrDefault(element, id).tryConvert<T>().value_or(fallback);
}

// A side or corner prop is read from the element and its styles only; without a value the
// general prop stands in for it.
float sideValue(const Element& element, PropId id, float general) {
  return element.getProp(id).tryConvert<float>().value_or(general);
}

// A failed registration gives 0, which this code treats as no filter: draw() then skips the blur,
// and the next update() with a context tries to register again.
std::uint32_t filterFor(gfx::RenderBackend& backend, TypeId params) {
  Result<std::uint32_t> id = backend.registerFilter(params);
  return id ? *id : 0;
}

// Rebuilds the geometry and the filter's shape after a change of size or shape.
void buildGeometry(State& state) {
  // Both draw() and drawClip() call this, so either may come first; the flag makes the second call
  // cost nothing.
  if (!state.geometryStale) {
    return;
  }
  state.geometryStale = false;
  state.geometry.build(state.size, state.cornerRadii, state.borderWidths);
  // Size, radii and widths are taken from the built geometry, not from the state's inputs, so that
  // the filter and the mesh describe the same outline.
  state.filterParams.size = state.geometry.size;
  state.filterParams.cornerRadii = state.geometry.cornerRadii;
  state.filterParams.borderWidths = state.geometry.borderWidths;
  state.filterParams.borderColor = state.borderColor;
}

}  // namespace

void ContainerElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setRenderer(backgroundRenderer());
}

// No create callback is set: the state is made on demand by the first update() or resize().
ElementPrototype::Renderer ContainerElement::backgroundRenderer() {
  ElementPrototype::Renderer renderer;
  renderer.propChanged = &onBackgroundPropChanged;
  renderer.updateState = &ContainerElement::update;
  renderer.resize = &ContainerElement::resize;
  renderer.draw = &ContainerElement::draw;
  renderer.clipChildren = &ContainerElement::drawClip;
  return renderer;
}

void ContainerElement::update(Element element, std::uint32_t, gfx::RenderContext* context, ResourceManager*) {
  State& state = ElementImpl::getOrCreateState<State>(element);
  const gfx::Color4<float> transparent{0, 0, 0, 0};
  state.fillColor = propValue(element, kProp<"fillColor">, transparent);
  state.borderColor = propValue(element, kProp<"borderColor">, transparent);
  // A colour needs no new geometry.
  state.filterParams.borderColor = state.borderColor;
  const float blur = propValue(element, kProp<"backgroundBlur">, 0.0f);
  state.blurSigma = {blur, blur};
  // Without a context the colours and the sigma are still stored; only the filters need the back
  // end.
  if (context == nullptr) {
    return;
  }
  gfx::RenderBackend& backend = context->backend();
  if (blur >= kMinBlur) {
    if (state.blurFilter == 0) {
      state.blurFilter = filterFor(backend, typeInfo<gfx::BlurFilterParams>().id);
    }
    // 1 below 2, 2 from 2, 3 from 4, ...: each pass halves the sigma.
    state.blurPasses = std::max(1, static_cast<int>(std::floor(std::log2(blur))) + 1);
  } else {
    // draw() tests this id, so clearing it is what turns the blur off once the radius falls below
    // the limit.
    state.blurFilter = 0;
  }
  if (state.roundedRectFilter == 0) {
    state.roundedRectFilter = filterFor(backend, typeInfo<gfx::RoundedRectFilterParams>().id);
  }
}

void ContainerElement::resize(Element element, gfx::Vector2<float> size, gfx::RenderContext*) {
  State& state = ElementImpl::getOrCreateState<State>(element);
  const float width = propValue(element, kProp<"borderWidth">, 0.0f);
  // Left, top, right, bottom, the order in which drawClip() unpacks them. With "borderWidth" 4 and
  // "borderWidthLeft" 1 the result is {1, 4, 4, 4}.
  state.borderWidths = {sideValue(element, kProp<"borderWidthLeft">, width),
                        sideValue(element, kProp<"borderWidthTop">, width),
                        sideValue(element, kProp<"borderWidthRight">, width),
                        sideValue(element, kProp<"borderWidthBottom">, width)};
  const float radius = propValue(element, kProp<"borderRadius">, 0.0f);
  // Clockwise from the top left corner, unlike the order of the names in kShapeProps.
  state.cornerRadii = {sideValue(element, kProp<"borderRadiusTopLeft">, radius),
                       sideValue(element, kProp<"borderRadiusRopRight">, radius),
                       sideValue(element, kProp<"borderRadiusBottomRight">, radius),
                       sideValue(element, kProp<"borderRadiusBottomLeft">, radius)};
  // The mesh waits for the first draw: the layout sizes many elements that are never drawn
  // (the rows of a long list out of view), and each mesh takes about a kilobyte.
  state.size = size;
  state.geometryStale = true;
}

void ContainerElement::draw(Element element, gfx::Vector2<float>, gfx::Rect<float>, gfx::RenderContext* context) {
  // No state means that neither update() nor resize() has run for the element, so there is nothing
  // to draw.
  State* state = ElementImpl::getState<State>(element);
  if (state == nullptr) {
    return;
  }
  buildGeometry(*state);
  const gfx::RoundedRectGeometry& geometry = state->geometry;
  static constexpr std::uint32_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};
  // An opaque fill would cover the blur completely, so the passes are spent only when something
  // can show through.
  if (state->fillColor.a < 1.0f && state->blurFilter != 0) {
    context->pushState();
    context->setColor({1, 1, 1, 1});
    (void)context->pushStencilClip(
        {geometry.vertices.data(), geometry.vertices.size(), geometry.indices.data(), geometry.indices.size()}, false);
    // The order matters: the stencil clip is pushed under the element's own transform, and only
    // then is the transform reset, so that the quad below covers the whole window in window points
    // while the clip keeps the element's shape.
    context->setTransform(gfx::Matrix4::identity());
    const gfx::Vector2<float> window = context->logicalSize();
    const gfx::Color4<unsigned char> white{255, 255, 255, 255};
    const gfx::RoundedRectGeometry::MeshVertex screen[] = {
        {{0, 0}, {0, 0}, white}, {{window.x, 0}, {1, 0}, white}, {window, {1, 1}, white}, {{0, window.y}, {0, 1}, white}};
    gfx::Vector2<float> sigma = state->blurSigma;
    // The sigma is halved after each pass: a blur of 5 has three passes, with 5, 2.5 and 1.25.
    for (int pass = 0; pass < state->blurPasses; ++pass) {
      (void)context->setFilterParams(state->blurFilter, Any(gfx::BlurFilterParams{sigma.x, sigma.y}));
      // The layer's texture is fetched anew in each pass, because a pass draws into the current
      // layer and the next one has to blur that result. Without a valid layer, or when the fetch
      // fails, the texture reference stays empty.
      const gfx::LayerRef layer = context->currentLayer();
      gfx::TextureRef texture;
      if (layer.isValid()) {
        if (Result<gfx::TextureRef> layerTexture = context->layerTexture(layer)) {
          texture = *layerTexture;
        }
      }
      (void)context->drawFilteredMesh({screen, 4, kQuadIndices, 6}, texture, state->blurFilter);
      sigma = {sigma.x * 0.5f, sigma.y * 0.5f};
    }
    context->popState();
  }
  // A border counts only when it has both a visible colour and a width. A container with neither
  // fill nor border, as by default, issues no draw call here.
  if (state->fillColor.a > 0.0f || (state->borderColor.a > 0.0f && geometry.hasBorder)) {
    context->setColor(state->fillColor);
    (void)context->setFilterParams(state->roundedRectFilter, Any(state->filterParams));
    (void)context->drawFilteredMesh({geometry.quad.data(), geometry.quad.size(), kQuadIndices, 6}, gfx::TextureRef{},
                                    state->roundedRectFilter);
  }
}

// The clip is still in force on return, since the children are drawn after it; nothing here pops
// it.
void ContainerElement::drawClip(Element element, gfx::RenderContext* context) {
  State* state = ElementImpl::getState<State>(element);
  if (state == nullptr) {
    return;
  }
  buildGeometry(*state);
  const gfx::RoundedRectGeometry& geometry = state->geometry;
  // The box is cheaper than a stencil but cannot follow a curve, so a single positive radius is
  // enough to need the mesh. For a size of 100 by 50 with borders 2, 3, 4 and 5 (left, top, right,
  // bottom) the box starts at (2, 3) and measures 94 by 42.
  if (std::ranges::all_of(geometry.cornerRadii, [](float radius) { return radius <= 0.0f; })) {
    // Square corners: the box inside the borders, which the clip rectangle can take.
    const auto& [left, top, right, bottom] = geometry.borderWidths;
    (void)context->clipToBox({{left, top}, {geometry.size.x - left - right, geometry.size.y - top - bottom}});
    return;
  }
  (void)context->pushStencilClip(
      {geometry.vertices.data(), geometry.vertices.size(), geometry.indices.data(), geometry.indices.size()}, false);
}

}  // namespace fyrne::gui
