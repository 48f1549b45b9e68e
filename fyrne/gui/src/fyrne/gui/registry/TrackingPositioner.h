#pragma once

#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// On an overlay's positioner: the DOM places it next to `target` by `rule` each frame, taking
// over the target's width and height where asked. Content placed above or below its target that
// is taller than the room on either side gets the larger room as its "maxHeight"; `heightLimit`
// is that limit (0 while none is set), followed when the room changes.
struct TrackingPositioner {
  GuiEntity target = kNullEntity;
  bool matchWidth = false;
  bool matchHeight = false;
  PositioningRule rule = PositioningRule::kDefault;
  float heightLimit = 0;
};

}  // namespace fyrne::gui::detail
