#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <vector>

namespace fyrne::gui::detail {

// On a style element: its name id and the entities that use it, in the order they are told
// of its changes. Every entity listed has a StyleTargetState naming this style.
struct StyleSourceState {
  std::uint32_t nameId = 0;
  std::vector<GuiEntity> targets;
};

}  // namespace fyrne::gui::detail
