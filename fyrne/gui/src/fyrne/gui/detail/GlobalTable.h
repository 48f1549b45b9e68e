#pragma once

#include <fyrne/Any.h>
#include <fyrne/DenseMap.h>

#include <cstdint>

namespace fyrne::gui::detail {

// A window's document globals by name id (a context object of the GUI registry).
struct GlobalTable {
  DenseMap<std::uint32_t, Any> values;
};

}  // namespace fyrne::gui::detail
