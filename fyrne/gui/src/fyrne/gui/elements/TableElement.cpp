#include "fyrne/gui/elements/TableElement.h"

namespace fyrne::gui {

void TableElement::create(const ElementPrototype&, detail::GuiEntity) {}
void TableHeaderElement::create(const ElementPrototype&, detail::GuiEntity) {}
void TableRowElement::create(const ElementPrototype&, detail::GuiEntity) {}
void TableColumnElement::create(detail::GuiRegistry*, detail::GuiEntity) {}
void TableColumnSizerElement::create(const ElementPrototype&, detail::GuiEntity) {}

}  // namespace fyrne::gui
