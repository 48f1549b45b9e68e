#pragma once

#include <fyrne/Any.h>
#include <fyrne/DenseMap.h>
#include <fyrne/gui/GlobalRef.h>

#include <fyrne/gui/PropNames.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace fyrne::gui::detail {

// A window's document globals (a context object of the GUI registry), keyed by the name's
// 32-bit hash: two names with the same hash are one global. Entries are never removed.
struct GlobalTable {
  struct Entry {
    std::string name;
    Any value;
  };
  DenseMap<std::uint32_t, Entry> entries;

  // The global's value; a shared empty Any when there is none.
  const Any& get(GlobalRef ref) const {
    static const Any kMissing;
    auto it = entries.find(ref.id);
    return it != entries.end() ? it->second.value : kMissing;
  }

  // Adds the global, or replaces its value unless the new one equals it.
  void set(std::string_view name, Any value) {
    auto [it, added] = entries.try_emplace(textId(name));
    if (added) {
      it->second = Entry{std::string(name), std::move(value)};
    } else if (!it->second.value.equals(value)) {
      it->second.value = std::move(value);
    }
  }

  // The global a GlobalRef (or an engaged optional one) names, empty when there is no such
  // global; any other value as it is.
  const Any& resolve(const Any& value) const {
    const auto* global = value.tryGet<GlobalRef>();
    return global != nullptr ? get(*global) : value;
  }
};

}  // namespace fyrne::gui::detail
