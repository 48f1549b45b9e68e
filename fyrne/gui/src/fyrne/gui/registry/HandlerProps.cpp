#include "registry/HandlerProps.h"

#include <fyrne/Any.h>
#include <fyrne/Assert.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/PropType.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/events/DocumentLoadEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/script/LuaResult.h>
#include <fyrne/script/ScriptState.h>

#include <fmt/format.h>

#include "registry/ElementContexts.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "script/ScriptErrorLog.h"

#include <algorithm>
#include <optional>
#include <string>

namespace fyrne::gui::detail {

namespace {

// Calls the global function that the element's handler prop names with the event; true only
// when it returned the boolean true. A missing function, an error or another result counts as
// not handled; an error is logged (ScriptErrorLog.h).
template <typename E>
bool callHandlerProp(const Element& element, PropId id, const E& event) {
  const Any* value = &element.getProp(id);
  if (value->empty()) {
    value = &GuiDb::instance().getPropType(id).defaultValue;
  }
  const std::optional<std::string> name = value->tryConvert<std::string>();
  auto* context = element.findContext<ScriptElementContext>();
  if (context == nullptr || context->state == nullptr || !name.has_value() || name->empty()) {
    return false;
  }
  script::ScriptState& state = *context->state;
  FYRNE_ASSERT(state.L() != nullptr, "m_L != nullptr");
  Result<Any> result = state.call(*name, Any(event));
  if (!result) {
    // A function that raised is reported with its own error (after the invocation's text and
    // ": "); one that is missing or answers nothing is not handling.
    const std::string_view text = result.error().message();
    const std::string_view invoked = script::errorText(script::LuaErrorCode::kInvokeFailed);
    if (const std::size_t at = text.find(invoked); at != std::string_view::npos) {
      logScriptError(fmt::format("the handler \"{}\"", *name), text.substr(std::min(text.size(), at + invoked.size() + 2)));
    }
    return false;
  }
  const bool* answer = result->template tryGet<bool>();
  return answer != nullptr && *answer;
}

// One entry of the element's bubble dispatcher per event type, without an instance: the
// element it runs for is the event's current element.
template <typename E, PropId Id>
void handlerPropListener(const Any& event) {
  const E* castRes = Any::tryGet<E>(&event);
  FYRNE_ASSERT(castRes != nullptr, "castRes != nullptr");
  if (callHandlerProp(castRes->current, Id, *castRes) && castRes->handledFlag != nullptr) {
    *castRes->handledFlag = true;
  }
}

template <typename E, PropId Id>
void updateEntry(const Element& element, std::string_view functionName) {
  GuiRegistry& registry = *element.registry();
  if (!functionName.empty()) {
    registry.get_or_emplace<EventSignals>(element.entity()).targetAndBubble->connect<E, &handlerPropListener<E, Id>>();
  } else if (auto* signals = registry.try_get<EventSignals>(element.entity())) {
    signals->targetAndBubble->disconnect<E, &handlerPropListener<E, Id>>();
  }
}

}  // namespace

void updateHandlerProp(const Element& element, PropId id, std::string_view functionName) {
  if (!element.isValid()) {
    return;
  }
  if (id == kProp<"onClick">) {
    updateEntry<events::MouseClickEvent, kProp<"onClick">>(element, functionName);
  } else if (id == kProp<"onLoad">) {
    updateEntry<events::DocumentLoadEvent, kProp<"onLoad">>(element, functionName);
  }
}

}  // namespace fyrne::gui::detail
