#pragma once

#include <fyrne/Identifiers.h>

#include <algorithm>
#include <vector>

namespace fyrne::gui::detail {

// On a context provider: the context types it provides, sorted ascending.
struct ContextSourceState {
  bool provides(TypeId type) const { return std::binary_search(types.begin(), types.end(), type); }
  std::vector<TypeId> types;
};

}  // namespace fyrne::gui::detail
