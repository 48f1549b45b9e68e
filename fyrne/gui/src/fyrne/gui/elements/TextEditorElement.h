#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kind of the tag "textedit": an editable text.
struct TextEditorElement {
  // The set-up of "textedit"; it gives the element its kind's parts when that kind is built.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

}  // namespace fyrne::gui
