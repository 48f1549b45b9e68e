#include "fyrne/gui/elements/TextInputElement.h"

namespace fyrne::gui {

void TextInputElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
