/*
 * Ties one native window to one Dom: window events go in, and finished frames and requests to the
 * platform come out. Input taken from the window's event manager updates the Dom's input state and
 * is sent to the hovered element, the focused element or the root. In the other direction,
 * listeners on the root turn events such as clipboard stores, text input requests and closes into
 * calls on the backend or the native window. A quit or an unhandled key down passes through the
 * tree first, so elements can claim it before the window acts. render() draws the tree and tells
 * the caller whether the picture changed.
 */
#include "dom/DomWindow.h"

#include <lua.hpp>

#include <string>
#include <utility>

#include "fyrne/Assert.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gui/ElementContextWrapper.h"
#include "fyrne/gui/GuiBackend.h"
#include "fyrne/gui/GuiClock.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/NativeWindow.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/gui/Window.h"
#include "registry/ElementContexts.h"
#include "registry/FrameRequest.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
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
    // Callers hand L() straight to Lua, so wrappers without a state, or with one whose L() is
    // null, are skipped here.
    const std::shared_ptr<script::ScriptState>& state = view.get<ScriptContextWrapper>(entity).value.state;
    if (state != nullptr && state->L() != nullptr) {
      f(*state);
    }
  });
}

// An event that carries no flag counts as unhandled.
bool isHandled(const events::GuiEvent& event) { return event.handledFlag != nullptr && *event.handledFlag; }

// Listeners receive the event as const, but the flag lies behind a pointer, so setting it is seen
// by those who look at the same flag later.
void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// The last element of a chain when it is alive; null otherwise.
GuiEntity aliveLast(GuiRegistry& registry, const std::vector<GuiEntity>* chain) {
  // The chain holds plain entity ids, which can outlast their elements, so the id is checked
  // before it is used. A null chain comes from callers whose root has no RootNodeState.
  if (chain == nullptr || chain->empty() || !registry.valid(chain->back())) {
    return kNullEntity;
  }
  return chain->back();
}

}  // namespace

// The root's context needs a shared_ptr to the window, which does not exist until the constructor
// has returned, so this step cannot move into the constructor.
std::shared_ptr<DomWindow> DomWindow::create(const SystemContext& context, GuiBackend* backend,
                                             std::shared_ptr<NativeWindow> nativeWindow) {
  auto window = std::make_shared<DomWindow>(context, backend, std::move(nativeWindow));
  // A root that is not alive cannot take it; the window then works without the context.
  static_cast<void>(window->m_dom->root().setContext(Window(window)));
  return window;
}

// The backend is kept as a plain pointer and used by later clipboard calls, so it must outlive the
// window. The Dom is made before any handler is connected, because the handlers pass their events
// on to it.
DomWindow::DomWindow(const SystemContext& context, GuiBackend* backend, std::shared_ptr<NativeWindow> nativeWindow)
    : m_context(context), m_backend(backend), m_nativeWindow(std::move(nativeWindow)) {
  FYRNE_ASSERT(m_backend != nullptr);
  FYRNE_ASSERT(m_nativeWindow != nullptr);
  // A closed native window has no context: the DOM then draws into a no-op one of its own.
  gfx::RenderContext* renderContext = m_nativeWindow->renderContext();
  m_dom = renderContext != nullptr ? std::make_unique<Dom>(context, renderContext) : std::make_unique<Dom>(context);
  Document(*m_dom).createDefaultStyles();
  // Frames come only when something changed: animations step by the clock, not by the frames.
  m_dom->registry().ctx().get<FrameTiming>().useGuiClock = true;
  // Element kinds that repeat while a button is held (the scroll bars) read the timing here.
  m_dom->registry().ctx().emplace<KeyRepeat>(m_nativeWindow->keyRepeat().value_or(KeyRepeat{}));

  m_eventManager.connect<events::WindowResizeEvent>(&m_resizeHandler);
  m_eventManager.connect<events::KeyDownEvent>(&m_keyDownHandler);
  m_eventManager.connect<events::KeyUpEvent>(&m_keyUpHandler);
  m_eventManager.connect<events::TextInputEvent>(&m_textInputHandler);
  m_eventManager.connect<events::TextCompositionEvent>(&m_textCompositionHandler);
  m_eventManager.connect<events::MouseDownEvent>(&m_mouseDownHandler);
  m_eventManager.connect<events::MouseUpEvent>(&m_mouseUpHandler);
  m_eventManager.connect<events::MouseMoveEvent>(&m_mouseMoveHandler);
  m_eventManager.connect<events::MouseScrollEvent>(&m_mouseScrollHandler);
  m_eventManager.connect<events::MouseEnterEvent>(&m_mouseEnterHandler);
  m_eventManager.connect<events::MouseLeaveEvent>(&m_mouseLeaveHandler);
  m_eventManager.connect<events::PasteClipboardDataEvent>(&m_pasteHandler);
  m_eventManager.connect<events::DropTextEvent>(&m_dropTextHandler);
  m_eventManager.connect<events::AppQuitEvent>(&m_quitHandler);
  m_eventManager.connect<events::WindowCloseEvent>(&m_closeHandler);
  connectRootListeners();

  // The starting size goes through the same path as a later resize, so the Dom has a viewport
  // before the first frame.
  events::WindowResizeEvent size;
  size.size = {static_cast<float>(m_nativeWindow->size().x), static_cast<float>(m_nativeWindow->size().y)};
  size.displayScale = m_nativeWindow->displayScale();
  size.scale = m_nativeWindow->zoom();
  onResize(size);
}

