#pragma once

#include <string_view>

#include "fyrne/BasicModule.h"
#include "fyrne/Identifiers.h"
#include "fyrne/StringId.h"

namespace fyrne {

// The base of every concrete module: Name is the module's short name as a literal, e.g.
//
//   class CoreModule : public Module<StringId{"core"}> { ... };
//
// The id is the name's StringId, computed at compile time (a blank in the name does not
// compile).
template <StringId Name>
class Module : public BasicModule {
public:
  static constexpr std::string_view kName = Name.view();
  static constexpr ModuleId kId{Name.value};

  ModuleId id() const override { return kId; }
  std::string_view name() const override { return kName; }
};

}  // namespace fyrne
