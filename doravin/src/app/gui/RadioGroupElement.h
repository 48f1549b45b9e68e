#pragma once

#include "fyrne/Any.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/NativeElementKind.h"

namespace qeth::app::gui {

// The element type "qeth.radioGroup": its "value" names the selected child. A child is
// "selected" when its "id" equals the value's text (an enum value by its number), and the group
// keeps that so when its value changes, when a child is appended and when an appended child's
// id is set or removed. It keeps no state; clicks and change events are the scripts' part.
struct RadioGroupElement {
  // The tag's set-up: the "value" handler and the child-appended and child-removed handlers,
  // each once however often it runs.
  static void create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity parentHint);

  // Brings one child's "selected" in line with `value`; a value without a text form changes
  // nothing. Invalidates the child's state when "selected" changed.
  static void applyValue(fyrne::gui::Element child, const fyrne::Any& value);

  static void onValueChanged(fyrne::gui::Element group, fyrne::gui::PropId);
  static void onChildAppended(fyrne::gui::Element group, fyrne::gui::Element child, int);
  static void onChildRemoved(fyrne::gui::Element group, fyrne::gui::Element child, int);
  // Installed on the children's own "id": set (with the new value) and removed.
  static void onChildIdSet(fyrne::gui::Element child, fyrne::gui::PropId, const fyrne::Any&);
  static void onChildIdRemoved(fyrne::gui::Element child, fyrne::gui::PropId);
};

}  // namespace qeth::app::gui
