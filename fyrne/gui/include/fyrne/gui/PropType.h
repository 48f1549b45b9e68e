#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/PropId.h>

#include <string_view>

namespace fyrne {
struct TypeInfo;
}

namespace fyrne::gui {

struct ElementType;

// The record of an element prop in the GUI database. Framework and application records are
// static objects that live for the whole process.
struct PropType {
  PropId id{};
  std::string_view name;             // static text
  const TypeInfo* valueType = nullptr;
  Any defaultValue;                  // empty for props without a default
  const ElementType* owner = nullptr;  // the registration scope, or ElementType::invalid()
  bool hidden = false;               // left out of the scripts' table of props

  // Id 0, no name, no type, an empty default, no owner.
  static const PropType& invalid();
};

}  // namespace fyrne::gui
