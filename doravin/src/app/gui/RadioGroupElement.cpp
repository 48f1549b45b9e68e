/*
 * Keeps the "selected" prop of a group's children in step with the group's "value". Every handler
 * ends in applyValue, which compares one child's id with the text of the value; a change of the
 * value runs it for all children, a change of an id for that child alone. To notice id changes,
 * the group hooks two handlers into a child's own "id" lists when it is appended and takes them
 * out when it is removed.
 */
#include "app/gui/RadioGroupElement.h"

#include <optional>
#include <string>

#include <fmt/format.h>

#include "fyrne/Signal.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gui/NativeElementKind.h"

namespace qeth::app::gui {

namespace {

using fyrne::Any;
using fyrne::gui::Element;
using fyrne::gui::PropId;
using fyrne::gui::detail::kProp;

constexpr PropId kIdProp = kProp<"id">;
constexpr PropId kSelectedProp = kProp<"selected">;
constexpr PropId kValueProp = kProp<"value">;

// The text a child's id is compared with: an enum value by its number, anything else by its
// text conversion; none for a value without one.
std::optional<std::string> valueText(const Any& value) {
  // An enum value of 2 therefore selects the child whose id is "2", not the one named like the
  // enumerator.
  if (value.type().isEnum()) {
    const std::optional<unsigned int> number = value.tryConvert<unsigned int>();
    return number ? std::optional<std::string>(fmt::format("{}", *number)) : std::nullopt;
  }
  return value.tryConvert<std::string>();
}

const Any& groupValue(const Element& group) { return fyrne::gui::detail::propOrDefault(group, kValueProp); }

// The child's own handler lists of its "id".
fyrne::gui::detail::PropSignals::Lists& idLists(const Element& child) {
  // Creates the child's signal component if it has none yet, so the child must be valid here.
  return child.registry()->get_or_emplace<fyrne::gui::detail::PropSignals>(child.entity()).lists(kIdProp);
}

}  // namespace

void RadioGroupElement::create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity) {
  fyrne::gui::detail::connectPropChanged<&RadioGroupElement::onValueChanged>(prototype, kValueProp);
  auto appended = prototype.onChildAppended();
  appended.disconnect<&RadioGroupElement::onChildAppended>();
  appended.connect<&RadioGroupElement::onChildAppended>();
  auto removed = prototype.onChildRemoved();
  removed.disconnect<&RadioGroupElement::onChildRemoved>();
  removed.connect<&RadioGroupElement::onChildRemoved>();
}

void RadioGroupElement::applyValue(Element child, const Any& value) {
  const std::optional<std::string> text = valueText(value);
  if (!text) {
    return;
  }
  // A child whose id is missing or has no text form is compared as an empty string.
  const std::string id = child.getProp(kIdProp).tryConvert<std::string>().value_or(std::string{});
  // Both true and false are written, so the child selected before is cleared by the same pass that
  // selects the new one.
  if (child.setProp(kSelectedProp, Any(id == *text))) {
    child.invalidateState();
  }
}

void RadioGroupElement::onValueChanged(Element group, PropId) {
  // A copy, so that all children are compared with the same value even if a handler run by setting
  // "selected" changes the group's prop.
  const Any value = groupValue(group);
  for (const Element& child : group.children()) {
    applyValue(child, value);
  }
}

void RadioGroupElement::onChildAppended(Element group, Element child, int) {
  applyValue(child, groupValue(group));
  // Handlers run by setting "selected" may have destroyed the child, and its lists must not be
  // touched then.
  if (!child.isValid()) {
    return;
  }
  auto& lists = idLists(child);
  fyrne::Sink set{lists.onSet};
  set.disconnect<&RadioGroupElement::onChildIdSet>();
  set.connect<&RadioGroupElement::onChildIdSet>();
  fyrne::Sink removed{lists.onRemoved};
  removed.disconnect<&RadioGroupElement::onChildIdRemoved>();
  removed.connect<&RadioGroupElement::onChildIdRemoved>();
}

void RadioGroupElement::onChildRemoved(Element, Element child, int) {
  if (!child.isValid()) {
    return;
  }
  // The id handlers look up the parent at the time they run, so if left connected they would go on
  // comparing the child with whatever parent it has next. Its "selected" stays as it was.
  auto& lists = idLists(child);
  fyrne::Sink{lists.onSet}.disconnect<&RadioGroupElement::onChildIdSet>();
  fyrne::Sink{lists.onRemoved}.disconnect<&RadioGroupElement::onChildIdRemoved>();
}

void RadioGroupElement::onChildIdSet(Element child, PropId, const Any&) {
  // The new value is not used: applyValue reads the id from the child again.
  applyValue(child, groupValue(child.parent()));
}

void RadioGroupElement::onChildIdRemoved(Element child, PropId) { applyValue(child, groupValue(child.parent())); }

}  // namespace qeth::app::gui
