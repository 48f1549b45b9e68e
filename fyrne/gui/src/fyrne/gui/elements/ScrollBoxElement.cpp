#include "fyrne/gui/elements/ScrollBoxElement.h"

namespace fyrne::gui {

void ScrollBoxElement::create(const ElementPrototype&, detail::GuiEntity) {}
void ScrollBoxElement::registerProps() {}

}  // namespace fyrne::gui
