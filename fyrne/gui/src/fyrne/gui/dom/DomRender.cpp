#include <fyrne/gfx/Matrix4.h>
#include <fyrne/gfx/Mesh.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gui/ElementPrototype.h>

#include "dom/Dom.h"
#include "registry/DomNodeState.h"
#include "registry/FrameRequest.h"
#include "dom/LayerState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"

#include <algorithm>
#include <optional>

namespace fyrne::gui::detail {

namespace {

using Corners = gfx::Matrix3::Corners;

// Pops the render state pushed just before it, also when a renderer throws.
class PushedRenderState {
public:
  explicit PushedRenderState(gfx::RenderContext& context) : m_context(context) { m_context.pushState(); }
  PushedRenderState(const PushedRenderState&) = delete;
  PushedRenderState& operator=(const PushedRenderState&) = delete;
  ~PushedRenderState() { m_context.popState(); }

private:
  gfx::RenderContext& m_context;
};

// The 2D affine transform (column vectors) as the context's row-vector matrix.
gfx::Matrix4 embed(const gfx::Matrix3& m) noexcept {
  const auto& e = m.elements;
  return gfx::Matrix4{{e[0], e[1], 0, 0, e[3], e[4], 0, 0, 0, 0, 1, 0, e[6], e[7], 0, 1}};
}

gfx::Mesh2D quad(float right, float bottom) {
  gfx::Mesh2D mesh;
  mesh.addQuad({{0, 0}, {0, 0}, {255, 255, 255, 255}}, {{right, bottom}, {1, 1}, {255, 255, 255, 255}});
  return mesh;
}

// Where an element and its subtree show: what they draw between its construction and note() (as
// the context's drawn bounds tell), which the element's ancestors then count as theirs too.
class DrawnArea {
public:
  explicit DrawnArea(gfx::RenderContext& context) : m_context(context), m_outer(context.drawnBounds()) {
    m_context.setDrawnBounds({});
  }
  DrawnArea(const DrawnArea&) = delete;
  DrawnArea& operator=(const DrawnArea&) = delete;
  ~DrawnArea() { m_context.setDrawnBounds(gfx::unite(m_outer, m_context.drawnBounds())); }

