#include <fyrne/gui/Length.h>

#include "dom/Dom.h"
#include "registry/DomNodeState.h"
#include "fyrne/gui/PropNames.h"
#include "registry/FrameRequest.h"
#include "registry/Tags.h"
#include "registry/TrackingPositioner.h"
#include "fyrne/gui/TransformState.h"

#include <algorithm>

namespace fyrne::gui::detail {

namespace {

using gfx::Matrix3;

Matrix3 translation(float x, float y) noexcept { return Matrix3{{1, 0, 0, 0, 1, 0, x, y, 1}}; }

struct Box {
  float left;
  float top;
  float right;
  float bottom;
};

Box mapBox(const Matrix3& m, gfx::Vector2<float> position, gfx::Vector2<float> size) {
  const auto corners = Matrix3::mapRect({position.x, position.y, position.x + size.x, position.y + size.y}, m);
  return {corners[0], corners[1], corners[2], corners[3]};
}

// The shift that brings [low, high] inside [0, limit]: the larger overflow wins, positive for
// the near edge and negative for the far one; `fallback` when they are equal.
float clampShift(float overflowNear, float overflowFar, float fallback) {
  if (overflowNear > overflowFar) {
    return overflowNear;
  }
  if (overflowFar > overflowNear) {
    return -overflowFar;
  }
  return fallback;
}

float clampAlong(float low, float high, float limit, float fallback) {
  return clampShift(std::max(-low, 0.0f), std::max(high - limit, 0.0f), fallback);
}

bool isAncestor(const GuiRegistry& registry, GuiEntity ancestor, GuiEntity entity) {
  for (GuiEntity at = domParentOf(registry, entity); at != kNullEntity; at = domParentOf(registry, at)) {
    if (at == ancestor) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A positioner takes over its target's width or height, never wider or taller than the window.
void Dom::applyTrackingSize(GuiEntity entity, const TrackingPositioner& positioner) {
  GuiRegistry& registry = *m_registry;
  if (!registry.valid(positioner.target)) {
    return;
  }
  const auto* target = registry.try_get<TransformState>(positioner.target);
  if (target == nullptr) {
    return;
  }
  const gfx::Vector2<float> size = target->size;
  Element element{&registry, entity};
  const auto points = [](float value) { return Any(Length{value, Length::Unit::kPoints}); };
  if (positioner.matchWidth) {
    element.setProp(kProp<"width">, points(size.x));
    element.setProp(kProp<"maxWidth">, points(m_viewportSize.x));
  }
  if (positioner.matchHeight) {
    element.setProp(kProp<"height">, points(size.y));
    element.setProp(kProp<"maxHeight">, points(m_viewportSize.y));
  }
}

// The vertical shift of content that starts at the target's top edge `top`: the preferred side
// when the content fits there, else the other side when it fits there, else the side with more
// room, with the content's height limited to that room (its content scrolls). Limited content
// keeps the larger room, whose size the limit follows, until it is shorter than its limit.
float Dom::placeVertically(GuiEntity entity, GuiEntity content, float top, float targetHeight, float contentHeight) {
  // Half a point of slack: layout rounds sizes to pixels.
  constexpr float kSlack = 0.5f;
  GuiRegistry& registry = *m_registry;
  TrackingPositioner& positioner = registry.get<TrackingPositioner>(entity);
  Element element{&registry, content};
  if (positioner.heightLimit > 0 && contentHeight < positioner.heightLimit - kSlack) {
    positioner.heightLimit = 0;
    element.removeProp(kProp<"maxHeight">);
  }
  const bool limited = positioner.heightLimit > 0;
  const float roomAbove = std::max(top, 0.0f);
  const float roomBelow = std::max(m_viewportSize.y - (top + targetHeight), 0.0f);
  const bool preferBelow = positioner.rule == PositioningRule::kBelowOrAbove;
  const float preferred = preferBelow ? roomBelow : roomAbove;
  const float other = preferBelow ? roomAbove : roomBelow;
  bool below = preferBelow;
  if (limited ? other > preferred : contentHeight > preferred + kSlack && (contentHeight <= other + kSlack || other > preferred)) {
    below = !preferBelow;
  }
  const float room = below ? roomBelow : roomAbove;
  if ((limited || contentHeight > room + kSlack) && positioner.heightLimit != room) {
    positioner.heightLimit = room;
    element.setProp(kProp<"maxHeight">, Any(Length{room, Length::Unit::kPoints}));
  }
  return below ? targetHeight : -std::min(contentHeight, room);
}

void Dom::updateTrackingPositioners() {
  GuiRegistry& registry = *m_registry;
  registry.clear<Tags::TrackingPositionerUpdated>();
  const auto waiting = registry.view<TrackingPositioner, TransformState, DomNodeState>(
      sparseExclude<Tags::Removed, Tags::Undisplayed, Tags::Invisible, Tags::TrackingPositionerUpdated>);
  waiting.each([&](GuiEntity entity) {
    if (waiting.contains(entity)) {
      placePositioner(entity);
    }
  });
}

// Places the content of positioner P next to its target by P's rule, through P's local
// transform. Positioners inside the target's ancestors are placed first, so the target's
// transform is final.
void Dom::placePositioner(GuiEntity entity) {
  GuiRegistry& registry = *m_registry;
  ensureTag<Tags::TrackingPositionerUpdated>(registry, entity);
  const TrackingPositioner positioner = registry.get<TrackingPositioner>(entity);
  const GuiEntity target = positioner.target;
  if (positioner.rule == PositioningRule::kSizeOnly || !registry.valid(target) || !registry.any_of<DomNodeState>(target) ||
      isAncestor(registry, entity, target)) {
    return;
  }
  const auto waiting = registry.view<TrackingPositioner, TransformState, DomNodeState>(
      sparseExclude<Tags::Removed, Tags::Undisplayed, Tags::Invisible, Tags::TrackingPositionerUpdated>);
  for (GuiEntity at = target; at != kNullEntity; at = domParentOf(registry, at)) {
    if (waiting.contains(at)) {
      placePositioner(at);
    }
  }
  const GuiEntity content = registry.get<DomNodeState>(entity).firstChild;
  if (content == kNullEntity) {
    return;
  }

  const Matrix3 world = Element{&registry, target}.getWorldTransform();
  const TransformState& contentState = Element{&registry, content}.getTransform();
  const gfx::Vector2<float> targetSize = registry.get<TransformState>(target).size;
  const gfx::Vector2<float> contentSize = contentState.size;
  const Box r = mapBox(Matrix3::multiply(world, contentState.localTransform), contentState.position, contentSize);
  const gfx::Vector2<float> view = m_viewportSize;

  float dx = 0;
  float dy = 0;
  switch (positioner.rule) {
    case PositioningRule::kAboveOrBelow:
    case PositioningRule::kBelowOrAbove:
      dy = placeVertically(entity, content, r.top, targetSize.y, contentSize.y);
      dx = clampAlong(r.left, r.right, view.x, dx);
      break;
    case PositioningRule::kLeftOrRight:
    case PositioningRule::kRightOrLeft: {
      if (positioner.rule == PositioningRule::kLeftOrRight) {
        dx = r.left - contentSize.x >= 0 ? -contentSize.x : targetSize.x;
      } else {
        dx = r.right + targetSize.x > view.x ? -contentSize.x : targetSize.x;
      }
      // The upward shift goes no further than the top.
      const float overflowBottom = std::min(std::max(r.bottom - view.y, 0.0f), r.top);
      dy = clampShift(std::max(-r.top, 0.0f), overflowBottom, dy);
      break;
    }
    case PositioningRule::kClampToScreenX:
      dx = clampAlong(r.left, r.right, view.x, 0);
      break;
    case PositioningRule::kClampToScreenY:
      dy = clampAlong(r.top, r.bottom, view.y, 0);
      break;
    case PositioningRule::kClampToScreenXY:
      dx = clampAlong(r.left, r.right, view.x, 0);
      dy = clampAlong(r.top, r.bottom, view.y, 0);
      break;
    default:  // kDefault and kFullscreen: exactly over the target
      break;
  }
  const Matrix3 placed = Matrix3::multiply(translation(dx, dy), world);
  if (auto& transform = registry.get<TransformState>(entity).localTransform; !(transform == placed)) {
    damageElement(registry, entity);
    transform = placed;
  }
}

}  // namespace fyrne::gui::detail
