/*
 * Builds a script state for an element from its window's system context, fills it with bindings,
 * sandboxes it and stores it as a context on the element. An invalid element or an incomplete
 * system gives an error before any state is made.
 */
#include <fyrne/ActionRunner.h>
#include <fyrne/Assert.h>
#include <fyrne/Logger.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/script/Sandbox.h>
#include <fyrne/script/ScriptBindings.h>
#include <fyrne/script/ScriptState.h>

#include "registry/ElementContexts.h"
#include "registry/RegistrySystem.h"
#include "script/GuiScriptBindings.h"

#include <utility>

namespace fyrne::gui {

Result<ElementContextWrapper<ScriptElementContext>*> Element::createScriptContext(const Element& element) {
  if (!element.isValid()) {
    return Error("Element is invalid!");
  }
  const TypeId type = typeInfo<ScriptElementContext>().id;
  FYRNE_ASSERT(type != TypeId{}, "Context is not a valid type");
  const SystemContext& system = detail::registrySystem(*element.registry());
  if (system.actionRunner == nullptr || system.storage == nullptr || system.resources == nullptr ||
      system.eventManager == nullptr || system.undoManager == nullptr) {
    return Error("The element's window has no system");
  }

  std::shared_ptr<script::ScriptState> state = script::bindScriptStateWithSystemContext(system, getLogger("gui"));
  detail::registerGuiScriptBindings(*state, element);
  // The action borrows a raw pointer while the local shared pointer keeps ownership. Its result is
  // dropped, so a failed run does not stop the creation. Sandboxing comes afterwards, once the
  // bindings are in.
  static_cast<void>(system.actionRunner->run(Any(actions::BindGuiScriptState{state.get()})));
  script::sandbox(state->L());
  script::sandboxThread(state->L());
  return &detail::provideContext(element, type, ScriptElementContext{std::move(state)});
}

}  // namespace fyrne::gui
