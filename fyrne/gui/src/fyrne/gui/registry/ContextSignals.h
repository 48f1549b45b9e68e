#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/Identifiers.h>
#include <fyrne/Signal.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <memory>
#include <vector>

namespace fyrne::gui::detail {

// On a context listener, on a provider and on every element between them: by context type,
// the handlers told of provider changes, the children through which listeners below are
// reached, and the current provider. Entries sit on the heap: sinks refer to their signal by
// address while the map and the registry move their entries.
struct ContextSignals {
  struct Entry {
    // Called with the element and its new provider, most recently connected first.
    Signal<void(Element element, Element provider)> signal;
    // Sorted ascending, without duplicates.
    std::vector<GuiEntity> dependents;
    GuiEntity source = kNullEntity;
  };

  // The type's entry, made on first use.
  Entry& entry(TypeId type) {
    auto& slot = types[type];
    if (slot == nullptr) {
      slot = std::make_unique<Entry>();
    }
    return *slot;
  }
  // The type's entry; null when none was made.
  Entry* find(TypeId type) const {
    auto it = types.find(type);
    return it != types.end() ? it->second.get() : nullptr;
  }

  DenseMap<TypeId, std::unique_ptr<Entry>> types;
};

}  // namespace fyrne::gui::detail
