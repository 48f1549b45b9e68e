#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/ElementScrollEvent.h>

#include "dom/Dom.h"
#include "registry/DomNodeState.h"
#include "registry/FrameRequest.h"
#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fyrne::gui::detail {

namespace {

constexpr int kMaxScrollPasses = 16;
// Per second: the share of the remaining distance an animated scroll covers is 24·dt.
constexpr float kScrollSpeed = 24.0f;
constexpr float kSettleDistance = 0.01f;

// The offset on one axis that brings [start, end] into a view of `extent` at `offset`: a
// target that fits, or lies wholly outside, aligns its near edge; a larger, partly visible
// one keeps the offset.
float revealOffset(float offset, float extent, float start, float end) {
  const bool fits = end - start <= extent;
  const bool outside = end <= offset || start >= offset + extent;
  if (!fits && !outside) {
    return offset;
  }
  if (start < offset) {
    return start;
  }
  if (end > offset + extent) {
    return end - extent;
  }
  return offset;
}

float clampToContent(float target, float overflowStart, float overflowExtent, float extent) {
  const float low = std::min(overflowStart, 0.0f);
  const float high = std::max(overflowStart + overflowExtent - extent, 0.0f);
  return std::clamp(target, low, std::max(low, high));
}

}  // namespace

// A scroll container whose size changed shows again what its elements keep in view there, then
// every request is served.
void Dom::serveScrollRequests() {
  GuiRegistry& registry = *m_registry;
  std::vector<GuiEntity> resized;
  registry.view<Tags::KeepInView, DomNodeState, TransformState>(sparseExclude<Tags::Removed, Tags::Undisplayed>)
      .each([&](GuiEntity entity) {
        const GuiEntity container = scrollContainerOf(entity).first;
        if (container == kNullEntity) {
          return;
        }
        auto& keep = registry.get<Tags::KeepInView>(entity);
        const gfx::Vector2<float> size = registry.get<TransformState>(container).size;
        if (size != keep.viewSize) {
          keep.viewSize = size;
          resized.push_back(entity);
        }
      });
  for (const GuiEntity entity : resized) {
    if (!registry.any_of<Tags::ScrollIntoView>(entity)) {
      registry.emplace<Tags::ScrollIntoView>(entity, registry.get<Tags::KeepInView>(entity).rect, true);
    }
  }
  registry.view<Tags::ScrollIntoView, DomNodeState, TransformState>(sparseExclude<Tags::Removed>).each([&](GuiEntity entity) {
    scrollIntoView(entity);
  });
  registry.clear<Tags::ScrollIntoView>();
}

// The origin is summed up through the positions of the element and of its ancestors below the
// scroll container.
std::pair<GuiEntity, gfx::Vector2<float>> Dom::scrollContainerOf(GuiEntity entity) const {
  const GuiRegistry& registry = *m_registry;
  gfx::Vector2<float> origin = registry.get<TransformState>(entity).position;
  for (GuiEntity container = domParentOf(registry, entity);; container = domParentOf(registry, container)) {
    if (container == kNullEntity || !registry.any_of<DomNodeState>(container)) {
      return {kNullEntity, origin};
    }
    const auto* state = registry.try_get<TransformState>(container);
    if (state == nullptr) {
      return {kNullEntity, origin};
    }
    if (registry.any_of<Tags::Scrollable>(container)) {
      return {container, origin};
    }
    origin = {origin.x + state->position.x, origin.y + state->position.y};
  }
}

void Dom::scrollIntoView(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  const auto& request = registry.get<Tags::ScrollIntoView>(entity);
  const auto& own = registry.get<TransformState>(entity);
  gfx::Rect<float> target = request.rect;
  target.wh.x = target.wh.x < 0 ? own.size.x : target.wh.x;
  target.wh.y = target.wh.y < 0 ? own.size.y : target.wh.y;
  const auto [container, origin] = scrollContainerOf(entity);
  if (container == kNullEntity) {
    return;
  }
  target.xy = {target.xy.x + origin.x, target.xy.y + origin.y};

  const auto& view = registry.get<TransformState>(container);
  if (auto* keep = registry.try_get<Tags::KeepInView>(entity)) {
    keep->viewSize = view.size;
  }
  const gfx::Vector2<float> offset = view.scrollOffset;
  const gfx::Vector2<float> revealed{
      revealOffset(offset.x, view.size.x, target.xy.x, target.xy.x + target.wh.x),
      revealOffset(offset.y, view.size.y, target.xy.y, target.xy.y + target.wh.y)};
  if (revealed != offset) {
    Element{&registry, container}.setScrollOffset(revealed, request.immediate);
  }
}

// Moves each pending scroll toward its clamped target and reports the snapped offset; a
// listener that starts another scroll is served by a later pass.
void Dom::updateScrolling(float dt) {
  GuiRegistry& registry = *m_registry;
  const float factor = std::min(dt * kScrollSpeed, 1.0f);
  registry.clear<Tags::ScrollUpdated>();
  const auto pending = registry.view<Tags::Scrollable, ScrollUpdaterState, TransformState>(
      sparseExclude<Tags::Removed, Tags::ScrollUpdated>);
  bool moving = false;
  for (int pass = 0; pass < kMaxScrollPasses && !pending.empty(); ++pass) {
    pending.each([&](GuiEntity entity) {
      auto& updater = registry.get<ScrollUpdaterState>(entity);
      auto& state = registry.get<TransformState>(entity);
      const auto& overflow = state.overflowRect;
      updater.target = {clampToContent(updater.target.x, overflow.xy.x, overflow.wh.x, state.size.x),
                        clampToContent(updater.target.y, overflow.xy.y, overflow.wh.y, state.size.y)};
      const bool settled = std::abs(updater.target.x - updater.current.x) <= kSettleDistance &&
                           std::abs(updater.target.y - updater.current.y) <= kSettleDistance;
      if (!updater.animated || settled) {
        updater.animated = false;
        updater.current = updater.target;
      } else {
        updater.current = {updater.current.x + (updater.target.x - updater.current.x) * factor,
                           updater.current.y + (updater.target.y - updater.current.y) * factor};
        moving = true;
      }
      const gfx::Vector2<float> snapped{snapToPixels(updater.current.x), snapToPixels(updater.current.y)};
      ensureTag<Tags::ScrollUpdated>(registry, entity);
      if (snapped != state.scrollOffset) {
        // Its content moved: all it drew, clipped to it, is drawn again.
        damageElement(registry, entity);
        state.scrollOffset = snapped;
        events::ElementScrollEvent event;
        event.childOffset = snapped;
        Element{&registry, entity}.dispatchEvent(event);
      }
    });
  }
  // Content moved under a still pointer: hover must be tested again (and the next pass comes at
  // the display's pace, see FrameTiming::moving).
  m_hoverInvalidated = moving;
}

}  // namespace fyrne::gui::detail
