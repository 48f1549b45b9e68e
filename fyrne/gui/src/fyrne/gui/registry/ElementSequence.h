#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <vector>

namespace fyrne::gui::detail {

// The DOM children of an element in order, mirroring the links of DomNodeState; made by the
// first append into the element.
struct ElementSequence {
  std::vector<GuiEntity> ents;
};

}  // namespace fyrne::gui::detail