// The body runs before any member is destroyed, so m_dom is still there for the walk.
DomWindow::~DomWindow() {
  // Scripts may still hold elements and listeners: their states close while the tree is whole.
  forEachScriptState(*m_dom, [](script::ScriptState& state) { state.close(); });
}

// The lambdas capture this, so the listeners must not outlive the window; each is held in a
// member.
void DomWindow::connectRootListeners() {
  const Element& root = m_dom->root();
  m_storeClipboardListener.listen(root, false, [this](const events::StoreClipboardDataEvent& event) {
    // The clipboard carries text only.
    if (std::optional<std::string> text = event.data.tryConvert<std::string>()) {
      static_cast<void>(m_backend->setClipboardText(*text));
      markHandled(event);
    }
  });
  m_showKeyboardListener.listen(root, false, [this](const events::ShowKeyboardEvent& event) {
    if (event.show) {
      // The area is optional, and is set before text input starts so that input begins with it in
      // place.
      if (event.inputArea) {
        m_nativeWindow->setTextInputArea(*event.inputArea, event.cursor);
      }
      m_nativeWindow->startTextInput();
    } else {
      m_nativeWindow->stopTextInput();
    }
    markHandled(event);
  });
  m_cancelCompositionListener.listen(root, false, [this](const events::TextCompositionCancelEvent& event) {
    m_nativeWindow->cancelTextComposition();
    markHandled(event);
  });
  m_quitListener.listen(root, false, [this](const events::AppQuitEvent& event) { onQuit(event); });
  m_closeListener.listen(root, false, [this](const events::WindowCloseEvent& event) {
    // A listener that handled the close keeps the window open; unlike a refused quit, nothing
    // flashes.
    if (!isHandled(event)) {
      m_nativeWindow->destroy();
    }
  });
  m_dragStartedListener.listen(root, false, [this](const DragStarted& event) {
    // Other drag modes leave the pointer as it is, while the end of a drag switches relative mode
    // off whatever its mode was.
    if (event.mode == MouseDragMode::kRelative) {
      m_nativeWindow->setRelativeMouseMode(true);
    }
  });
  // Leaving relative mode puts the pointer back where the drag began.
  m_dragEndedListener.listen(root, false, [this](const DragEnded&) { m_nativeWindow->setRelativeMouseMode(false); });
  m_warpListener.listen(root, false,
                        [this](const events::WarpMouseEvent& event) { m_nativeWindow->warpMouse(event.pos.x, event.pos.y); });
  m_keyDownListener.listen(root, false, [this](const events::KeyDownEvent& event) {
    // An element that handles Ctrl+V itself thereby suppresses the paste below.
    if (!isHandled(event)) {
      onKeyDown(event);
    }
  });
}

// Scripts on the root run before this listener and prevent the quit by handling it.
void DomWindow::onQuit(const events::AppQuitEvent& event) {
  // A window that is already gone cannot hold up the quit: the handled flag is not looked at and
  // the final event is queued at once.
  if (m_nativeWindow->isValid()) {
    if (isHandled(event)) {
      m_nativeWindow->flashUntilFocused();
      return;
    }
    m_nativeWindow->destroy();
  }
  // This goes to the context's event manager, not the window's own, and isFinal tells it apart
  // from the request that started the quit.
  events::AppQuitEvent confirmed;
  confirmed.isFinal = true;
  m_context.eventManager->queueEvent(confirmed);
}

