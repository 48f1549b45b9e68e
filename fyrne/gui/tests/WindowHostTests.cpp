/*
 * Drives GUI windows through real SDL and X calls and checks layout, pixels, input, clipboard,
 * quitting, script memory and key repeat. The WindowHostTest cases push SDL events or deliver GUI
 * events to the fixture's window, run frames, and then read placements, event logs or the drawn
 * layer. The StandaloneHostTest cases begin with SDL shut down and make their own
 * SDLStandaloneInstance, to look at its start, its event routing and its stop. LongViewWindowTest
 * fills the storage with entities that an observer turns into list rows. SDL, the X server's
 * settings and g_clicked outlive a single test, so tests reset or restore what they use of them.
 */
#include <fyrne/AppMetadata.h>
#include <fyrne/Attributes.h>
#include <fyrne/EventManager.h>
#include <fyrne/EntityHandle.h>
#include <fyrne/Storage.h>
#include <fyrne/System.h>
#include <fyrne/TypeSet.h>
#include <fyrne/gfx/DummyRenderBackend.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/ElementContextWrapper.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/KeyRepeat.h>
#include <fyrne/gui/ObserverCallbacks.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/Window.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>
#include <fyrne/gui/backend/SDLNativeWindow.h>
#include <fyrne/gui/backend/SDLStandaloneInstance.h>
#include <fyrne/gui/events/KeyUpEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDragEndEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/script/ScriptState.h>
#include <fyrne/vfs/NativeFileSystem.h>
#include <fyrne/vfs/VfsModule.h>
#include <fyrne/vfs/VirtualFileSystem.h>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_log.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "backend/SDLKeyRepeat.h"
#include "dom/DomWindow.h"
#include "registry/ElementContexts.h"
#include "fyrne/gui/EventSignals.h"
#include "registry/RootNodeState.h"
#include "fyrne/gui/TransformState.h"
#include "elements/ListElement.h"
#include "elements/ObserverElement.h"
#include "support/EnvironmentGuard.h"
#include "support/EventLog.h"
#include "support/GpuFixture.h"
#include "support/LoggerCapture.h"
#include "support/SdlMouseButton.h"
#include "support/TempFolder.h"
#include "support/TypeDbFixture.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"
#include "support/XClipboardLock.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fyrne::gui {
namespace {

using namespace gui::events;

constexpr TagId kContainerTag = static_cast<TagId>(StringId{"container"}.value);
constexpr TagId kButtonTag = static_cast<TagId>(StringId{"button"}.value);
constexpr TagId kScriptTag = static_cast<TagId>(StringId{"script"}.value);
// Bits for the mods of a key event, plain integers so that they can be joined with |.
constexpr auto kCtrl = static_cast<std::uint32_t>(KeyModifier::kCtrl);
constexpr auto kShift = static_cast<std::uint32_t>(KeyModifier::kShift);
constexpr auto kAlt = static_cast<std::uint32_t>(KeyModifier::kAlt);

// A listener that handles every event it hears and counts them.
template <typename E>
struct Handling {
  // The callback holds this, so the object must stay where it is while it listens. Tests that need
  // to stop listening keep it in a unique_ptr and reset that.
  void listen(const Element& element) {
    handler.listen(element, false, [this](const E& event) {
      ++count;
      // An event may come without a flag; it is then counted but cannot be marked as handled.
      if (event.handledFlag != nullptr) {
        *event.handledFlag = true;
      }
    });
  }
  int count = 0;
  GuiEventHandler<E> handler;
};

using testing::fullMetadata;
using testing::prop;
using testing::WindowHostTest;

TEST_F(WindowHostTest, TheFrameClearsWithTheRootsFillColour) {
  root().setProp(prop("fillColor"), Any(gfx::Color4<float>{0, 0, 1, 1}));
  frame();
  // Reads back the layer the frame was drawn into, so this part does not depend on the window
  // being shown.
  const gfx::Image blue = readLayer1();
  ASSERT_FALSE(blue.pixels.empty());
  EXPECT_EQ(pixel(blue, 10, 10), (gfx::Color4<int>{0, 0, 255, 255}));
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(blue, "gui-host-fill-blue"));

  // The X server shows the same frame.
  const SDL_PropertiesID properties = SDL_GetWindowProperties(sdl);
  // The connection is SDL's own, so it is used here but not closed.
  auto* display = static_cast<::Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  const auto xWindow = static_cast<::Window>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  unsigned long shown = 0;
  // The frame can reach the screen some time after it was drawn, so the test draws and looks up to
  // 100 times and stops at the first blue pixel. The start value 0 is black and cannot pass by
  // itself.
  for (int attempt = 0; attempt < 100 && shown != 0x0000FFU; ++attempt) {
    frame();
    // First the GPU has to finish, then the X server has to work off the requests sent so far; a
    // picture taken earlier could show older contents.
    SDL_WaitForGPUIdle(render->device());
    XSync(display, False);
    // One pixel from the middle of the 320 x 240 window. A failed read gives null and counts as
    // one more attempt.
    if (XImage* image = XGetImage(display, xWindow, 160, 120, 1, 1, AllPlanes, ZPixmap)) {
      // Keeps the 24 colour bits; the byte above them is not part of the colour.
      shown = XGetPixel(image, 0, 0) & 0xFFFFFFU;
      XDestroyImage(image);
    }
  }
  EXPECT_EQ(shown, 0x0000FFU);
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-host-window-blue"));