  // Keeps the element's drawn bounds (and its damage, when it changed).
  void note(GuiRegistry& registry, GuiEntity entity) { noteDrawn(registry, entity, m_context.drawnBounds()); }

private:
  gfx::RenderContext& m_context;
  gfx::PixelRect m_outer;
};

// Draws a layer's texture over the target (only over `area`, target pixels, when given) in the
// given blend mode and colour, in a state of its own.
void drawLayer(gfx::RenderContext& context, gfx::LayerRef layer, std::uint32_t blendMode, gfx::Color4<float> color,
               std::optional<gfx::PixelRect> area = std::nullopt) {
  const auto texture = context.layerTexture(layer);
  if (!texture || (area && area->empty())) {
    return;
  }
  const PushedRenderState state(context);
  context.resetState();
  context.setBlendMode(blendMode);
  context.setColor(color);
  const gfx::Vector2<float> size = context.logicalSize();
  if (!area) {
    static_cast<void>(context.drawMesh(quad(size.x, size.y), *texture));
    return;
  }
  // The area's pixels in logical units, and where they lie in the layer's texture.
  const gfx::Vector2<int> pixels = context.pixelSize();
  const float scale = context.contentScale() > 0 ? context.contentScale() : 1.0f;
  const auto edge = [](int value, float by) { return static_cast<float>(value) / by; };
  gfx::Mesh2D mesh;
  mesh.addQuad({{edge(area->left, scale), edge(area->top, scale)},
                {edge(area->left, static_cast<float>(pixels.x)), edge(area->top, static_cast<float>(pixels.y))},
                {255, 255, 255, 255}},
               {{edge(area->right, scale), edge(area->bottom, scale)},
                {edge(area->right, static_cast<float>(pixels.x)), edge(area->bottom, static_cast<float>(pixels.y))},
                {255, 255, 255, 255}});
  static_cast<void>(context.drawMesh(mesh, *texture));
}

}  // namespace

void Dom::render(GuiEntity first, gfx::Vector2<float> parentScroll, const Corners& clip) {
  for (GuiEntity entity = first; entity != kNullEntity; entity = m_registry->get<DomNodeState>(entity).next) {
    renderOne(entity, parentScroll, clip);
  }
}

void Dom::renderOne(GuiEntity entity, gfx::Vector2<float> parentScroll, const Corners& clip) {
  GuiRegistry& registry = *m_registry;
  gfx::RenderContext& context = *m_renderContext;
  if (registry.any_of<Tags::Undisplayed, Tags::Invisible>(entity)) {
    return;
  }
  const auto& node = registry.get<DomNodeState>(entity);
  if (registry.any_of<Tags::PassThrough>(entity)) {
    DrawnArea area(context);
    render(node.firstChild, parentScroll, clip);
    area.note(registry, entity);
    return;
  }
  const auto* state = registry.try_get<TransformState>(entity);
  if (state == nullptr) {
    return;
  }
  const gfx::Vector2<float> offset{state->position.x - parentScroll.x, state->position.y - parentScroll.y};
  const bool identity = state->localTransform == gfx::Matrix3::identity();
  Corners mapped{clip[0] - offset.x, clip[1] - offset.y, clip[2] - offset.x, clip[3] - offset.y};
  if (!identity) {
    mapped = gfx::Matrix3::mapRect(mapped, gfx::Matrix3::inverted(state->localTransform));
  }
  Corners visible{std::max(mapped[0], 0.0f), std::max(mapped[1], 0.0f), std::min(mapped[2], state->size.x),
                  std::min(mapped[3], state->size.y)};
  if (visible[0] > visible[2] || visible[1] > visible[3]) {
    visible = {};
  }
  if (visible[0] == visible[2] && visible[1] == visible[3]) {
    return;
  }

  ensureTag<Tags::Rendered>(registry, entity);
  const gfx::Vector2<float> size = state->size;
  const gfx::Vector2<float> scroll = state->scrollOffset;
  const bool clips = state->clipsChildren;
  const GuiEntity firstChild = node.firstChild;
  const auto* renderer = registry.try_get<ElementPrototype::Renderer>(entity);
  const auto* layouter = registry.try_get<ElementPrototype::Layouter>(entity);
  const auto drawnChildren = layouter != nullptr ? layouter->drawnChildren : nullptr;
  const auto drawCallback = renderer != nullptr ? renderer->draw : nullptr;
  const auto clipCallback = renderer != nullptr ? renderer->clipChildren : nullptr;
  const Element element{&registry, entity};

  DrawnArea area(context);
  const PushedRenderState placed(context);
  context.translateSnapped(offset);
  if (!identity) {
    context.transform(embed(state->localTransform));
  }

  // Partial opacity: the element draws into a layer that starts as a copy of the target and
  // is composed back at the opacity where it drew. Past the last layer it draws straight into
  // the target.
  std::optional<gfx::LayerRef> layer;
  float opacity = 1.0f;
  if (const auto* layerState = registry.try_get<LayerState>(entity)) {
    opacity = layerState->opacity;
    const gfx::LayerRef below = context.currentLayer();
    if (auto pushed = context.pushLayer()) {
      layer = *pushed;
      drawLayer(context, below, 0, {1, 1, 1, 1});
      context.setDrawnBounds({});  // the copy shows nothing of the element
    }
  }

  if (drawCallback != nullptr) {
    const PushedRenderState drawing(context);
    drawCallback(
        element, size, {{visible[0], visible[1]}, {visible[2] - visible[0], visible[3] - visible[1]}}, &context);
  }

  if (firstChild != kNullEntity) {
    if (clips) {
      if (clipCallback != nullptr) {
        clipCallback(element, &context);
      } else {
        // A full clip stack leaves the outer clip in force: the children are still drawn.
        static_cast<void>(context.clipToBox({{0, 0}, size}));
      }
    }
    const Corners& childClip = clips ? visible : mapped;
    if (drawnChildren != nullptr) {
      // A view of many children names the few it displays instead of a walk over all.
      std::vector<GuiEntity> drawn;
      drawnChildren(element, drawn);
      for (const GuiEntity child : drawn) {
        renderOne(child, scroll, childClip);
      }
    } else {
      render(firstChild, scroll, childClip);
    }
  }

  if (layer.has_value()) {
    const gfx::PixelRect drawn = context.drawnBounds();
    static_cast<void>(context.popLayer());
    drawLayer(context, *layer, 1, {1, 1, 1, opacity}, drawn);
    context.setDrawnBounds(drawn);
  }
  area.note(registry, entity);
}

}  // namespace fyrne::gui::detail
