#include "fyrne/gui/elements/ObserverElement.h"

namespace fyrne::gui {

void ObserverElement::create(const ElementPrototype&, detail::GuiEntity) {}
void ObserverElement::registerProps() {}

}  // namespace fyrne::gui
