#pragma once

#include <fyrne/Any.h>
#include <fyrne/DenseMap.h>
#include <fyrne/gui/GlobalRef.h>

#include <cstdint>

namespace fyrne::gui::detail {

// A window's document globals by name id (a context object of the GUI registry).
struct GlobalTable {
  DenseMap<std::uint32_t, Any> values;

  // The global a GlobalRef (or an engaged optional one) names, empty when there is no such
  // global; any other value as it is.
  const Any& resolve(const Any& value) const {
    static const Any kMissing;
    const auto* global = value.tryGet<GlobalRef>();
    if (global == nullptr) {
      return value;
    }
    auto it = values.find(global->id);
    return it != values.end() ? it->second : kMissing;
  }
};

}  // namespace fyrne::gui::detail
