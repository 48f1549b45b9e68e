#pragma once

#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui {

// The element kind of the tag "textinput": a "textedit" whose text is mirrored in "value". The
// user's edits set "value" and raise ValueChangeEvent in place of the editor's ChangeEvent; a
// "value" set from outside shows as the text when it converts to a string.
struct TextInputElement {
  // The set-up of "textinput": the text editor's, then the change listener and the value
  // handler. An invalid prototype is a programming error.
  static void create(const ElementPrototype& prototype, detail::GuiEntity parentHint);
};

}  // namespace fyrne::gui
