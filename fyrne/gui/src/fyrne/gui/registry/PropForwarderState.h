#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <vector>

namespace fyrne::gui::detail {

// On an element that forwards props to descendants: by prop, the descendants that read it
// through this element, in the order they are told of changes.
struct PropForwarderState {
  DenseMap<PropId, std::vector<GuiEntity>> props;
};

}  // namespace fyrne::gui::detail