  // A value that is no colour at all, set on the same property.
  root().setProp(prop("fillColor"), Any(gfx::Vector2<int>{1, 2}));
  frame();
  EXPECT_EQ(pixel(readLayer1(), 10, 10), (gfx::Color4<int>{0, 0, 0, 0})) << "no colour clears with transparent black";
}

TEST_F(WindowHostTest, NewChildrenOfTheBodyAreLaidOutAndAResizeLaysOutAgain) {
  EXPECT_EQ(window->dom().viewportSize(), (gfx::Vector2<float>{320, 240}));
  Element box = addBox(kContainerTag, 10, 20, 30, 40);
  Element wide = Element::create(&window->dom().registry(), kContainerTag);
  // Half of the body's width: 160 of 320 points now and 200 of 400 after the resize below. The box
  // with a size in points would not show that the tree was laid out again.
  wide.setProp(prop("width"), Any(Length{50, Length::Unit::kPercentage}));
  wide.setProp(prop("height"), Any(Length{10, Length::Unit::kPoints}));
  body().children().append(wide);
  frame();
  ASSERT_NE(placement(box), nullptr);
  EXPECT_EQ(placement(box)->position, (gfx::Vector2<float>{10, 20}));
  EXPECT_EQ(placement(box)->size, (gfx::Vector2<float>{30, 40}));
  ASSERT_NE(placement(wide), nullptr);
  EXPECT_EQ(placement(wide)->size.x, 160);

  // A second size change after a layout reaches the next one.
  box.setProp(prop("height"), Any(Length{60, Length::Unit::kPoints}));
  frame();
  EXPECT_EQ(placement(box)->size.y, 60);
  box.setProp(prop("height"), Any(Length{70, Length::Unit::kPoints}));
  frame();
  EXPECT_EQ(placement(box)->size.y, 70);

  SDL_SetWindowSize(sdl, 400, 300);
  // The window system applies a new size later, so this waits for it; the frames after it take in
  // the event and lay out.
  SDL_SyncWindow(sdl);
  frame(3);
  EXPECT_EQ(window->dom().viewportSize(), (gfx::Vector2<float>{400, 300}));
  EXPECT_EQ(placement(wide)->size.x, 200) << "the resize laid the tree out again";
}

TEST_F(WindowHostTest, PushedPressAndReleaseClickTheButtonOnce) {
  Element button = addBox(kButtonTag, 50, 50, 100, 40);
  // Lays the button out first, so that there is something at 80, 60 to hit: it covers 50 to 150
  // across and 50 to 90 down.
  frame();
  testing::EventLog log;
  log.listen<MouseClickEvent>(button);
  pushButton(true, 80, 60);
  pushButton(false, 80, 60);
  frame();
  // The whole log is compared, so a second click, say one for the press and one for the release,
  // would fail.
  EXPECT_EQ(log.take(), std::vector<std::string>{"MouseClickEvent " + button.id()});
}

// A document's button answers a real click through its "onClick" function; the "onLoad"
// function of the tree root ran when the document loaded.
TEST_F(WindowHostTest, APushedClickRunsTheButtonsOnClickFunction) {
  // Both functions count in globals of the script, which start out as nil, hence the "or 0".
  constexpr const char* kHostDocument = R"(<GuiDocument>
  <Script>
    function started(ev) loads = (loads or 0) + 1 end
    function pressed(ev) clicks = (clicks or 0) + 1 return true end
  </Script>
  <ElementTree onLoad="started">
    <button id="ok" left="20" top="20" width="100" height="40" onClick="pressed"/>
  </ElementTree>
</GuiDocument>)";
  Result<Nothing> loaded = loadDocument(window->document(), kHostDocument, Path("res:/"), nullptr);
  ASSERT_TRUE(loaded) << loaded.error().message();
  frame();
  const Element button = window->document().findById("ok");
  ASSERT_TRUE(button.isValid());
  // Looked up from the button, this is the Lua state in which the document's functions have left
  // their counters.
  const ScriptElementContext* context = button.findContext<ScriptElementContext>();
  ASSERT_NE(context, nullptr);
  lua_State* L = context->state->L();
  // A global that was never set is nil and reads as 0, so a function that did not run gives 0 and
  // not an error. The pop leaves the stack as it was.
  const auto global = [L](const char* name) {
    lua_getglobal(L, name);
    const lua_Integer value = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return value;
  };
  EXPECT_EQ(global("loads"), 1);
  pushButton(true, 40, 30);
  pushButton(false, 40, 30);
  frame();
  EXPECT_EQ(global("clicks"), 1);
}

TEST_F(WindowHostTest, AWheelScrollsTheHoveredElementByTheWheelFactor) {
  Element box = addBox(kContainerTag, 0, 0, 100, 100);
  frame();
  std::vector<gfx::Vector2<float>> deltas;
  GuiEventHandler<MouseScrollEvent> scrolls;
  scrolls.listen(box, false, [&](const MouseScrollEvent& event) { deltas.push_back(event.delta); });
  window->dom().setWheelScrollLines(3);
  pushWheel(50, 50, -2);
  frame();
  // Two notches of -2 times 3 lines give 6: the wheel's sign is turned, so that towards the user
  // is a positive scroll.
  EXPECT_EQ(deltas, (std::vector<gfx::Vector2<float>>{{0, 6}}));

  // Nothing under the pointer: the scroll is dropped.
  body().setProp(prop("pointerEvents"), Any(false));
  deltas.clear();
  // This point lies outside the 100 x 100 box, so only the body could have taken the scroll.
  pushWheel(200, 200, -2);
  frame();
  EXPECT_TRUE(deltas.empty());
}

