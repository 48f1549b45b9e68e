#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiDb.h>

namespace fyrne::gui::detail {

// The value when it is not empty, else the prop's registered default (empty without one).
inline const Any& orDefault(const Any& value, PropId id) {
  return value.empty() ? GuiDb::instance().getPropType(id).defaultValue : value;
}

// The prop's value on the element, else the prop's registered default (empty without one).
inline const Any& propOrDefault(const Element& element, PropId id) { return orDefault(element.getProp(id), id); }

}  // namespace fyrne::gui::detail
