#include "fyrne/gui/elements/TextEditorElement.h"

namespace fyrne::gui {

void TextEditorElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