TEST_F(WindowHostTest, KeysTextAndPasteGoToTheFocusOrTheRoot) {
  testing::EventLog log;
  Element field = addBox(kButtonTag, 0, 0, 50, 50);
  field.setProp(prop("tabIndex"), Any(std::int32_t{0}));
  frame();
  for (const Element& element : {root(), field}) {
    log.listen<KeyUpEvent>(element);
    log.listen<TextInputEvent>(element);
    log.listen<PasteClipboardDataEvent>(element);
  }
  // Hands over one event of each kind and empties the log, so each phase below starts from
  // nothing.
  const auto deliverAll = [&] {
    deliver(KeyUpEvent{});
    deliver(TextInputEvent{});
    deliver(PasteClipboardDataEvent{});
    return log.take();
  };
  EXPECT_EQ(deliverAll(), (std::vector<std::string>{"KeyUpEvent #root", "TextInputEvent #root",
                                                    "PasteClipboardDataEvent #root"}));
  field.focus(false);
  frame();
  // Checks that the focus really moved; otherwise the expectations below would fail for a less
  // obvious reason.
  ASSERT_FALSE(rootState().focusChain.empty());
  ASSERT_EQ(rootState().focusChain.back(), field.entity());
  const std::string id = field.id();
  // The focused element hears each event first and the root then hears it bubbling, so there are
  // six lines in place of three.
  EXPECT_EQ(deliverAll(), (std::vector<std::string>{"KeyUpEvent " + id, "KeyUpEvent #root:bubble", "TextInputEvent " + id,
                                                    "TextInputEvent #root:bubble", "PasteClipboardDataEvent " + id,
                                                    "PasteClipboardDataEvent #root:bubble"}));
  // The focused element destroyed while it still holds the focus (no update in between, which
  // would move the focus): the events are dropped.
  window->dom().registry().destroy(field.entity());
  window->eventManager().queueEvent(KeyUpEvent{});
  window->eventManager().queueEvent(TextInputEvent{});
  window->eventManager().queueEvent(PasteClipboardDataEvent{});
  window->eventManager().flush();
  EXPECT_TRUE(log.take().empty());
  ASSERT_EQ(rootState().focusChain.back(), field.entity());
  // Takes the destroyed entity off the chain, so that nothing that runs later, such as the
  // teardown, finds it there.
  window->dom().registry().get<detail::RootNodeState>(root().entity()).focusChain.pop_back();
}

TEST_F(WindowHostTest, CtrlVPastesTheClipboardTextToTheFocus) {
  // The clipboard belongs to the X server and not to this process, so the lock is held for the
  // whole test.
  const testing::XClipboardLock clipboard;
  testing::EventLog log;
  std::vector<std::string> pasted;
  GuiEventHandler<PasteClipboardDataEvent> paste;
  paste.listen(root(), false, [&](const PasteClipboardDataEvent& event) {
    // Data of another type is logged as "?", which fails the comparison below and does not end the
    // test with a null access.
    const auto* text = event.data.tryGet<std::string>();
    pasted.push_back(text != nullptr ? *text : "?");
  });
  ASSERT_TRUE(SDL_SetClipboardText("from the clipboard"));
  struct Case {
    std::uint32_t mods;
    KeyCode key;
    bool pastes;
  };
  // V with Ctrl pastes, with or without Shift. Alt, no modifier, or another key with Ctrl does
  // not.
  for (const Case& c : {Case{kCtrl, KeyCode::kV, true}, Case{kCtrl | kShift, KeyCode::kV, true},
                        Case{kAlt, KeyCode::kV, false}, Case{0, KeyCode::kV, false}, Case{kCtrl, KeyCode::kC, false}}) {
    SCOPED_TRACE(c.mods);
    KeyDownEvent key;
    key.keyCode = c.key;
    key.mods.bits = c.mods;
    deliver(key);
    EXPECT_EQ(pasted, c.pastes ? std::vector<std::string>{"from the clipboard"} : std::vector<std::string>{});
    pasted.clear();
  }

  // Handled below the root: no paste.
  Element field = addBox(kButtonTag, 0, 0, 50, 50);
  field.setProp(prop("tabIndex"), Any(std::int32_t{0}));
  frame();
  Handling<KeyDownEvent> handling;
  handling.listen(field);
  field.focus(false);
  KeyDownEvent ctrlV;
  ctrlV.keyCode = KeyCode::kV;
  ctrlV.mods.bits = kCtrl;
  deliver(ctrlV);
  // Shows that the key did arrive at the field. Without this, a lost event would look just like a
  // paste that was held back.
  EXPECT_EQ(handling.count, 1);
  EXPECT_TRUE(pasted.empty());

  // An empty clipboard dispatches nothing.
  handling.handler.listen(Element{}, false, {});
  // The field's handler is detached by now and the key gets through to the root again, so a
  // missing paste can only come from the empty clipboard.
  ASSERT_TRUE(SDL_ClearClipboardData());
  deliver(ctrlV);
  EXPECT_TRUE(pasted.empty());
}

