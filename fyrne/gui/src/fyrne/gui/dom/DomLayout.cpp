/*
 * Brings element boxes up to date from their Yoga nodes and tells elements, parent layouters and
 * renderers what changed. updateLayout works off the LayoutInvalidated tags: layoutElement reads
 * or calculates one box, has its children dealt with and gathers differences in layoutChanges,
 * which applyLayoutChange reports once the tags have run out. Flex children take their results
 * from their container's calculation, while other elements are layout roots and go through
 * calculateLayoutRoot. setViewport supplies the size and scale these calculations start from.
 */
#include <fyrne/Assert.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/ElementResizeEvent.h>

#include "dom/Dom.h"
#include "registry/FrameRequest.h"
#include "registry/DomNodeState.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "registry/TrackingPositioner.h"
#include "fyrne/gui/TransformState.h"
#include "registry/YogaNodeState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace fyrne::gui::detail {

namespace {

// Callbacks and listeners can mark elements again and again; this cap ends the loop, and marks
// still left stay in the registry for the next call.
constexpr int kMaxLayoutPasses = 128;

// NaN (unconstrained) equals NaN here.
bool sameAvailable(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Takes the four edges off a box at the origin: size (100, 40) with left 2, top 3, right 4 and
// bottom 5 gives position (2, 3) and size (94, 32).
gfx::Rect<float> inset(gfx::Vector2<float> size, float left, float top, float right, float bottom) {
  return {{left, top}, {size.x - right - left, size.y - bottom - top}};
}

// The laid-out size and the boxes inside the borders, the paddings and both.
void readSizeAndInsets(YGNodeConstRef node, TransformState& state) {
  state.size = {YGNodeLayoutGetWidth(node), YGNodeLayoutGetHeight(node)};
  const auto border = [&](YGEdge edge) { return YGNodeLayoutGetBorder(node, edge); };
  const auto padding = [&](YGEdge edge) { return YGNodeLayoutGetPadding(node, edge); };
  state.borderRect = inset(state.size, border(YGEdgeLeft), border(YGEdgeTop), border(YGEdgeRight), border(YGEdgeBottom));
  // Paddings alone, measured from the outer edge as if there were no borders. At width 100 with
  // borders of 1 and paddings of 5, borderRect is 98 wide, paddingRect 90 and contentRect 88.
  state.paddingRect =
      inset(state.size, padding(YGEdgeLeft), padding(YGEdgeTop), padding(YGEdgeRight), padding(YGEdgeBottom));
  state.contentRect = inset(state.size, border(YGEdgeLeft) + padding(YGEdgeLeft), border(YGEdgeTop) + padding(YGEdgeTop),
                            border(YGEdgeRight) + padding(YGEdgeRight), border(YGEdgeBottom) + padding(YGEdgeBottom));
}

// Scrolling overflow counts as clipping too, not just hidden.
bool clips(YGNodeConstRef node) { return YGNodeStyleGetOverflow(node) != YGOverflowVisible; }

// The smallest box round both: (0, 0) sized 100 by 50 and (80, 40) sized 40 by 20 reach to (120,
// 60). An empty rectangle still counts with its position.
gfx::Rect<float> unite(const gfx::Rect<float>& a, const gfx::Rect<float>& b) {
  const float left = std::min(a.xy.x, b.xy.x);
  const float top = std::min(a.xy.y, b.xy.y);
  const float right = std::max(a.xy.x + a.wh.x, b.xy.x + b.wh.x);
  const float bottom = std::max(a.xy.y + a.wh.y, b.xy.y + b.wh.y);
  return {{left, top}, {right - left, bottom - top}};
}

// Null stands both for no entity and for an entity without a layouter, so callers need a single
// check.
const ElementPrototype::Layouter* layouterOf(GuiRegistry& registry, GuiEntity entity) {
  return entity != kNullEntity ? registry.try_get<ElementPrototype::Layouter>(entity) : nullptr;
}

}  // namespace

// Rounds to the nearest physical pixel in logical units: at scale 2 the step is 0.5, and 10.3 is
// 20.6 steps, rounded to 21, hence 10.5.
float Dom::snapToPixels(float value) const {
  const float step = 1.0f / m_contentScale;
  return step > 0 ? std::round(value / step) * step : value;
}

// Lays the marked elements out one tree level per pass: a root's calculation covers its flex
// descendants, whose results are taken one level per pass. Once no mark remains the changes
// are reported and the tracking positioners sized, which may mark elements again.
void Dom::updateLayout() {
  GuiRegistry& registry = *m_registry;
  FYRNE_ASSERT(m_root.isValid());
  FYRNE_ASSERT(!registry.any_of<Tags::Removed>(m_root.entity()));
  const auto marked = registry.view<DomNodeState, YogaNodeState, Tags::LayoutInvalidated>(sparseExclude<Tags::Removed>);
  std::vector<GuiEntity> level;
  for (int pass = 0; pass < kMaxLayoutPasses && !marked.empty(); ++pass) {
    // A snapshot, so that children marked during the pass wait for the next one.
    level.clear();
    marked.each([&](GuiEntity entity) { level.push_back(entity); });
    for (const GuiEntity entity : level) {
      // Laying out an earlier element of the snapshot may have unmarked, removed or destroyed this
      // one.
      if (marked.contains(entity)) {
        layoutElement(entity);
      }
    }
    // Reporting waits until no mark is left, so that listeners do not hear of boxes from halfway
    // through.
    if (!marked.empty()) {
      continue;
    }
    // Listeners may mark elements while this runs, and an element marked by then is passed over.
    // Its layoutChanges stay set, so layoutElement tags it as changed again and the report comes
    // after a later pass.
    registry.view<DomNodeState, YogaNodeState, TransformState, Tags::TransformChanged>(
                sparseExclude<Tags::LayoutInvalidated>)
        .each([&](GuiEntity entity) { applyLayoutChange(entity); });
    registry.clear<Tags::TransformChanged>();
    registry.view<TrackingPositioner>(sparseExclude<Tags::Removed, Tags::Undisplayed>).each([&](GuiEntity entity) {
      applyTrackingSize(entity, registry.get<TrackingPositioner>(entity));
    });
  }
}

void Dom::layoutElement(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  // Removed before the work, so that a mark set by a callback further down survives for the next
  // pass.
  registry.remove<Tags::LayoutInvalidated>(entity);
  YogaNodeState& layout = registry.get<YogaNodeState>(entity);
  // A dirty node still holds old results. Once the container is calculated, updateFlexChildren
  // sees the new layout and marks this child again.
  if (layout.isFlexChild && YGNodeIsDirty(layout.node())) {
    return;  // its flex container's calculation lays it out
  }
  FYRNE_ASSERT(registry.valid(entity));
  const bool isFlexContainer = layout.isFlexContainer;
  auto* state = &registry.get_or_emplace<TransformState>(entity);
  // Copies to compare with at the end; the state itself is overwritten below.
  const gfx::Vector2<float> oldSize = state->size;
  const gfx::Vector2<float> oldPosition = state->position;
  const gfx::Rect<float> oldOverflow = state->overflowRect;

  if (layout.isFlexChild) {
    const YGNodeConstRef node = layout.node();
    state->position = {YGNodeLayoutGetLeft(node), YGNodeLayoutGetTop(node)};
    readSizeAndInsets(node, *state);
    // Starts as the element's own box; updateFlexChildren or the layouter's overflowRect may
    // replace it with a larger one.
    state->overflowRect = {{0, 0}, state->size};
    state->clipsChildren = clips(node);
  } else {
    calculateLayoutRoot(entity);
  }

  std::uint32_t changes = 0;
  // Written as != so that a NaN counts as a change.
  changes |= state->size.x != oldSize.x ? TransformState::kWidthChanged : 0;
  changes |= state->size.y != oldSize.y ? TransformState::kHeightChanged : 0;
  changes |= state->position.x != oldPosition.x ? TransformState::kXChanged : 0;
  changes |= state->position.y != oldPosition.y ? TransformState::kYChanged : 0;
  // Added to what earlier passes found, because the report comes later: a width change in one pass
  // and an x change in the next are reported together.
  state->layoutChanges |= changes;

  const Element element{&registry, entity};
  const ElementPrototype::Layouter* layouter = layouterOf(registry, entity);
  if (isFlexContainer) {
    updateFlexChildren(entity);
  } else {
    // An element whose layouter is no flex container and places no children (a measured
    // element) has its children laid out as roots of their own.
    if (layouter != nullptr && layouter->layoutChildren != nullptr) {
      layouter->layoutChildren(element, state->layoutChanges);
    } else {
      for (GuiEntity child = registry.get<DomNodeState>(entity).firstChild; child != kNullEntity;
           child = registry.get<DomNodeState>(child).next) {
        ensureTag<Tags::LayoutInvalidated>(registry, child);
      }
    }
  }
  // The callbacks may have moved components of other elements, this one's among them.
  state = &registry.get<TransformState>(entity);
  layouter = layouterOf(registry, entity);
  if (layouter != nullptr && layouter->overflowRect != nullptr) {
    const gfx::Rect<float> overflow = layouter->overflowRect(element, state->size);
    state = &registry.get<TransformState>(entity);
    state->overflowRect = overflow;
  }
  // Compared only now, since the children and the layouter have both had their say in the
  // overflow.
  if (state->overflowRect != oldOverflow) {
    state->layoutChanges |= TransformState::kOverflowChanged;
  }
  if (state->layoutChanges != 0) {
    ensureTag<Tags::TransformChanged>(registry, entity);
  }
}

// Lays out an element that no flex container covers. The space it gets comes from the parent's
// placeChild if there is one, else from the size of a parent that has a layouter, else from the
// viewport, as for the root.
void Dom::calculateLayoutRoot(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  const YGNodeRef node = registry.get<YogaNodeState>(entity).node();
  FYRNE_ASSERT(!registry.get<YogaNodeState>(entity).isFlexChild);
  const GuiEntity parent = domParentOf(registry, entity);
  const ElementPrototype::Layouter* parentLayouter = layouterOf(registry, parent);

  gfx::Vector2<float> offset{};
  gfx::Vector2<float> available = m_viewportSize;
  if (parentLayouter != nullptr && parentLayouter->placeChild != nullptr) {
    constexpr float kUnconstrained = std::numeric_limits<float>::quiet_NaN();
    const auto placement = parentLayouter->placeChild(Element{&registry, parent}, Element{&registry, entity});
    offset = {snapToPixels(placement.position.x), snapToPixels(placement.position.y)};
    // A side the parent leaves open becomes NaN, which Yoga takes as undefined, so the content
    // decides that side.
    available = {placement.width.value_or(kUnconstrained), placement.height.value_or(kUnconstrained)};
  } else if (parentLayouter != nullptr) {
    const auto* parentState = registry.try_get<TransformState>(parent);
    available = parentState != nullptr ? parentState->size : gfx::Vector2<float>{};
  }

  auto& state = registry.get<TransformState>(entity);
  // Calculating is the costly part, so it is skipped when the node is clean and the space is the
  // same as last time.
  if (!sameAvailable(available.x, state.availableSize.x) || !sameAvailable(available.y, state.availableSize.y) ||
      YGNodeIsDirty(node)) {
    YGNodeCalculateLayout(node, available.x, available.y, YGDirectionInherit);
    state.availableSize = available;
  }
  // Set even when nothing was calculated, as the parent may have moved the child without changing
  // its space.
  state.position = {YGNodeLayoutGetLeft(node) + offset.x, YGNodeLayoutGetTop(node) + offset.y};
  state.clipsChildren = clips(node);
  if (YGNodeGetHasNewLayout(node)) {
    // Yoga raises this flag but leaves lowering it to the caller; left up, old results would be
    // taken as new each time.
    YGNodeSetHasNewLayout(node, false);
    readSizeAndInsets(node, state);
    state.overflowRect = {{0, 0}, state.size};
  }
}

// Children with a new layout are taken in the next pass; a clipping container's overflow
// covers its children's margin boxes.
void Dom::updateFlexChildren(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  auto& state = registry.get<TransformState>(entity);
  for (GuiEntity child = registry.get<DomNodeState>(entity).firstChild; child != kNullEntity;
       child = registry.get<DomNodeState>(child).next) {
    FYRNE_ASSERT(!registry.any_of<Tags::Removed>(child));
    const auto* childLayout = registry.try_get<YogaNodeState>(child);
    if (childLayout == nullptr) {
      continue;
    }
    const YGNodeRef node = childLayout->node();
    if (YGNodeStyleGetDisplay(node) == YGDisplayNone) {
      continue;
    }
    if (YGNodeGetHasNewLayout(node)) {
      // Lowered here, as the mark now carries the news; otherwise the child would be marked again
      // each time its container is laid out.
      YGNodeSetHasNewLayout(node, false);
      ensureTag<Tags::LayoutInvalidated>(registry, child);
    }
    if (state.clipsChildren) {
      // Read from the Yoga node, since the child's own TransformState is not filled until the next
      // pass. Left and top already lie inside the leading margins, so only the trailing ones are
      // added: left 80, width 40 and right margin 10 reach to 130, beyond a container 100 wide.
      const gfx::Rect<float> marginBox{
          {YGNodeLayoutGetLeft(node), YGNodeLayoutGetTop(node)},
          {YGNodeLayoutGetWidth(node) + YGNodeLayoutGetMargin(node, YGEdgeRight),
           YGNodeLayoutGetHeight(node) + YGNodeLayoutGetMargin(node, YGEdgeBottom)}};
      state.overflowRect = unite(state.overflowRect, marginBox);
    }
  }
}

// Reports in a fixed order: the parent's layouter, the resize event, then the renderer. A change
// of position alone reaches only the parent's layouter, and only for elements that are not flex
// children.
void Dom::applyLayoutChange(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  const std::uint32_t changes = registry.get<TransformState>(entity).layoutChanges;
  const Element element{&registry, entity};
  if (changes != 0 && !registry.get<YogaNodeState>(entity).isFlexChild) {
    const GuiEntity parent = domParentOf(registry, entity);
    const ElementPrototype::Layouter* parentLayouter = layouterOf(registry, parent);
    if (parentLayouter != nullptr && parentLayouter->childLayoutChanged != nullptr) {
      parentLayouter->childLayoutChanged(Element{&registry, parent}, element, changes);
      // The parent may react by moving things, but must not mark this very element, whose changes
      // are being reported.
      FYRNE_ASSERT(!registry.any_of<Tags::LayoutInvalidated>(entity));
    }
  }
  constexpr std::uint32_t kSizeChanges = TransformState::kWidthChanged | TransformState::kHeightChanged;
  if ((changes & (kSizeChanges | TransformState::kOverflowChanged)) != 0) {
    const auto& state = registry.get<TransformState>(entity);
    events::ElementResizeEvent event;
    event.size = state.size;
    event.overflow = state.overflowRect;
    element.dispatchEvent(event);
  }
  // The resize listeners may have destroyed the element, hence the second check.
  if ((changes & kSizeChanges) != 0 && element.isValid()) {
    ensureTag<Tags::LocalTransformInvalidated>(registry, entity);
    const auto* renderer = registry.try_get<ElementPrototype::Renderer>(entity);
    if (renderer != nullptr && renderer->resize != nullptr) {
      renderer->resize(element, registry.get<TransformState>(entity).size, m_renderContext);
      // The renderer has just been given the current size, so a pending request for it is met.
      registry.remove<Tags::RendererSizeInvalidated>(entity);
    }
  }
  // Looked up afresh because of the callbacks above. Zeroing comes last and closes this round of
  // changes; otherwise they would be reported again after the next layout.
  if (auto* state = registry.try_get<TransformState>(entity)) {
    state->layoutChanges = 0;
  }
}

void Dom::setViewport(gfx::Vector2<float> size, float contentScale) {
  // The hovered elements hear a leave: what lies under the pointer is known again only after
  // the next move.
  if (const auto* state = m_registry->try_get<RootNodeState>(m_root.entity()); state != nullptr && !state->hoverChain.empty()) {
    updateMousePosition({-1.0f, -1.0f}, {});
  }
  // Has to come before the members are assigned below, or the comparison would never find a
  // difference.
  if (size != m_viewportSize || contentScale != m_contentScale) {
    m_root.invalidateLayout();
  }
  // The window's contents are new or scaled: they are drawn again even when nothing moved.
  detail::requestFrame(*m_registry);
  m_viewportSize = size;
  if (contentScale == m_contentScale) {
    return;
  }
  // Yoga rounds its results to this pixel grid, while snapToPixels applies m_contentScale to
  // placed offsets; both have to hold the same scale.
  YGConfigSetPointScaleFactor(m_yogaConfig, contentScale);
  m_contentScale = contentScale;
  GuiRegistry& registry = *m_registry;
  // Text is measured again at the new scale.
  registry.view<Tags::TextNode, YogaNodeState>().each([&](GuiEntity entity) {
    const YGNodeRef node = registry.get<YogaNodeState>(entity).node();
    // Yoga allows only nodes with a measure function to be marked dirty by hand, and asserts on
    // others.
    if (YGNodeHasMeasureFunc(node)) {
      YGNodeMarkDirty(node);
    }
  });
}

}  // namespace fyrne::gui::detail
