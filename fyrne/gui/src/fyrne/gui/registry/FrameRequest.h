#pragma once

#include <fyrne/gfx/DamageRegion.h>
#include <fyrne/gfx/PixelRect.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace fyrne::gui::detail {

// What a window's DOM wants drawn, kept in the registry's context. The change points of the DOM
// record damage: the window pixels the next frame draws again (an element's drawn bounds before
// it changed, and where the next frame draws it; or the whole window). The window draws a frame
// when there is damage, when an element changed that may show, or when a frame is due by a time
// on the GUI clock (a caret's next blink), and draws only inside the damage.
struct FrameRequest {
  // The first frame is drawn whole.
  gfx::DamageRegion damage = gfx::DamageRegion::whole();
  // An element changed that the last frame did not draw: a frame finds out whether it shows.
  bool marked = false;
  double at = std::numeric_limits<double>::infinity();
  // The frames recorded so far, the one being recorded included while `recording`.
  std::uint64_t frame = 0;
  bool recording = false;
  // Elements that changed after the frame being recorded had drawn them: the next frame takes
  // them.
  std::vector<GuiEntity> changedAfterDrawn;
};

// Where an element and its subtree were drawn (window pixels, within their ancestors' clips) and
// in which frame.
struct DrawnBounds {
  gfx::PixelRect pixels;
  std::uint64_t frame = 0;
};

// A window's frames, kept in the registry's context beside the request. Windows whose frames
// come only when something changed step animations and scrolling by the GUI clock
// (`useGuiClock`) instead of the render context's frame time.
struct FrameTiming {
  bool useGuiClock = false;
  bool moving = false;        // animations ran or content scrolled in the last update
  double lastUpdate = 0;      // GUI clock of the last update
  std::uint64_t drawn = 0;    // frames drawn since the window opened
  double lastFrame = 0;       // GUI clock of the last frame drawn
};

// Attached, and neither it nor an ancestor hidden by "display". A transparent element counts:
// its animation may be what fades it in.
bool inDrawnTree(const GuiRegistry& registry, GuiEntity entity);

// The whole window is drawn again (a new size or scale, an exposed window, a frame that did not
// arrive).
void requestFrame(GuiRegistry& registry);
// The element (with its subtree) may look different or stand elsewhere: where the last frame
// drew it and where the next one draws it are drawn again.
void damageElement(GuiRegistry& registry, GuiEntity entity);

inline void requestFrameAt(GuiRegistry& registry, double time) {
  if (auto* request = registry.ctx().find<FrameRequest>(); request != nullptr && time < request->at) {
    request->at = time;
  }
}

// Whether a frame is due at `now` (GUI clock seconds).
inline bool frameDue(const GuiRegistry& registry, double now) {
  const auto* request = registry.ctx().find<FrameRequest>();
  return request != nullptr && (!request->damage.empty() || request->marked || request->at <= now);
}

// The time of the next wanted frame: minus infinity as soon as possible, infinity none.
inline double nextFrameTime(const GuiRegistry& registry) {
  const auto* request = registry.ctx().find<FrameRequest>();
  if (request == nullptr) {
    return std::numeric_limits<double>::infinity();
  }
  return !request->damage.empty() || request->marked ? -std::numeric_limits<double>::infinity() : request->at;
}

// The window records a frame: requests made from now on (a caret's next blink while it is drawn)
// count for the next frame.
void beginFrameRecording(GuiRegistry& registry);
// The render traversal drew the element and its subtree within `pixels`.
void noteDrawn(GuiRegistry& registry, GuiEntity entity, const gfx::PixelRect& pixels);
// The frame is recorded: its damage (what the frame drew differently from the one before).
gfx::DamageRegion endFrameRecording(GuiRegistry& registry);

}  // namespace fyrne::gui::detail