TEST_F(WindowHostTest, RootListenersReachTheClipboardTextInputAndPointer) {
  const testing::XClipboardLock clipboard;
  // Cleared first, so the text read back can only come from the event.
  ASSERT_TRUE(SDL_ClearClipboardData());
  StoreClipboardDataEvent store;
  store.data = Any(std::string("stored text"));
  Element(root()).dispatchEvent(store);
  EXPECT_EQ(host->backend().clipboardText(), std::optional<std::string>("stored text"));

  ShowKeyboardEvent show;
  show.inputArea = gfx::Rect<float>{{10, 20}, {100, 30}};
  show.cursor = 5;
  root().dispatchEvent(show);
  // Checked without a frame in between: the root's listener acts during dispatchEvent itself.
  EXPECT_TRUE(SDL_TextInputActive(sdl));
  SDL_Rect area{};
  int cursor = 0;
  ASSERT_TRUE(SDL_GetTextInputArea(sdl, &area, &cursor));
  EXPECT_EQ(area.x, 10);
  EXPECT_EQ(area.w, 100);
  EXPECT_EQ(cursor, 5);
  show.show = false;
  root().dispatchEvent(show);
  EXPECT_FALSE(SDL_TextInputActive(sdl));

  // A relative drag captures the pointer until it ends; an absolute one never does.
  for (const MouseDragMode mode : {MouseDragMode::kRelative, MouseDragMode::kAbsolute}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // The internal drag events are sent straight to the root, without a press or a move, so this
    // covers the pointer capture alone.
    detail::DragStarted started;
    started.mode = mode;
    root().dispatchEvent(started);
    EXPECT_EQ(SDL_GetWindowRelativeMouseMode(sdl), mode == MouseDragMode::kRelative);
    // Ending the drag also leaves the pointer free for the next mode in the loop, whose first
    // check would otherwise see the old capture.
    root().dispatchEvent(detail::DragEnded{});
    EXPECT_FALSE(SDL_GetWindowRelativeMouseMode(sdl));
  }
}

TEST_F(WindowHostTest, LeavingTheWindowForgetsTheHoverAndCancelsTheDrag) {
  Element box = addBox(kContainerTag, 0, 0, 100, 100);
  box.setProp(prop("dragMode"), Any(MouseDragMode::kAbsolute));
  frame();
  Handling<MouseDragStartEvent> taking;  // takes the drag
  taking.listen(box);
  std::vector<bool> ends;
  GuiEventHandler<MouseDragEndEvent> endLog;
  endLog.listen(box, false, [&](const MouseDragEndEvent& event) { ends.push_back(event.wasCanceled); });
  // Order matters here: the first move puts the box under the pointer, the press is made there,
  // and the second move, 20 points on in both directions, makes a drag of it.
  MouseMoveEvent move;
  move.pos = {20, 20};
  deliver(move);
  MouseDownEvent down;
  down.button = MouseButton::kLeft;
  down.pos = {20, 20};
  deliver(down);
  move.pos = {40, 40};
  deliver(move);
  // Without a running drag and a hover the checks after the leave event would pass and show
  // nothing.
  ASSERT_TRUE(window->dom().input().dragging());
  EXPECT_FALSE(rootState().hoverChain.empty());

  deliver(MouseLeaveEvent{});
  EXPECT_TRUE(rootState().hoverChain.empty());
  EXPECT_EQ(window->dom().mousePosition(), (gfx::Vector2<float>{-1, -1}));
  // One end, marked as cancelled: a drag cut short by leaving is told apart from one that was
  // dropped.
  EXPECT_EQ(ends, std::vector<bool>{true});
  EXPECT_FALSE(window->dom().input().dragging());
}

TEST_F(WindowHostTest, TheCursorIsTheInnermostOneSet) {
  Element outer = addBox(kContainerTag, 0, 0, 200, 200);
  Element inner = addBox(kContainerTag, 0, 0, 50, 50, outer);
  Element plain = addBox(kContainerTag, 100, 100, 50, 50, outer);
  // Focusable, so that the hit test takes them (it takes listening and focusable elements).
  for (Element* element : {&outer, &inner, &plain}) {
    element->setProp(prop("tabIndex"), Any(std::int32_t{0}));
  }
  outer.setProp(prop("cursor"), Any(MouseCursor::kPointer));
  inner.setProp(prop("cursor"), Any(MouseCursor::kText));
  deliver(MouseLeaveEvent{});  // wherever the X pointer was
  EXPECT_EQ(window->getMouseCursor(), MouseCursor::kDefault) << "nothing hovered";
  MouseMoveEvent move;
  // Inside both outer and inner, each of which sets a cursor, so the inner one has to win. The
  // second point, 120, 120, is in the plain box, which sets none.
  move.pos = {10, 10};
  deliver(move);
  EXPECT_EQ(window->getMouseCursor(), MouseCursor::kText);
  move.pos = {120, 120};
  deliver(move);
  EXPECT_EQ(window->getMouseCursor(), MouseCursor::kPointer) << "the plain box's parent sets it";
}

