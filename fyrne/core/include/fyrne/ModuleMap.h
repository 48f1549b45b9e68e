#pragma once

#include "fyrne/DenseMap.h"
#include "fyrne/Identifiers.h"

namespace fyrne {

class BasicModule;

// The System's loaded modules by id. The System fills it; everyone else reads it through the
// SystemContext. The modules are owned by the System.
class ModuleMap {
public:
  // The module with the id; null when none is loaded.
  BasicModule* find(ModuleId id) const {
    auto it = m_map.find(id);
    return it != m_map.end() ? it->second : nullptr;
  }
  bool contains(ModuleId id) const { return m_map.contains(id); }
  bool empty() const noexcept { return m_map.empty(); }

private:
  friend class System;

  DenseMap<ModuleId, BasicModule*> m_map{8};
};

}  // namespace fyrne
