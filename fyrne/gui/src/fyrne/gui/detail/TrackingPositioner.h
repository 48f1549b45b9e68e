#pragma once

#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// On an overlay's positioner: the DOM places it next to `target` by `rule` each frame, taking
// over the target's width and height where asked.
struct TrackingPositioner {
  GuiEntity target = kNullEntity;
  bool matchWidth = false;
  bool matchHeight = false;
  PositioningRule rule = PositioningRule::kDefault;
};

}  // namespace fyrne::gui::detail
