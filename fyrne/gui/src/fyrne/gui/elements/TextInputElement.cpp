#include "elements/TextInputElement.h"

#include <fyrne/Assert.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ChangeEvent.h>
#include <fyrne/gui/events/ValueChangeEvent.h>

#include <string>

#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "elements/TextEditorElement.h"

namespace fyrne::gui {

namespace {

using detail::kProp;

// The editor's ChangeEvent ends here: the text becomes "value" and a ValueChangeEvent leaves
// the field instead.
void onChange(const Element&, const events::ChangeEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
  const std::string text = detail::propOrDefault(event.target, kProp<"text">).tryConvert<std::string>().value_or("");
  Element current = event.current;
  current.setProp(kProp<"value">, Any(text));
  if (current.isValid()) {
    current.dispatchEvent(events::ValueChangeEvent{});
  }
}

// A "value" set from outside shows as the text when it converts to a string.
void onValueChanged(Element element, PropId) {
  if (std::optional<std::string> text = detail::propOrDefault(element, kProp<"value">).tryConvert<std::string>()) {
    element.setProp(kProp<"text">, Any(std::move(*text)));
  }
}

}  // namespace

void TextInputElement::create(const ElementPrototype& prototype, detail::GuiEntity parentHint) {
  FYRNE_ASSERT(prototype.isValid(), "Tried to construct invalid ElementPrototype!");
  TextEditorElement::create(prototype, parentHint);
  detail::EventSignals::connectHandler<events::ChangeEvent>(prototype.element(), &onChange);
  auto value = prototype.propChangedHandlers(kProp<"value">);
  value.disconnect<&onValueChanged>();
  value.connect<&onValueChanged>();
  prototype.setDefaultSlot(Element{});
}

}  // namespace fyrne::gui