void DomWindow::onKeyDown(const events::KeyDownEvent& event) {
  // One bit is tested, so further modifiers do not matter: Ctrl+Shift+V pastes as well.
  const bool ctrl = (event.mods.bits & static_cast<std::uint32_t>(KeyModifier::kCtrl)) != 0;
  if (!ctrl || event.keyCode != KeyCode::kV) {
    return;
  }
  std::optional<std::string> text = m_backend->clipboardText();
  // Without clipboard text no paste event is sent, but an empty string still counts as text.
  if (!text) {
    return;
  }
  events::PasteClipboardDataEvent paste;
  paste.data = Any(std::move(*text));
  paste.mousePos = m_nativeWindow->mousePosition();
  paste.keyMods = event.mods;
  m_dom->dispatchToFocus(paste);
}

// The zoom does not reach the DOM: the content scale is the display's.
void DomWindow::onResize(const events::WindowResizeEvent& event) { m_dom->setViewport(event.size, event.displayScale); }

void DomWindow::onQueuedKeyDown(const events::KeyDownEvent& event) { m_dom->handleKeyDown(event); }

void DomWindow::onKeyUp(const events::KeyUpEvent& event) {
  // The modifiers are stored before the dispatch, so a listener that reads the input state sees
  // them as they are after this key went up.
  m_dom->input().keyMods = event.mods;
  dispatchToFocus(event);
}

void DomWindow::onMouseDown(const events::MouseDownEvent& event) { m_dom->handleMouseDown(event); }

void DomWindow::onMouseUp(const events::MouseUpEvent& event) { m_dom->handleMouseUp(event); }

void DomWindow::onMouseMove(const events::MouseMoveEvent& event) {
  // The position goes in first, so the check for a starting drag follows this move and not the one
  // before.
  m_dom->updateMousePosition(event.pos, event.delta);
  m_dom->updateDragStart();
}

void DomWindow::onMouseScroll(const events::MouseScrollEvent& event) {
  // Hover is brought up to date at the event's position first, with no movement reported, because
  // the chain read below picks the receiver.
  m_dom->updateMousePosition(event.pos, {});
  GuiRegistry& registry = m_dom->registry();
  const auto* state = registry.try_get<RootNodeState>(m_dom->root().entity());
  const GuiEntity hovered = aliveLast(registry, state != nullptr ? &state->hoverChain : nullptr);
  if (hovered == kNullEntity) {
    return;
  }
  const double lines = m_dom->wheelScrollLines();
  events::MouseScrollEvent scroll;
  scroll.pos = event.pos;
  scroll.mods = event.mods;
  // Wheel steps become lines here: a delta of -2 at 3 lines a step is sent as -6.
  scroll.delta = {static_cast<float>(event.delta.x * lines), static_cast<float>(event.delta.y * lines)};
  Element{&registry, hovered}.dispatchEvent(scroll);
}

void DomWindow::onMouseEnter(const events::MouseEnterEvent& event) {
  InputState& input = m_dom->input();
  input.mousePos = event.pos;
  input.keyMods = event.mods;
  m_dom->endDrag(false);
}

void DomWindow::onMouseLeave(const events::MouseLeaveEvent& event) {
  InputState& input = m_dom->input();
  // Press and click data are forgotten, so a click after the pointer returns starts a new count
  // instead of continuing an old one.
  input.pressedButton = MouseButton::kNone;
  input.clickCount = 0;
  input.lastClickButton = MouseButton::kNone;
  input.mousePos = {-1.0f, -1.0f};
  input.lastClickEnt = kNullEntity;
  input.keyMods = event.mods;
  // The point lies outside the viewport, which starts at 0, 0, so nothing should stay hovered; the
  // assertion below checks this.
  m_dom->updateMousePosition({-1.0f, -1.0f}, {});
  m_dom->endDrag(false);
  [[maybe_unused]] const auto* state = m_dom->registry().try_get<RootNodeState>(m_dom->root().entity());
  FYRNE_ASSERT(state == nullptr || state->hoverChain.empty(), "hoverChain.empty()");
}

void DomWindow::onDropText(const events::DropTextEvent& event) {
  m_dom->updateMousePosition(event.pos, {});
  GuiRegistry& registry = m_dom->registry();
  const auto* state = registry.try_get<RootNodeState>(m_dom->root().entity());
  if (const GuiEntity hovered = aliveLast(registry, state != nullptr ? &state->hoverChain : nullptr);
      hovered != kNullEntity) {
    Element{&registry, hovered}.dispatchEvent(event);
  }
}

