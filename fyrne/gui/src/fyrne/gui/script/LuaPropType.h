#pragma once

#include <fyrne/TypeInfo.h>
#include <fyrne/gui/PropType.h>

namespace fyrne::gui::detail {

// The object of the script class GuiPropType: a prop record of the GUI database, which outlives
// every script state.
struct LuaPropType {
  const PropType* type = nullptr;
};

// The type script values are converted to for the prop: props that take values of any type
// have the Any record.
inline const TypeInfo& scriptValueType(const PropType& prop) {
  return prop.valueType != nullptr ? *prop.valueType : typeInfo<Any>();
}

}  // namespace fyrne::gui::detail