TEST_F(WindowHostTest, AQuitIsPreventedByARootListenerOrClosesTheWindowAndEndsTheApplication) {
  std::vector<bool> quits;
  // Listens at the system's event manager and not in the DOM. It sees the request, with isFinal
  // false, as well as the confirmation, with isFinal true.
  EventHandler<AppQuitEvent> quitLog([&](const AppQuitEvent& event) { quits.push_back(event.isFinal); });
  host->system().eventManager().connect<AppQuitEvent>(&quitLog);

  // The root listener runs before the window's own and prevents the quit.
  auto preventing = std::make_unique<Handling<AppQuitEvent>>();
  preventing->listen(root());
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  push(quit);
  // More than one frame, so that a confirmation sent in answer to the request would have time to
  // arrive and be logged.
  frame(3);
  EXPECT_EQ(preventing->count, 1);
  EXPECT_TRUE(window->nativeWindow().isValid()) << "the window flashes and stays open";
  EXPECT_EQ(quits, std::vector<bool>{false});
  EXPECT_FALSE(host->quitRequested());

  // The same SDL event is pushed again, now with nobody to handle it, so the difference in the
  // outcome is down to the listener.
  preventing.reset();
  quits.clear();
  push(quit);
  frame(3);
  EXPECT_FALSE(window->nativeWindow().isValid());
  EXPECT_EQ(quits, (std::vector<bool>{false, true})) << "exactly one confirmed quit";
  EXPECT_TRUE(host->quitRequested());
}

TEST_F(WindowHostTest, AQuitWithTheWindowClosedIsConfirmedAtOnce) {
  std::vector<bool> quits;
  EventHandler<AppQuitEvent> quitLog([&](const AppQuitEvent& event) { quits.push_back(event.isFinal); });
  host->system().eventManager().connect<AppQuitEvent>(&quitLog);
  window->nativeWindow().destroy();
  // Sent to the DOM and not to the system's event manager, so quitLog does not hear this request,
  // only the confirmation that follows.
  root().dispatchEvent(AppQuitEvent{});
  // Gives a queued confirmation the chance to be delivered.
  host->system().tick();
  EXPECT_EQ(quits, std::vector<bool>{true});
  EXPECT_TRUE(host->quitRequested());
}

TEST_F(WindowHostTest, AHandledCloseLeavesTheWindowOpenAndAClosedWindowDrawsNothing) {
  auto preventing = std::make_unique<Handling<WindowCloseEvent>>();
  preventing->listen(root());
  SDL_Event close{};
  close.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  // A close request is meant for one window, so the event has to carry the id of the fixture's
  // window to reach it.
  close.window.windowID = SDL_GetWindowID(sdl);
  push(close);
  frame();
  EXPECT_EQ(preventing->count, 1);
  EXPECT_TRUE(window->nativeWindow().isValid());

  // With the listener gone the same request goes through and closes the window.
  preventing.reset();
  push(close);
  frame();
  EXPECT_FALSE(window->nativeWindow().isValid());
  window->render();  // nothing to draw into: returns at once
  EXPECT_EQ(window->nativeWindow().renderContext(), nullptr);
}

TEST_F(WindowHostTest, ScriptMemoryIsTheSumOverTheScriptElements) {
  std::vector<lua_State*> states;
  for (int i = 0; i < 2; ++i) {
    Element scripted = Element::create(&window->dom().registry(), kScriptTag);
    body().children().append(scripted);
    auto* wrapper = window->dom().registry().try_get<ElementContextWrapper<ScriptElementContext>>(scripted.entity());
    ASSERT_NE(wrapper, nullptr);
    // Only the Lua state's pointer is kept; the pointer to the component is not used again once
    // another element has been added.
    states.push_back(wrapper->value.state->L());
  }
  // Lua reports whole kilobytes for each state, so the sum is of rounded counts. The window's
  // total has to add them up in the same way to be equal.
  const auto sum = [&] { return lua_gc(states[0], LUA_GCCOUNT) + lua_gc(states[1], LUA_GCCOUNT); };
  EXPECT_EQ(window->getScriptMemoryKb(), sum());
  // Stops the automatic collection in this state, so the 50,000 strings made next are still in
  // memory when "before" is read, although nothing refers to them any more.
  lua_gc(states[1], LUA_GCSTOP);
  ASSERT_EQ(luaL_dostring(states[1], "big = {} for i = 1, 50000 do big[i] = tostring(i) end big = nil"), LUA_OK);
  const int before = window->getScriptMemoryKb();
  EXPECT_EQ(before, sum());
  // An explicit collection works even while the automatic one is stopped.
  window->collectScriptGarbage();
  EXPECT_LT(window->getScriptMemoryKb(), before);
}

TEST_F(WindowHostTest, TeardownClosesTheScriptStatesBeforeTheWindowHandlesGoDark) {
  // A second window beside the fixture's, owned by this test, so that it can be torn down in the
  // middle of it.
  WindowOptions options;
  options.size = {100, 100};
  Result<std::shared_ptr<NativeWindow>> native = host->backend().createWindow("teardown", options);
  ASSERT_TRUE(native) << native.error().message();
  std::shared_ptr<detail::DomWindow> own = detail::DomWindow::create(host->system().context(), &host->backend(), *native);
  const Window* provided = own->dom().root().findContext<Window>();
  ASSERT_NE(provided, nullptr) << "the root provides the window";
  // The locked pointer is a temporary and gone after this line, so it does not keep the window
  // alive later.
  EXPECT_EQ(provided->lock(), own);
  Element scripted = Element::create(&own->dom().registry(), kScriptTag);
  own->dom().root().children().append(scripted);
  // A handle does not own the window: after the reset below it is expected to report that the
  // window is gone.
  const Window handle(own);
  // Has to start before the reset, since the line looked for is written while the window is being
  // destroyed.
  testing::LoggerCapture scripts("gui");
  // Destroys the window and its DOM. "provided" points into that DOM and must not be used from
  // here on.
  own.reset();
  EXPECT_FALSE(handle.alive());
  const std::vector<std::string> lines = scripts.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("trace|closing script state"); }))
      << lines.size();
}

