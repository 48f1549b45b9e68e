#pragma once

#include <string>

#include "fyrne/TypeFunctions.h"

namespace fyrne::gui::testing {

// Whether a listing of a type's entries names the script entries (the GUI script bindings set
// them, not the type registrations).
enum class ScriptEntries { kListed, kLeftOut };

// The entries of a type's function table that are filled, in table order, separated by blanks;
// the three script entries as one word "script".
inline std::string filledEntries(const TypeFunctions& f, ScriptEntries script = ScriptEntries::kListed) {
  std::string entries;
  const auto add = [&entries](bool present, const char* name) {
    if (present) {
      entries += entries.empty() ? "" : " ";
      entries += name;
    }
  };
  add(f.factory != nullptr, "factory");
  add(f.callAsAction != nullptr, "callAsAction");
  add(f.equals != nullptr, "equals");
  add(f.less != nullptr, "less");
  add(f.hash != nullptr, "hash");
  add(f.hasValue != nullptr, "hasValue");
  add(f.getEnumName != nullptr, "getEnumName");
  add(f.getEnumValues != nullptr, "getEnumValues");
  add(f.convertFrom != nullptr, "convertFrom");
  add(f.canConvertFrom != nullptr, "canConvertFrom");
  add(script == ScriptEntries::kListed &&
          (f.toScript != nullptr || f.fromScript != nullptr || f.tryFromScript != nullptr),
      "script");
  add(f.toJson != nullptr, "toJson");
  add(f.fromJson != nullptr, "fromJson");
  return entries;
}

}  // namespace fyrne::gui::testing