template <typename E>
void DomWindow::dispatchToFocus(const E& event) {
  GuiRegistry& registry = m_dom->registry();
  const auto* state = registry.try_get<RootNodeState>(m_dom->root().entity());
  // Just a missing or empty focus chain falls back to the root.
  if (state != nullptr && !state->focusChain.empty()) {
    // A focused element that is gone drops the event.
    if (const GuiEntity focused = state->focusChain.back(); registry.valid(focused)) {
      Element{&registry, focused}.dispatchEvent(event);
    }
    return;
  }
  dispatchToRoot(event);
}

template <typename E>
void DomWindow::dispatchToRoot(const E& event) {
  if (const Element& root = m_dom->root(); root.isValid()) {
    root.dispatchEvent(event);
  }
}

// The templates are defined in this source file, so the instantiations used from elsewhere are
// named here; the one for KeyUpEvent arises from onKeyUp().
template void DomWindow::dispatchToFocus(const events::TextInputEvent& event);
template void DomWindow::dispatchToFocus(const events::TextCompositionEvent& event);
template void DomWindow::dispatchToFocus(const events::PasteClipboardDataEvent& event);
template void DomWindow::dispatchToRoot(const events::AppQuitEvent& event);
template void DomWindow::dispatchToRoot(const events::WindowCloseEvent& event);

bool DomWindow::render() {
  gfx::RenderContext* context = m_nativeWindow->isValid() ? m_nativeWindow->renderContext() : nullptr;
  if (context == nullptr) {
    return false;
  }
  GuiRegistry& registry = m_dom->registry();
  // Requests made while drawing (a caret's next blink) count for the next frame.
  beginFrameRecording(registry);
  context->beginFrame();
  m_dom->renderContext().resetState();
  // Drawing sets the tag again on what it reaches, so after the frame it marks the elements of
  // this frame and no older ones.
  registry.clear<Tags::Rendered>();
  const std::optional<gfx::Color4<float>> fill =
      propOrDefault(m_dom->root(), kFillColorProp).tryConvert<gfx::Color4<float>>();
  // A missing fill colour, or one that does not convert, clears to fully transparent.
  const gfx::Color4<float> clearColor = fill.value_or(gfx::Color4<float>{0, 0, 0, 0});
  context->setClearColor(clearColor);
  const gfx::Vector2<float> size = m_dom->viewportSize();
  // The clip is given as left, top, right and bottom, not as a position and size; the two agree
  // here because the origin is 0, 0.
  m_dom->render(m_dom->root().entity(), {0, 0}, {0, 0, size.x, size.y});
  gfx::DamageRegion damage = endFrameRecording(registry);
  // A new clear colour can alter pixels no element drew, which the recorded damage does not cover,
  // so the whole frame is marked.
  if (m_clearColor != clearColor) {
    damage.addWhole();
    m_clearColor = clearColor;
  }
  context->setFrameDamage(damage);
  context->endFrame();
  // The frame is ended even without damage, but it is neither counted nor timed.
  if (damage.empty()) {
    return false;  // it shows what the frame before showed
  }
  auto& timing = registry.ctx().get<FrameTiming>();
  ++timing.drawn;
  timing.lastFrame = guiClockNow();
  return true;
}

MouseCursor DomWindow::getMouseCursor() const {
  GuiRegistry& registry = m_dom->registry();
  const auto* state = registry.try_get<RootNodeState>(m_dom->root().entity());
  if (state == nullptr || state->hoverChain.empty()) {
    return MouseCursor::kDefault;
  }
  // The innermost element with a usable cursor wins: if the hovered one sets none and its parent
  // does, the parent's is shown. A last element that is gone ends the loop at once and gives the
  // default.
  for (Element element{&registry, state->hoverChain.back()}; element.isValid(); element = element.parent()) {
    if (std::optional<MouseCursor> cursor = element.getProp(kCursorProp).tryConvert<MouseCursor>()) {
      return *cursor;
    }
  }
  return MouseCursor::kDefault;
}

int DomWindow::getScriptMemoryKb() const {
  int kilobytes = 0;
  // Lua reports whole kilobytes and the remainder is dropped per state, so two states of 1.5 KB
  // add up to 2.
  forEachScriptState(*m_dom, [&](script::ScriptState& state) { kilobytes += lua_gc(state.L(), LUA_GCCOUNT); });
  return kilobytes;
}

int DomWindow::collectScriptGarbage() {
  int result = 0;
  // Each call runs a full collection. Lua returns a status here, not the memory freed; for that,
  // compare getScriptMemoryKb() before and after.
  forEachScriptState(*m_dom, [&](script::ScriptState& state) { result += lua_gc(state.L(), LUA_GCCOLLECT); });
  return result;
}

}  // namespace fyrne::gui::detail
