#include "fyrne/gui/elements/ContainerElement.h"

namespace fyrne::gui {

void ContainerElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
