#include "registry/StyleIndex.h"

#include <fyrne/StringId.h>
#include <fyrne/gui/Element.h>

#include "registry/PropDict.h"
#include "fyrne/gui/PropNames.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"

#include <algorithm>
#include <string>

namespace fyrne::gui::detail {

namespace {

void leaveStyle(GuiRegistry& registry, GuiEntity style, GuiEntity user) {
  if (auto* source = registry.try_get<StyleSourceState>(style)) {
    std::erase(source->targets, user);
  }
}

// Resolves the entries' style entities and enters the user into each style's target set.
void resolveEntries(GuiRegistry& registry, GuiEntity user) {
  // Creating a style adds to other pools only, so the entries stay where they are.
  for (auto& entry : registry.get<StyleTargetState>(user).styles) {
    entry.style = StyleIndex::getOrCreate(registry, entry.nameId);
    auto& targets = registry.get<StyleSourceState>(entry.style).targets;
    if (std::find(targets.begin(), targets.end(), user) == targets.end()) {
      targets.push_back(user);
    }
  }
}

void onTargetsMade(GuiRegistry& registry, GuiEntity user) { resolveEntries(registry, user); }

// The replaced entries are gone already, so the user leaves every style that is no longer named.
void onTargetsReplaced(GuiRegistry& registry, GuiEntity user) {
  const auto& entries = registry.get<StyleTargetState>(user).styles;
  for (const auto& indexed : registry.ctx().get<StyleIndex>().styles) {
    const bool named = std::any_of(entries.begin(), entries.end(),
                                   [&](const auto& entry) { return entry.nameId == indexed.first; });
    if (!named) {
      leaveStyle(registry, indexed.second, user);
    }
  }
  resolveEntries(registry, user);
}

void onTargetsRemoved(GuiRegistry& registry, GuiEntity user) {
  for (const auto& entry : registry.get<StyleTargetState>(user).styles) {
    leaveStyle(registry, entry.style, user);
  }
}

}  // namespace

void StyleIndex::trackTargets(GuiRegistry& registry) {
  registry.on_construct<StyleTargetState>().connect<&onTargetsMade>();
  registry.on_update<StyleTargetState>().connect<&onTargetsReplaced>();
  registry.on_destroy<StyleTargetState>().connect<&onTargetsRemoved>();
}

GuiEntity StyleIndex::getOrCreate(GuiRegistry& registry, std::uint32_t nameId) {
  auto& styles = registry.ctx().get<StyleIndex>().styles;
  if (auto it = styles.find(nameId); it != styles.end() && registry.valid(it->second)) {
    return it->second;
  }
  const GuiEntity style = registry.create();
  registry.emplace<StyleSourceState>(style, StyleSourceState{nameId, {}});
  registry.ctx().get<StyleIndex>().styles[nameId] = style;
  return style;
}

GuiEntity StyleIndex::getNamed(GuiRegistry& registry, std::uint32_t nameId, std::string_view name) {
  const GuiEntity style = getOrCreate(registry, nameId);
  Element element{&registry, style};
  if (!element.hasOwnProp(kProp<"id">)) {
    element.setProp(kProp<"id">, Any(std::string(name)));
  }
  return style;
}

std::uint32_t StyleIndex::variantId(std::uint32_t nameId, std::string_view state) noexcept {
  return fyrne::detail::fnv1a32Signed(state, fyrne::detail::fnv1a32Signed(":", nameId));
}

}  // namespace fyrne::gui::detail
