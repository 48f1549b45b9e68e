#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne::gui::detail {

// The element whose "id" prop was last set to a text, by the text's id (a context object of
// the GUI registry).
struct ElementIdIndex {
  DenseMap<std::uint32_t, GuiEntity> entities;
};

}  // namespace fyrne::gui::detail