// The host itself, without a started System.
class StandaloneHostTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    SDL_Quit();  // earlier tests may have left subsystems counted up
  }
  void TearDown() override {
    // Also ends what a test started by itself, such as the video subsystem for the stray window.
    // It runs before the type database is taken down, the reverse of SetUp.
    SDL_Quit();
    TypeDbTest::TearDown();
  }
};

TEST_F(StandaloneHostTest, TheFourHintsAreSetBeforeSdlStarts) {
  vfs::test::EnvironmentGuard environment;
  const char* const hints[] = {"SDL_MOUSE_FOCUS_CLICKTHROUGH", "SDL_MAC_SCROLL_MOMENTUM",
                               "SDL_MAC_CTRL_CLICK_EMULATE_RIGHT_CLICK", "SDL_MAC_PRESS_AND_HOLD"};
  for (const char* hint : hints) {
    // The variable has to go before the hint is reset, because a reset hint falls back to the
    // environment's value. A "1" set outside would otherwise pass for the host's.
    environment.set(hint, std::nullopt);
    SDL_ResetHint(hint);
  }
  // Asked with 0, SDL gives the mask of all subsystems that are running. It has to be 0 before and
  // after: the constructor sets hints but starts nothing.
  ASSERT_EQ(SDL_WasInit(0), 0U);
  backend::SDLStandaloneInstance host;
  for (const char* hint : hints) {
    EXPECT_STREQ(SDL_GetHint(hint), "1") << hint;
  }
  EXPECT_EQ(SDL_WasInit(0), 0U);
}

TEST_F(StandaloneHostTest, SdlLogLinesReachTheLoggerVerbatim) {
  testing::LoggerCapture log("gui.backend.sdl");
  backend::SDLStandaloneInstance host;
  // The braces would be a placeholder if the logger took SDL's text as its format; here they must
  // come through as they are.
  SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", "a {} in SDL's text");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"warning|a {} in SDL's text"});
}

TEST_F(StandaloneHostTest, EventsOnlyStartsNoVideoAndDrawsNothing) {
  backend::SDLStandaloneInstance host;
  Result<Nothing> started = host.startEventsOnly();
  ASSERT_TRUE(started) << started.error().message();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0U);
  EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0U);
  EXPECT_EQ(host.backend().renderBackend()->name(), "Dummy");
  // Asking twice gives the same module, so a caller need not know whether it was loaded before.
  Result<GuiModule*> first = host.loadGuiModule();
  Result<GuiModule*> second = host.loadGuiModule();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
  EXPECT_TRUE((*first)->mainWindow().empty());
  host.system().stop();
}

TEST_F(StandaloneHostTest, EventsOfAClosedWindowAreDroppedWithAWarning) {
  testing::LoggerCapture log("gui.backend.standalone");
  backend::SDLStandaloneInstance host;
  ASSERT_TRUE(host.startEventsOnly());
  // The host itself runs without video. The test starts it to get a real window whose id the host
  // does not know.
  ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO));
  SDL_Window* stray = SDL_CreateWindow("not the module's", 50, 50, SDL_WINDOW_HIDDEN);
  ASSERT_NE(stray, nullptr);
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_MOTION;
  event.motion.windowID = SDL_GetWindowID(stray);
  // Sent twice, and the two lines expected below show that the warning comes for each event and
  // not just for the first.
  host.handleEvent(event);
  host.handleEvent(event);
  const std::string warning =
      "warning|target window for event not found - if this is a hidden top level window, this can be ignored";
  EXPECT_EQ(log.lines(), (std::vector<std::string>{warning, warning}));
  EXPECT_FALSE(host.quitRequested());
  SDL_DestroyWindow(stray);
  host.system().stop();
}

TEST_F(StandaloneHostTest, AFailedCoreLoadRefusesTheStart) {
  backend::SDLStandaloneInstance host;
  host.system().setCriticalError();  // what a failed "core" load leaves
  // The steps before the start are done by hand, so that the refusal comes from start() itself and
  // can be read from its result.
  host.backend().setRenderBackend(std::make_shared<gfx::DummyRenderBackend>());
  gfx::registerFilterParamsTypes();
  ASSERT_TRUE(host.loadGuiModule());
  Result<Nothing> started = host.system().start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "System has critical error");
}

// Counts the shutdown steps of a module.
struct ShutdownCounter : Module<StringId{"shutdownCounter"}> {
  explicit ShutdownCounter(int* count) : m_count(count) {}
  void shutdown() override { ++*m_count; }
  static void bindTypes(TypeDb&) {}
  int* m_count;
};

TEST_F(StandaloneHostTest, TheDestructorStopsAStartedSystemOnlyOnce) {
  // Outlives both hosts, since their modules count through a pointer to it. The count also carries
  // over from the first block to the second.
  int shutdowns = 0;
  {
    backend::SDLStandaloneInstance host;
    // Loaded before the start, so that the module is part of the system that gets stopped.
    ASSERT_TRUE(host.system().loadModule<ShutdownCounter>(&shutdowns));
    ASSERT_TRUE(host.startEventsOnly());
  }
  EXPECT_EQ(shutdowns, 1) << "never stopped: the destructor runs the full stop";
  {
    backend::SDLStandaloneInstance host;
    ASSERT_TRUE(host.system().loadModule<ShutdownCounter>(&shutdowns));
    ASSERT_TRUE(host.startEventsOnly());
    host.system().stop();  // the quit callback
    EXPECT_EQ(shutdowns, 2);
  }
  EXPECT_EQ(shutdowns, 2) << "no module shutdown a second time";
}

