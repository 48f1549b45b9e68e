#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiDb.h>

namespace fyrne::gui::detail {

// The prop's value on the element, else the prop's registered default (empty without one).
inline const Any& propOrDefault(const Element& element, PropId id) {
  const Any& value = element.getProp(id);
  return value.empty() ? GuiDb::instance().getPropType(id).defaultValue : value;
}

}  // namespace fyrne::gui::detail
