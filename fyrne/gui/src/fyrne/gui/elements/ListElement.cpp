#include "fyrne/gui/elements/ListElement.h"

namespace fyrne::gui {

void ListElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
