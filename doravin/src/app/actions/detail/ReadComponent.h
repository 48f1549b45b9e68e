#pragma once

#include <optional>

#include "fyrne/Identifiers.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions::detail {

// A copy of the entity's T, read once: another thread may remove the component at any moment,
// so presence and value are never asked for apart.
template <typename T>
std::optional<T> readComponent(const fyrne::Storage& storage, fyrne::EntityId entity) {
  auto stored = storage.get<T>(entity);
  if (!stored || stored->value() == nullptr) {
    return std::nullopt;
  }
  return *stored->value();
}

}  // namespace qeth::app::actions::detail
