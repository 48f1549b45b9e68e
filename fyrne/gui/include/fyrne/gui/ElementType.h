#pragma once

#include <fyrne/gui/PropId.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <string_view>

namespace fyrne::gui {

class ElementPrototype;

// The record of an element tag in the GUI database: static objects for framework and
// application tags, owned by the database for script-defined ones.
struct ElementType {
  // Gives a new element of the tag its kind-specific parts, before it is attached; the parent
  // hint is the entity under which it is being created (kNullEntity when none).
  using SetUp = void (*)(const ElementPrototype& prototype, detail::GuiEntity parentHint);

  TagId id{};
  std::string_view name;
  PropId textProp{};           // receives a document element's text content; 0 for none
  bool scriptDefined = false;  // registered by a script through addScriptElementType
  bool internal = false;       // left out of the scripts' table of element types
  SetUp setUp = nullptr;       // null: the tag cannot be instantiated

  // Id 0, no name, no text prop, both flags false, no set-up function.
  static const ElementType& invalid();
};

}  // namespace fyrne::gui
