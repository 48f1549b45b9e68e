#include "fyrne/gui/elements/SvgElement.h"

namespace fyrne::gui {

void SvgElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
