#pragma once

#include <fyrne/Any.h>
#include <fyrne/DenseMap.h>
#include <fyrne/Signal.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <memory>

namespace fyrne::gui::detail {

// The prop handlers of an element, by prop; each list runs newest first. The lists sit on the
// heap: sinks refer to them by address while the map and the registry move their entries.
struct PropSignals {
  struct Lists {
    // After every write of the prop, changed or not, with the value that applies.
    Signal<void(Element element, PropId id, const Any& value)> onSet;
    // After a write that changed the value, and after a removal.
    Signal<void(Element element, PropId id)> onChanged;
    // After a removal.
    Signal<void(Element element, PropId id)> onRemoved;
  };

  // The prop's lists, made on first use.
  Lists& lists(PropId id) {
    auto& slot = props[id];
    if (slot == nullptr) {
      slot = std::make_unique<Lists>();
    }
    return *slot;
  }
  // The prop's lists; null when none were made.
  Lists* find(PropId id) const {
    auto it = props.find(id);
    return it != props.end() ? it->second.get() : nullptr;
  }

  DenseMap<PropId, std::unique_ptr<Lists>> props;
};

}  // namespace fyrne::gui::detail
