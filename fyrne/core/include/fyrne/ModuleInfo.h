#pragma once

#include <string_view>
#include <vector>

#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne {

// The record of a bound module: one static record per module class. The type lists hold
// the types registered while the module was being bound, by category, in registration order.
struct ModuleInfo {
  ModuleId id{};             // StringId of the short name; 0 while not bound
  std::string_view name;     // "core", "app", ...
  Attributes* meta = nullptr;
  std::vector<const TypeInfo*> models;
  std::vector<const TypeInfo*> actions;
  std::vector<const TypeInfo*> events;
  std::vector<const TypeInfo*> primitives;
  std::vector<const TypeInfo*> containers;

  bool isValid() const noexcept { return id != ModuleId{0}; }
};

}  // namespace fyrne
