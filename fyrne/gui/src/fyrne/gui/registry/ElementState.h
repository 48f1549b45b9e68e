#pragma once

#include <fyrne/gui/TagId.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// What an element is and where its children go; every element has it from creation on.
struct ElementState {
  TagId tag{};
  // The owner of the slot it was appended through; kNullEntity while not attached.
  GuiEntity logicalParent = kNullEntity;
  // The element that receives its children: itself at creation.
  GuiEntity slotTarget = kNullEntity;
};

}  // namespace fyrne::gui::detail
