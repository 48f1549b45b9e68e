/*
 * Collects which pixels the next frame must draw again. Outside a recording, damageElement adds an
 * element's old bounds and tags it; while the frame is drawn, noteDrawn stores the new bounds and
 * adds them for tagged elements; endFrameRecording hands the sum out and starts afresh. A
 * recording therefore runs as beginFrameRecording, noteDrawn for what is drawn, then
 * endFrameRecording.
 */
#include "registry/FrameRequest.h"

#include "registry/DomNodeState.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"

#include <utility>

namespace fyrne::gui::detail {

bool inDrawnTree(const GuiRegistry& registry, GuiEntity entity) {
  for (GuiEntity at = entity; registry.valid(at); at = domParentOf(registry, at)) {
    // Tested before the root check, so a root that is itself removed or undisplayed does not
    // count.
    if (registry.any_of<Tags::Removed, Tags::Undisplayed>(at)) {
      return false;
    }
    if (registry.any_of<RootNodeState>(at)) {
      return true;
    }
  }
  return false;
}

void requestFrame(GuiRegistry& registry) {
  if (auto* request = registry.ctx().find<FrameRequest>()) {
    request->damage.addWhole();
  }
}

void damageElement(GuiRegistry& registry, GuiEntity entity) {
  auto* request = registry.ctx().find<FrameRequest>();
  if (request == nullptr || request->damage.isWhole() || !registry.valid(entity) ||
      registry.any_of<Tags::Damaged>(entity)) {
    return;  // drawn again whole, or counted already: its new bounds come when it is drawn
  }
  const auto* drawn = registry.try_get<DrawnBounds>(entity);
  if (drawn != nullptr && request->recording && drawn->frame == request->frame) {
    // The frame being recorded drew it as it was: the change shows in the next one.
    request->changedAfterDrawn.push_back(entity);
    return;
  }
  // The frame now on screen. While frame 8 is being recorded the counter already says 8, so bounds
  // from frame 7 are the visible ones.
  const std::uint64_t shown = request->recording ? request->frame - 1 : request->frame;
  if (drawn != nullptr && drawn->frame == shown) {
    request->damage.add(drawn->pixels);
  } else if (!request->recording && !inDrawnTree(registry, entity)) {
    return;  // not on screen, and not about to be
  }
  registry.emplace<Tags::Damaged>(entity);
  request->marked = true;
}

void beginFrameRecording(GuiRegistry& registry) {
  if (auto* request = registry.ctx().find<FrameRequest>()) {
    // Cleared before drawing rather than after, so a time requested during the recording survives
    // it.
    request->at = std::numeric_limits<double>::infinity();
    ++request->frame;
    request->recording = true;
  }
}

void noteDrawn(GuiRegistry& registry, GuiEntity entity, const gfx::PixelRect& pixels) {
  auto* request = registry.ctx().find<FrameRequest>();
  if (request == nullptr) {
    return;
  }
  registry.emplace_or_replace<DrawnBounds>(entity, DrawnBounds{pixels, request->frame});
  if (registry.any_of<Tags::Damaged>(entity)) {
    request->damage.add(pixels);
  }
}

gfx::DamageRegion endFrameRecording(GuiRegistry& registry) {
  auto* request = registry.ctx().find<FrameRequest>();
  if (request == nullptr) {
    return gfx::DamageRegion::whole();
  }
  gfx::DamageRegion damage = std::exchange(request->damage, {});
  request->marked = false;
  request->recording = false;
  registry.clear<Tags::Damaged>();
  // Replayed only after the flag and the tags are cleared: the elements' bounds now belong to the
  // shown frame, so damageElement adds them to the next frame's damage.
  for (const GuiEntity entity : std::exchange(request->changedAfterDrawn, {})) {
    damageElement(registry, entity);
  }
  return damage;
}

}  // namespace fyrne::gui::detail
