#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>
#include <string_view>

namespace fyrne::gui::detail {

// The style elements of a window by name id (a context object of the GUI registry). It also
// keeps every style's target set in step with the StyleTargetState components: an entity's
// entries are resolved by name id when the component is made or replaced, and the entity
// leaves its styles' target sets when the component goes.
struct StyleIndex {
  // Connects the bookkeeping to the registry's StyleTargetState signals; once per registry.
  static void trackTargets(GuiRegistry& registry);

  // The style element of the name id, created empty (a StyleSourceState, no props) and
  // indexed when missing.
  static GuiEntity getOrCreate(GuiRegistry& registry, std::uint32_t nameId);
  // The style of the name id, made as above, with its "id" set to `name` when it has none.
  static GuiEntity getNamed(GuiRegistry& registry, std::uint32_t nameId, std::string_view name);

  // A style variant's name id: the style's name hash continued over ':' and the state word.
  static std::uint32_t variantId(std::uint32_t nameId, std::string_view state) noexcept;

  DenseMap<std::uint32_t, GuiEntity> styles;
};

}  // namespace fyrne::gui::detail
