#include "fyrne/gui/FrameworkRecords.h"

#include <fyrne/Logger.h>
#include <fyrne/StringId.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/RecordRegistration.h>

#include "elements/ButtonSetUp.h"
#include "dom/DocumentLayers.h"
#include "elements/ContainerElement.h"
#include "elements/ImageElement.h"
#include "elements/ListElement.h"
#include "elements/ObserverElement.h"
#include "elements/ScrollBoxElement.h"
#include "fyrne/gui/elements/SvgElement.h"
#include "elements/TableElement.h"
#include "elements/TextEditorElement.h"
#include "elements/TextElement.h"
#include "elements/TextInputElement.h"

#include <array>

namespace fyrne::gui {

namespace {

constexpr auto kTextProp = static_cast<PropId>(StringId{"text"}.value);

PropType g_listItemSize;
PropType g_listItemCrossSize;

void registerListProps() {
  registerPropType<float>(g_listItemSize, "list.itemSize");
  registerPropType<float>(g_listItemCrossSize, "list.itemCrossSize");
}

void setUpNothing(const ElementPrototype&, detail::GuiEntity) {}

// A script root without a state fails later; say why here.
void setUpScript(const ElementPrototype& prototype, detail::GuiEntity) {
  auto context = Element::createScriptContext(prototype.element());
  if (context.hasError()) {
    getLogger("gui")->error("{}", context.error().message());
  }
}

struct TagRow {
  std::string_view name;
  TagOptions options;
};

constexpr std::size_t kTagCount = 20;
std::array<ElementType, kTagCount> g_tags;

}  // namespace

void registerFrameworkTags() {
  const std::array<TagRow, kTagCount> rows{{
      {"element", {.setUp = &setUpNothing}},
      {"text", {.textProp = kTextProp, .setUp = &TextElement::create, .registerProps = &TextElement::registerProps}},
      {"textedit", {.textProp = kTextProp, .setUp = &TextEditorElement::create}},
      {"textinput", {.textProp = kTextProp, .setUp = &TextInputElement::create}},
      {"container", {.setUp = &ContainerElement::create}},
      {"img", {.setUp = &ImageElement::create}},
      {"svg", {.textProp = kTextProp, .setUp = &SvgElement::create}},
      {"button", {.setUp = &detail::setUpButton}},
      {"list", {.setUp = &ListElement::create, .registerProps = &registerListProps}},
      {"scrollbox", {.setUp = &ScrollBoxElement::create, .registerProps = &ScrollBoxElement::registerProps}},
      {"table", {.setUp = &TableElement::create}},
      {"th", {.setUp = &TableHeaderElement::create}},
      {"tr", {.setUp = &TableRowElement::create}},
      {"td", {.setUp = &TableColumnElement::create}},
      {"tdsizer", {.setUp = &TableColumnSizerElement::create}},
      {"script", {.setUp = &setUpScript}},
      {"#root", {.setUp = &detail::setUpRoot}},
      {"#modal", {.setUp = &detail::setUpModal}},
      {"observer", {.setUp = &ObserverElement::create, .registerProps = &ObserverElement::registerProps}},
      {"positioner", {.textProp = kTextProp, .setUp = &detail::setUpPositioner}},
  }};
  for (std::size_t i = 0; i < kTagCount; ++i) {
    registerElementType(g_tags[i], rows[i].name, rows[i].options);
  }
}

}  // namespace fyrne::gui
