/*
 * Ties a native window to a DOM and reads what it needs from the root element's props at each
 * call. A quit event on the window's own event manager is dispatched again at the DOM's root. The
 * script totals come from walking the registry for script elements, so they follow the elements
 * present at that moment.
 */
#include "fyrne/gui/detail/DomWindow.h"

#include <lua.hpp>

#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gui/ElementContextWrapper.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/NativeWindow.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/gui/detail/PropOrDefault.h"
#include "fyrne/script/ScriptState.h"

namespace fyrne::gui::detail {
namespace {

constexpr PropId kFillColorProp = static_cast<PropId>(StringId{"fillColor"}.value);
constexpr PropId kCursorProp = static_cast<PropId>(StringId{"cursor"}.value);

using ScriptContextWrapper = ElementContextWrapper<ScriptElementContext>;

// Calls f with the state of every script element of the DOM, the last made first.
template <typename F>
void forEachScriptState(Dom& dom, F&& f) {
  GuiRegistry& registry = dom.registry();
  const auto view = registry.view<ScriptContextWrapper>();
  view.each([&](GuiEntity entity) {
    const std::shared_ptr<script::ScriptState>& state = view.get<ScriptContextWrapper>(entity).value.state;
    // An element may have no state, or a state without a Lua state; both are skipped.
    if (state != nullptr && state->L() != nullptr) {
      f(state->L());
    }
  });
}

}  // namespace

DomWindow::DomWindow(const SystemContext& context, GuiBackend* backend, std::shared_ptr<NativeWindow> nativeWindow)
    : m_context(context),
      m_backend(backend),
      m_nativeWindow(std::move(nativeWindow)),
      m_dom(std::make_unique<Dom>(context)),
      m_quitForwarder([this](const events::AppQuitEvent& event) { m_dom->root().dispatchEvent(event); }) {
  // Checks the member, since the parameter has been moved from.
  FYRNE_ASSERT(m_nativeWindow != nullptr);
  // The manager is given the handler's address, which stays the same because the window can be
  // neither copied nor moved.
  m_eventManager.connect<events::AppQuitEvent>(&m_quitForwarder);
}

DomWindow::~DomWindow() = default;

void DomWindow::render() {
  gfx::RenderContext* context = m_nativeWindow->isValid() ? m_nativeWindow->renderContext() : nullptr;
  if (context == nullptr) {
    return;
  }
  context->beginFrame();
  // A prop holding another type gives null here too, and the default colour is used.
  const auto* fill = propOrDefault(m_dom->root(), kFillColorProp).tryGet<gfx::Color4<float>>();
  context->setClearColor(fill != nullptr ? *fill : gfx::Color4<float>{});
  context->endFrame();
}

MouseCursor DomWindow::getMouseCursor() const {
  const auto* cursor = m_dom->root().getProp(kCursorProp).tryGet<MouseCursor>();
  return cursor != nullptr ? *cursor : MouseCursor::kDefault;
}

int DomWindow::getScriptMemoryKb() const {
  int kilobytes = 0;
  // Lua reports whole kilobytes, so each state's remainder is dropped: two states of 10.5 KB add
  // up to 20, not 21.
  forEachScriptState(*m_dom, [&](lua_State* L) { kilobytes += lua_gc(L, LUA_GCCOUNT); });
  return kilobytes;
}

int DomWindow::collectScriptGarbage() {
  int result = 0;
  forEachScriptState(*m_dom, [&](lua_State* L) { result += lua_gc(L, LUA_GCCOLLECT); });
  return result;
}

}  // namespace fyrne::gui::detail
