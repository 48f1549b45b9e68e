#pragma once

#include <fyrne/SystemContext.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// The system (storage, action runner, resources, events, undo) the DOM put into its registry's
// context; an empty one for a registry without it. How element code reaches the system without
// depending on the DOM.
inline const SystemContext& registrySystem(const GuiRegistry& registry) {
  static const SystemContext kNone;
  const auto* context = registry.ctx().find<SystemContext>();
  return context != nullptr ? *context : kNone;
}

}  // namespace fyrne::gui::detail