using StandaloneHostDeathTest = StandaloneHostTest;

TEST_F(StandaloneHostDeathTest, EventsBeforeTheGuiModuleAreAProgrammingError) {
  // In this style the statement runs in a freshly started copy of the test program and not in a
  // mere fork, which matters once a process has other threads running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is matched against stderr, hence the first call in the block, which sends failed
  // assertions there.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        backend::SDLStandaloneInstance host;
        SDL_Event event{};
        event.type = SDL_EVENT_QUIT;
        host.handleEvent(event);
      },
      ::testing::ExitedWithCode(1), "m_guiModule != nullptr");
}

TEST_F(WindowHostTest, KeyRepeatTimingIsTheServersRate) {
  ::Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  unsigned int delay = 0;
  unsigned int interval = 0;
  // The rate is a setting of the server and shared by all its clients, so the old one is read
  // first and put back further down.
  ASSERT_TRUE(XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval));
  ASSERT_TRUE(XkbSetAutoRepeatRate(display, XkbUseCoreKbd, 300, 40));
  // readKeyRepeat is given SDL's window and not this connection, and the server keeps no order
  // between connections. The sync makes sure the new rate is in place before it is read.
  XSync(display, False);
  const std::optional<KeyRepeat> read = backend::readKeyRepeat(sdl);
  (void)XkbSetAutoRepeatRate(display, XkbUseCoreKbd, delay, interval);
  XCloseDisplay(display);
  // Asserted only after the old rate is back, because a failed assertion leaves the test at once
  // and would leave the server changed.
  ASSERT_TRUE(read.has_value());
  // X counts in milliseconds and KeyRepeat in seconds: 300 becomes 0.3 and 40 becomes 0.04.
  EXPECT_FLOAT_EQ(read->delay, 0.3f);
  EXPECT_FLOAT_EQ(read->interval, 0.04f);
  EXPECT_FALSE(backend::readKeyRepeat(nullptr).has_value());
  // The window's DOM took the rate of the server when it was made.
  const KeyRepeat* held = window->dom().registry().ctx().find<KeyRepeat>();
  ASSERT_NE(held, nullptr);
  // Compared with the saved delay and not with 300, since the window was made before the test
  // changed the rate.
  EXPECT_FLOAT_EQ(held->delay, static_cast<float>(delay) / 1000.0f);
}

// The record behind a row of the long view.
struct ListedRow {
  // The entity's place in the order of creation; odd or even decides the row's colour.
  int value = 0;
};
// An empty type whose only use is to name the module under which ListedRow is registered.
struct ListedRowModule {};

// Global because recordClick is a plain function and can hold no state of its own. SetUp clears
// it, so it is invalid until a row is pressed.
Element g_clicked;

// The rows' colours as read back: the hue alone, since the window composes them with half alpha
// (premultiplied 128) under the test's Xvfb set-up.
const gfx::Color4<int> kBlueRow{0, 0, 1, 0};
const gfx::Color4<int> kRedRow{1, 0, 0, 0};
bool sameHue(const gfx::Color4<int>& read, const gfx::Color4<int>& row) {
  // Compares only whether a channel is zero, so a read 0, 0, 128, 128 counts as blue. The read
  // alpha must be above 0, which rules out a pixel where nothing was drawn; the row's own alpha is
  // not looked at.
  return read.a > 0 && (read.r > 0) == (row.r > 0) && (read.g > 0) == (row.g > 0) && (read.b > 0) == (row.b > 0);
}

// Rows listen to presses, as rows with a click handler do.
void recordClick(const Element&, const events::MouseDownEvent& event) { g_clicked = event.target; }

// A 20-point row per entity, blue and red in turn by the entity's value.
Element makeListedRow(Element observer, Element recycled, const BasicEntityHandle<0>& entity) {
  // A row handed back for reuse is filled anew with the values below, so whatever depends on the
  // entity has to be set here for both kinds of row.
  Element row = recycled.isValid() ? recycled : Element::create(observer.registry(), static_cast<TagId>(StringId{"container"}.value));
  auto listed = entity.storage()->get<ListedRow>(entity.entity());
  // An entity without the component counts as value 0 and gives a blue row.
  const int value = listed ? listed->value()->value : 0;
  row.setProp(prop("fillColor"), Any(value % 2 == 0 ? gfx::Color4<float>{0, 0, 1, 1} : gfx::Color4<float>{1, 0, 0, 1}));
  // Lets the tests ask a row which entity it shows, whatever its place in the list.
  row.setProp(prop("entity"), Any(entity.entity()));
  detail::EventSignals::connectHandler<events::MouseDownEvent>(row, &recordClick);
  observer.children().append(row);
  return row;
}

