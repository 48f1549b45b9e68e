#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <limits>

namespace fyrne::gui::detail {

// What a window's DOM wants drawn: a frame as soon as the pacing allows (something shown
// changed), or a frame by a time on the GUI clock (a caret's next blink). Kept in the registry's
// context; the change points of the DOM set it, the window takes it when it draws.
struct FrameRequest {
  bool now = true;
  double at = std::numeric_limits<double>::infinity();
};

// A window's frames, kept in the registry's context beside the request. Windows whose frames
// come only when something changed step animations and scrolling by the GUI clock
// (`useGuiClock`) instead of the render context's frame time.
struct FrameTiming {
  bool useGuiClock = false;
  bool moving = false;        // animations ran or content scrolled in the last update
  double lastUpdate = 0;      // GUI clock of the last update
  std::uint64_t drawn = 0;    // frames recorded since the window opened
  double lastFrame = 0;       // GUI clock of the last recorded frame
};

inline void requestFrame(GuiRegistry& registry) {
  if (auto* request = registry.ctx().find<FrameRequest>()) {
    request->now = true;
  }
}

inline void requestFrameAt(GuiRegistry& registry, double time) {
  if (auto* request = registry.ctx().find<FrameRequest>(); request != nullptr && time < request->at) {
    request->at = time;
  }
}

// Whether a frame is due at `now` (GUI clock seconds).
inline bool frameDue(const GuiRegistry& registry, double now) {
  const auto* request = registry.ctx().find<FrameRequest>();
  return request != nullptr && (request->now || request->at <= now);
}

// The time of the next wanted frame: minus infinity as soon as possible, infinity none.
inline double nextFrameTime(const GuiRegistry& registry) {
  const auto* request = registry.ctx().find<FrameRequest>();
  if (request == nullptr) {
    return std::numeric_limits<double>::infinity();
  }
  return request->now ? -std::numeric_limits<double>::infinity() : request->at;
}

// The window draws: the requests made so far are served.
inline void takeFrameRequest(GuiRegistry& registry) {
  if (auto* request = registry.ctx().find<FrameRequest>()) {
    *request = FrameRequest{false};
  }
}

}  // namespace fyrne::gui::detail
