#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne::gui::detail {

// The style elements of a window by name id (a context object of the GUI registry).
struct StyleIndex {
  DenseMap<std::uint32_t, GuiEntity> styles;
};

}  // namespace fyrne::gui::detail