// 5,000 storage entities shown by an observer inside a list of 20-point rows inside a scroll
// box that fills the 320 x 240 window.
class LongViewWindowTest : public WindowHostTest {
protected:
  void bindTypes() override {
    db().bindModule<ListedRowModule>("listedrows", [](TypeDb& types) {
      types.registerModel<ListedRow>("ListedRow", [](TypeBuilder<ListedRow>& t) { t.bindField<&ListedRow::value>("value"); });
    });
  }
  void SetUp() override {
    WindowHostTest::SetUp();
    // A fatal failure in the base's SetUp returns from that function alone. Without this check the
    // code below would go on with a host or window that may not exist.
    if (HasFatalFailure()) {
      return;
    }
    storage = host->system().context().storage;
    for (int i = 0; i < kRows; ++i) {
      const EntityId entity = storage->create();
      (void)storage->assign(entity, ComponentData<ListedRow>(ListedRow{i}));
      // entities[i] holds the value i, which the tests use to go from a row to its entity and
      // colour.
      entities.push_back(entity);
    }
    box = addBox(static_cast<TagId>(StringId{"scrollbox"}.value), 0, 0, 320, 240);
    list = Element::create(&window->dom().registry(), static_cast<TagId>(StringId{"list"}.value));
    box.children().append(list);
    list.setProp(prop("list.itemSize"), Any(20.0f));
    // Binds the observer's properties to the list's element type, ahead of the two set below. One
    // element is thus both the list that places the rows and the observer that makes them.
    ObserverElement::bindProps(ElementPrototype(list, GuiDb::instance().getElementType(static_cast<TagId>(StringId{"list"}.value))));
    list.setProp(prop("observer.requiredTypes"), Any(TypeSet{typeInfo<ListedRow>().id}));
    list.setProp(prop("observer.factory"), Any(ObserverFactory{&makeListedRow}));
    g_clicked = {};
    // Several frames, so that the rows can be made, laid out and drawn before a test looks at
    // them.
    frame(4);
  }

  std::vector<int> shownIndices() {
    std::vector<int> shown;
    for (const Element& row : ListElement::shownChildren(list)) {
      shown.push_back(row.indexInParent());
    }
    // Sorted, so the tests do not depend on the order in which the list keeps its shown rows.
    std::ranges::sort(shown);
    return shown;
  }

  static constexpr int kRows = 5000;
  Storage* storage = nullptr;
  std::vector<EntityId> entities;
  Element box;
  Element list;
};

TEST_F(LongViewWindowTest, OnlyTheRowsInViewAreDisplayed) {
  ASSERT_EQ(list.children().size(), kRows);
  // Rows 0 to 11 fill the 240 points; one more on the side below.
  std::vector<int> expected(13);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(shownIndices(), expected);
  const gfx::Image first = readLayer1();
  ASSERT_FALSE(first.pixels.empty());
  // Rows are 20 points high, so y 10 is in row 0, which is even and blue, and y 30 in row 1, which
  // is red.
  EXPECT_PRED2(sameHue, pixel(first, 100, 10), kBlueRow);
  EXPECT_PRED2(sameHue, pixel(first, 100, 30), kRedRow);
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(first, "gui-long-view-top"));

  // One notch towards the user: three lines of 10 points.
  pushWheel(100, 100, -1);
  frame(3);
  EXPECT_EQ(list.getScrollOffset(), (gfx::Vector2<float>{0, 30}));
  const gfx::Image scrolled = readLayer1();
  // With an offset of 30, y 5 shows point 35 of the content, in red row 1, and y 15 shows point
  // 45, in blue row 2.
  EXPECT_PRED2(sameHue, pixel(scrolled, 100, 5), kRedRow);
  EXPECT_PRED2(sameHue, pixel(scrolled, 100, 15), kBlueRow);
  EXPECT_TRUE(box.domChildren().at(1).displayed());
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(scrolled, "gui-long-view-wheel"));
}

TEST_F(LongViewWindowTest, CtrlEndShowsTheLastRow) {
  // The key goes to the focus, so the box has to hold it before End is pushed.
  box.focus(false);
  pushKey(SDLK_END, SDL_KMOD_LCTRL);
  frame(3);
  // The height of all rows less the view: 20 times 5000 is 100000, less 240 gives 99760.
  EXPECT_EQ(list.getScrollOffset(), (gfx::Vector2<float>{0, 20.0f * kRows - 240.0f}));
  const std::vector<int> shown = shownIndices();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), kRows - 1);
  // Room for the 12 rows that fill the view and one more on each side.
  EXPECT_LE(shown.size(), 14U);
  const gfx::Image last = readLayer1();
  // Row 4999 (red) ends at the bottom edge.
  EXPECT_PRED2(sameHue, pixel(last, 100, 235), kRedRow);
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(last, "gui-long-view-end"));
}

TEST_F(LongViewWindowTest, RowsFollowTheStorageAndTakeClicks) {
  // Row 2 is entity entities[2]; it goes, and row 3 moves up into its place.
  ASSERT_TRUE(storage->destroy(entities[2]));
  frame(2);
  EXPECT_EQ(list.children().size(), kRows - 1);
  EXPECT_EQ(list.children().at(2).getProp(prop("entity")).tryConvert<EntityId>(), entities[3]);
  const gfx::Image image = readLayer1();
  // y 50 is in the third row, which was blue for value 2 and must now be red for value 3: the
  // picture has followed the storage as well as the tree.
  EXPECT_PRED2(sameHue, pixel(image, 100, 50), kRedRow);

  // A press at y 70 is over row 3 of the list, the entity with value 4.
  pushButton(true, 100, 70);
  pushButton(false, 100, 70);
  frame(2);
  // Checked first, since the row is still invalid if no press got through and could not be asked
  // for its entity.
  ASSERT_TRUE(g_clicked.isValid());
  EXPECT_EQ(g_clicked.getProp(prop("entity")).tryConvert<EntityId>(), entities[4]);
}

}  // namespace
}  // namespace fyrne::gui
