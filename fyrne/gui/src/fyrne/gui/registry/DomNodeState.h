#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

namespace fyrne::gui::detail {

// The DOM links of an element; every element has them from creation on.
struct DomNodeState {
  GuiEntity parent = kNullEntity;
  GuiEntity prev = kNullEntity;
  GuiEntity next = kNullEntity;
  GuiEntity firstChild = kNullEntity;
  GuiEntity lastChild = kNullEntity;
  std::int32_t childCount = 0;
};

// The DOM parent of an element; kNullEntity when it has none or no DOM links.
inline GuiEntity domParentOf(const GuiRegistry& registry, GuiEntity entity) {
  const auto* node = registry.try_get<DomNodeState>(entity);
  return node != nullptr ? node->parent : kNullEntity;
}

}  // namespace fyrne::gui::detail
