/*
 * Feeds hand-built SDL events to the translation functions and compares the resulting GUI events
 * as lines of text. A QueueLog connects one listener per event type to an event manager; take()
 * flushes that manager, the listeners turn what arrives into lines, and the lines are handed over.
 * The fixture keeps one log on the window's manager and one on the host's, so a test can tell
 * which queue received an event. Results depend on the test window's scale, zoom and relative mode
 * and on SDL's global modifier state, so these are set before translating. The key, button and
 * modifier maps are tested directly, without a window.
 */
#include <fyrne/EventListener.h>
#include <fyrne/EventManager.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/gui/events/AppQuitEvent.h>
#include <fyrne/gui/events/DropEnterEvent.h>
#include <fyrne/gui/events/DropFileEvent.h>
#include <fyrne/gui/events/DropLeaveEvent.h>
#include <fyrne/gui/events/DropMoveEvent.h>
#include <fyrne/gui/events/DropTextEvent.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/KeyUpEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseEnterEvent.h>
#include <fyrne/gui/events/MouseLeaveEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/gui/events/MouseScrollEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>
#include <fyrne/gui/events/TextInputEvent.h>
#include <fyrne/gui/events/WindowCloseEvent.h>
#include <fyrne/gui/events/WindowResizeEvent.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/SDLEventTranslation.h"
#include "dom/DomWindow.h"
#include "support/GuiActionFixture.h"
#include "support/RecordingGuiBackend.h"

namespace fyrne::gui {
namespace {

using namespace events;  // NOLINT(google-build-using-namespace)
using backend::handleSdlAppEvent;
using backend::handleSdlWindowEvent;

// fmt prints the shortest text that reads back as the same float, so 25.0F gives "25" and 0.4F *
// 0.5F gives "0.2". The expected strings in the tables count on this.
std::string xy(gfx::Vector2<float> v) { return fmt::format("({}, {})", v.x, v.y); }

// Prints the raw bits as a decimal number: shift 1, ctrl 2, alt 4 and the GUI key 8, so ctrl with
// alt reads mods=6.
template <typename E>
std::string mods(const E& event) {
  return fmt::format("mods={}", event.mods.bits);
}

// One line per queued event: its type and the fields translation fills.
std::string describe(const Any& event) {
  // tryGet gives null unless the Any holds the asked type, so the chain falls through to the
  // matching branch. A new event type needs a branch here and a place in QueueLog's list; without
  // the latter its events never reach this function.
  if (const auto* e = Any::tryGet<MouseMoveEvent>(&event)) {
    return fmt::format("MouseMove pos={} delta={}", xy(e->pos), xy(e->delta));
  }
  if (const auto* e = Any::tryGet<MouseDownEvent>(&event)) {
    // The enum is cast because fmt does not format enum classes by itself.
    return fmt::format("MouseDown pos={} button={} clickCount={} {}", xy(e->pos), static_cast<int>(e->button), e->clickCount,
                       mods(*e));
  }
  if (const auto* e = Any::tryGet<MouseUpEvent>(&event)) {
    return fmt::format("MouseUp pos={} button={} {}", xy(e->pos), static_cast<int>(e->button), mods(*e));
  }
  if (const auto* e = Any::tryGet<MouseScrollEvent>(&event)) {
    return fmt::format("MouseScroll pos={} delta={} {}", xy(e->pos), xy(e->delta), mods(*e));
  }
  if (const auto* e = Any::tryGet<MouseEnterEvent>(&event)) {
    return fmt::format("MouseEnter pos={} {}", xy(e->pos), mods(*e));
  }
  if (const auto* e = Any::tryGet<MouseLeaveEvent>(&event)) {
    return fmt::format("MouseLeave pos={} {}", xy(e->pos), mods(*e));
  }
  if (const auto* e = Any::tryGet<KeyDownEvent>(&event)) {
    return fmt::format("KeyDown key={} {}", static_cast<int>(e->keyCode), mods(*e));
  }
  if (const auto* e = Any::tryGet<KeyUpEvent>(&event)) {
    return fmt::format("KeyUp key={} {}", static_cast<int>(e->keyCode), mods(*e));
  }
  if (const auto* e = Any::tryGet<TextInputEvent>(&event)) {
    return fmt::format("TextInput text={}", e->text);
  }
  if (const auto* e = Any::tryGet<WindowResizeEvent>(&event)) {
    // The event's scale is printed as zoom because it carries the window's zoom factor, not the
    // factor that maps coordinates. With the first test's window it reads 2, while positions are
    // multiplied by 0.5.
    return fmt::format("WindowResize size={} displayScale={} zoom={}", xy(e->size), e->displayScale, e->scale);
  }
  if (Any::tryGet<WindowCloseEvent>(&event) != nullptr) {
    return "WindowClose";
  }
  if (const auto* e = Any::tryGet<DropFileEvent>(&event)) {
    return fmt::format("DropFile path={} pos={}", e->path.text(), xy(e->pos));
  }
  if (const auto* e = Any::tryGet<DropTextEvent>(&event)) {
    return fmt::format("DropText text={} pos={}", e->text, xy(e->pos));
  }
  if (const auto* e = Any::tryGet<DropEnterEvent>(&event)) {
    return fmt::format("DropEnter pos={}", xy(e->pos));
  }
  if (const auto* e = Any::tryGet<DropLeaveEvent>(&event)) {
    return fmt::format("DropLeave pos={}", xy(e->pos));
  }
  if (const auto* e = Any::tryGet<DropMoveEvent>(&event)) {
    return fmt::format("DropMove pos={}", xy(e->pos));
  }
  if (const auto* e = Any::tryGet<AppQuitEvent>(&event)) {
    return fmt::format("AppQuit isFinal={}", e->isFinal);
  }
  // A line instead of silence: an event of a connected type without a branch then shows up as a
  // mismatch.
  return "unexpected event";
}

// Listens on an event manager for every event type translation makes and describes each.
class QueueLog {
public:
  // Keeps a reference to the manager and hands it raw listener pointers, so the log has to be
  // destroyed before the manager is.
  explicit QueueLog(EventManager& events) : m_events(events) {
    connectAll<MouseMoveEvent, MouseDownEvent, MouseUpEvent, MouseScrollEvent, MouseEnterEvent, MouseLeaveEvent,
               KeyDownEvent, KeyUpEvent, TextInputEvent, WindowResizeEvent, WindowCloseEvent, DropFileEvent,
               DropTextEvent, DropEnterEvent, DropLeaveEvent, DropMoveEvent, AppQuitEvent>();
  }

  // Delivers what is queued and gives the lines.
  std::vector<std::string> take() {
    // Translation only queues events, and the listeners run during this flush. Without it the
    // lines would be missing, or would turn up in a later take().
    m_events.flush();
    // Leaves m_lines empty, so the next call gives only what was queued since.
    return std::exchange(m_lines, {});
  }

private:
  // A listener stays connected for one type only.
  class Listener : public EventListener<Any> {
  public:
    explicit Listener(std::vector<std::string>& lines) : m_lines(lines) {}
    void handle(const Any& event) override { m_lines.push_back(describe(event)); }

  private:
    std::vector<std::string>& m_lines;
  };

  // The fold makes one Listener per type in the pack and passes its raw pointer to the manager.
  // The vector may move its unique_ptrs as it grows, but the listeners themselves stay at their
  // addresses, so the connected pointers remain valid.
  template <typename... E>
  void connectAll() {
    (m_events.connect(typeInfo<E>(), m_listeners.emplace_back(std::make_unique<Listener>(m_lines)).get()), ...);
  }

  EventManager& m_events;
  // Shared by all listeners, so lines of different event types stay in the order of delivery.
  std::vector<std::string> m_lines;
  std::vector<std::unique_ptr<Listener>> m_listeners;
};

// A DOM window of the GUI module over a test window, whose scale, zoom and relative mode the
// test chooses, with logs of its own event queue and the System's.
class TranslationTest : public testing::GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    gui = loadGui(guiBackend);
    ASSERT_NE(gui, nullptr);
    WindowOptions options;
    options.size = {300, 200};
    Result<Window> made = gui->getOrCreateMainWindow("main", options);
    ASSERT_TRUE(made) << made.error().message();
    // The shared pointer keeps the DOM window alive until TearDown drops it.
    domWindow = made->lock();
    ASSERT_NE(domWindow, nullptr);
    // The window just made is the last in the back end's list, which owns it; this is a plain view
    // into that list.
    window = guiBackend.windows.back().get();
    windowLog = std::make_unique<QueueLog>(domWindow->eventManager());
    systemLog = std::make_unique<QueueLog>(host().events());
    // The modifier state is global to SDL, so keys left held by another test would show up in the
    // expected mods.
    SDL_SetModState(SDL_KMOD_NONE);
  }
  void TearDown() override {
    SDL_SetModState(SDL_KMOD_NONE);
    // The logs refer to the event managers of the window and the host, so they go before the
    // window and before the base class takes the host down.
    windowLog.reset();
    systemLog.reset();
    domWindow.reset();
    GuiModuleTest::TearDown();
  }

  testing::RecordingGuiBackend guiBackend;
  GuiModule* gui = nullptr;
  std::shared_ptr<detail::DomWindow> domWindow;
  testing::TestNativeWindow* window = nullptr;
  std::unique_ptr<QueueLog> windowLog;
  std::unique_ptr<QueueLog> systemLog;
};

// SDL_Event is a union, so the helpers below fill just the member that belongs to the type. The
// rest stays zero, which is why the press row expects clickCount=0.
SDL_Event ofType(SDL_EventType type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

SDL_Event button(SDL_EventType type, Uint8 index, float x, float y) {
  SDL_Event event = ofType(type);
  event.button.button = index;
  event.button.x = x;
  event.button.y = y;
  return event;
}

// mod is the mask stored in the event itself and is independent of what SDL_SetModState holds.
SDL_Event key(SDL_EventType type, SDL_Keycode code, SDL_Keymod mod) {
  SDL_Event event = ofType(type);
  event.key.key = code;
  event.key.mod = mod;
  return event;
}

SDL_Event motion(float x, float y, float xrel, float yrel) {
  SDL_Event event = ofType(SDL_EVENT_MOUSE_MOTION);
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  return event;
}

// x and y are the amounts scrolled; mouseX and mouseY are where the pointer is.
SDL_Event wheel(float x, float y, float mouseX, float mouseY) {
  SDL_Event event = ofType(SDL_EVENT_MOUSE_WHEEL);
  event.wheel.x = x;
  event.wheel.y = y;
  event.wheel.mouse_x = mouseX;
  event.wheel.mouse_y = mouseY;
  return event;
}

// SDL's drop events point into SDL's own memory; the test's text lives as long as the call.
SDL_Event drop(SDL_EventType type, float x, float y, const char* data = nullptr) {
  SDL_Event event = ofType(type);
  event.drop.x = x;
  event.drop.y = y;
  event.drop.data = data;
  return event;
}

// One table covers the window events, each translated by itself with both queues read afterwards.
// Positions are multiplied by the window's scale: a press at (100, 50) arrives at (50, 25).
// Buttons are renumbered, as SDL's right button is 3 and arrives as 2.
TEST_F(TranslationTest, EachEventTypeQueuesItsGuiEventOnTheWindow) {
  // Zoom 2 on a display of scale 1: window coordinates halve.
  window->scale = 0.5F;
  window->zoomFactor = 2.0F;
  window->display = 1.25F;
  // Reported in resize events as it stands; the 0.5 is not applied to it.
  window->gui = {512, 288};
  // The events hold pointers to these arrays, so the arrays must outlive the loop below.
  char text[] = "hé";
  char file[] = "/tmp/some file.wav";
  char dropped[] = "dropped words";
  // Enter and leave read where SDL last saw the pointer in the window (earlier tests may have
  // moved it).
  gfx::Vector2<float> pointer;
  SDL_GetMouseState(&pointer.x, &pointer.y);
  // Scaled by the same 0.5 as the window, since the pointer's position is not known beforehand.
  const std::string pointerPos = xy({pointer.x * 0.5F, pointer.y * 0.5F});
  SDL_Event textInput = ofType(SDL_EVENT_TEXT_INPUT);
  textInput.text.text = text;
  struct Case {
    const char* name;
    SDL_Event event;
    SDL_Keymod held;  // SDL's modifier state meanwhile
    // Empty when the event must produce nothing.
    std::vector<std::string> queued;
  };
  // In the wheel row the position (40, 20) halves to (20, 10), while the amounts keep their size
  // and only y changes sign: (0.5, 1) becomes (0.5, -1). The absolute motion row halves its delta
  // too, (0.4, -3) to (0.2, -1.5). The key down row holds left shift in SDL's state, worth 1, but
  // expects 8 from the GUI key in the event's own mask.
  const Case cases[] = {
      {"press", button(SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_BUTTON_LEFT, 100, 50), SDL_KMOD_LCTRL,
       {"MouseDown pos=(50, 25) button=1 clickCount=0 mods=2"}},
      {"release", button(SDL_EVENT_MOUSE_BUTTON_UP, SDL_BUTTON_RIGHT, 10, 6), SDL_KMOD_RSHIFT,
       {"MouseUp pos=(5, 3) button=2 mods=1"}},
      {"wheel up: content moves down, unscaled", wheel(0.5F, 1, 40, 20), SDL_KMOD_LALT,
       {"MouseScroll pos=(20, 10) delta=(0.5, -1) mods=4"}},
      {"motion, absolute: scaled, not rounded", motion(10, 20, 0.4F, -3), SDL_KMOD_NONE,
       {"MouseMove pos=(5, 10) delta=(0.2, -1.5)"}},
      {"key down: the event's own mask, not SDL's state", key(SDL_EVENT_KEY_DOWN, SDLK_A, SDL_KMOD_LGUI), SDL_KMOD_LSHIFT,
       {"KeyDown key=65 mods=8"}},
      {"key up", key(SDL_EVENT_KEY_UP, SDLK_ESCAPE, SDL_KMOD_NONE), SDL_KMOD_NONE, {"KeyUp key=256 mods=0"}},
      {"text input", textInput, SDL_KMOD_NONE, {"TextInput text=hé"}},
      {"close", ofType(SDL_EVENT_WINDOW_CLOSE_REQUESTED), SDL_KMOD_NONE, {"WindowClose"}},
      {"resized", ofType(SDL_EVENT_WINDOW_RESIZED), SDL_KMOD_NONE,
       {"WindowResize size=(512, 288) displayScale=1.25 zoom=2"}},
      {"metal view resized", ofType(SDL_EVENT_WINDOW_METAL_VIEW_RESIZED), SDL_KMOD_NONE,
       {"WindowResize size=(512, 288) displayScale=1.25 zoom=2"}},
      {"display scale changed", ofType(SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED), SDL_KMOD_NONE,
       {"WindowResize size=(512, 288) displayScale=1.25 zoom=2"}},
      {"enter: SDL's pointer and modifiers", ofType(SDL_EVENT_WINDOW_MOUSE_ENTER), SDL_KMOD_CTRL | SDL_KMOD_ALT,
       {"MouseEnter pos=" + pointerPos + " mods=6"}},
      {"leave", ofType(SDL_EVENT_WINDOW_MOUSE_LEAVE), SDL_KMOD_RGUI, {"MouseLeave pos=" + pointerPos + " mods=8"}},
      {"drop file", drop(SDL_EVENT_DROP_FILE, 30, 40, file), SDL_KMOD_NONE,
       {"DropFile path=/tmp/some file.wav pos=(15, 20)"}},
      {"drop text", drop(SDL_EVENT_DROP_TEXT, 2, 4, dropped), SDL_KMOD_NONE,
       {"DropText text=dropped words pos=(1, 2)"}},
      {"drop begin", drop(SDL_EVENT_DROP_BEGIN, 8, 8), SDL_KMOD_NONE, {"DropEnter pos=(4, 4)"}},
      {"drop complete", drop(SDL_EVENT_DROP_COMPLETE, 8, 2), SDL_KMOD_NONE, {"DropLeave pos=(4, 1)"}},
      {"drop position", drop(SDL_EVENT_DROP_POSITION, 6, 0), SDL_KMOD_NONE, {"DropMove pos=(3, 0)"}},
      {"text editing: nothing", ofType(SDL_EVENT_TEXT_EDITING), SDL_KMOD_NONE, {}},
      {"pixel size changed: nothing", ofType(SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED), SDL_KMOD_NONE, {}},
      {"focus gained: nothing", ofType(SDL_EVENT_WINDOW_FOCUS_GAINED), SDL_KMOD_NONE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the translation: press, release, wheel, enter and leave take their
    // modifiers from this state.
    SDL_SetModState(c.held);
    handleSdlWindowEvent(c.event, domWindow.get());
    EXPECT_EQ(windowLog->take(), c.queued);
    EXPECT_TRUE(systemLog->take().empty()) << "window events stay off the System's queue";
  }
  // Counted over the whole table: the resized, metal view resized and display scale changed rows
  // add one each. Another resize row raises the number.
  EXPECT_EQ(window->displayScaleUpdates, 3) << "each resize reads the display scale first";
}

// Quit lands in the System's queue even when it is handed over together with a window. Drops
// without a window arrive at (0, 0) although the events say (30, 40).
TEST_F(TranslationTest, QuitAndWindowlessDropsGoToTheSystem) {
  char file[] = "/home/u/take.wav";
  char dropped[] = "words";
  struct Case {
    const char* name;
    SDL_Event event;
    bool throughWindow;  // handed to handleSdlWindowEvent, else handleSdlAppEvent
    std::vector<std::string> queued;
  };
  // The last row shows that without a window a mouse press is dropped, not passed to the System.
  const Case cases[] = {
      {"quit of the window's events", ofType(SDL_EVENT_QUIT), true, {"AppQuit isFinal=false"}},
      {"quit without a window", ofType(SDL_EVENT_QUIT), false, {"AppQuit isFinal=false"}},
      {"dropped file without a window", drop(SDL_EVENT_DROP_FILE, 30, 40, file), false,
       {"DropFile path=/home/u/take.wav pos=(0, 0)"}},
      {"dropped text without a window", drop(SDL_EVENT_DROP_TEXT, 30, 40, dropped), false,
       {"DropText text=words pos=(0, 0)"}},
      {"anything else without a window", button(SDL_EVENT_MOUSE_BUTTON_DOWN, 1, 3, 3), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.throughWindow) {
      handleSdlWindowEvent(c.event, domWindow.get());
    } else {
      handleSdlAppEvent(c.event, host().system());
    }
    EXPECT_EQ(systemLog->take(), c.queued);
    // Holds for both routes, so the quit that came through the window is not queued twice.
    EXPECT_TRUE(windowLog->take().empty());
  }
}

// Separates what the scale touches from what it leaves alone, and relative motion from absolute.
TEST_F(TranslationTest, ScaleZoomAndRelativeMotion) {
  struct Case {
    const char* name;
    float scale;
    bool relative;
    SDL_Event event;
    std::vector<std::string> queued;
  };
  // Wheel amounts stay at -1 for every scale while the positions follow it, as in 8 * 0.25 = 2.
  // Relative motion is rounded to whole pixels first and scaled after: 0.6 becomes 1 and then 0.8,
  // and -1.6 becomes -2 and then -1. When both parts round to 0, as with (0.4, -0.3), no event is
  // queued. Absolute motion skips the rounding, so the same delta at scale 0.5 gives (0.2, -0.15).
  const Case cases[] = {
      {"wheel y 1 at scale 1", 1.0F, false, wheel(0, 1, 0, 0), {"MouseScroll pos=(0, 0) delta=(0, -1) mods=0"}},
      {"wheel y 1 at scale 0.25", 0.25F, false, wheel(0, 1, 8, 8), {"MouseScroll pos=(2, 2) delta=(0, -1) mods=0"}},
      {"wheel y 1 at scale 3", 3.0F, false, wheel(0, 1, 1, 1), {"MouseScroll pos=(3, 3) delta=(0, -1) mods=0"}},
      {"relative, under half a pixel: nothing", 0.8F, true, motion(10, 10, 0.4F, -0.3F), {}},
      {"relative, rounds to one pixel", 0.8F, true, motion(10, 5, 0.6F, 0), {"MouseMove pos=(8, 4) delta=(0.8, 0)"}},
      {"relative, rounds to minus two", 0.5F, true, motion(0, 0, 0, -1.6F), {"MouseMove pos=(0, 0) delta=(0, -1)"}},
      {"absolute, under half a pixel still moves", 0.5F, false, motion(2, 2, 0.4F, -0.3F),
       {"MouseMove pos=(1, 1) delta=(0.2, -0.15)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window is shared by the rows, so each one sets both values.
    window->scale = c.scale;
    window->relative = c.relative;
    handleSdlWindowEvent(c.event, domWindow.get());
    EXPECT_EQ(windowLog->take(), c.queued);
  }
}

// Repeats are neither filtered out nor merged: one press and two repeats give three equal lines.
TEST_F(TranslationTest, RepeatedKeyDownsEachQueueAnEvent) {
  SDL_Event repeat = key(SDL_EVENT_KEY_DOWN, SDLK_DOWN, SDL_KMOD_NONE);
  repeat.key.repeat = true;
  handleSdlWindowEvent(key(SDL_EVENT_KEY_DOWN, SDLK_DOWN, SDL_KMOD_NONE), domWindow.get());
  handleSdlWindowEvent(repeat, domWindow.get());
  handleSdlWindowEvent(repeat, domWindow.get());
  EXPECT_EQ(windowLog->take(), std::vector<std::string>(3, "KeyDown key=264 mods=0"));
}

// Walks every code of each range, so a gap or a shift inside a range is caught as well as a wrong
// start.
TEST(SDLKeyTableTest, EveryRowOfTheKeyTable) {
  struct Range {
    SDL_Keycode first;
    // Inclusive; a single key has first equal to last.
    SDL_Keycode last;
    KeyCode mapped;  // of `first`; the others follow in order
  };
  // Ranges work because both sides run in step: 0x63 is two past 0x61 and must give kA + 2, which
  // is 65 + 2 = 67. Keypad 0 has its own row because its code follows keypad 9 instead of
  // preceding keypad 1. Several keys have two rows with different codes for one result, such as
  // left meta. The rows at the end probe codes next to or between the mapped ones.
  const Range ranges[] = {
      {SDLK_BACKSPACE, SDLK_BACKSPACE, KeyCode::kBackspace},
      {SDLK_KP_BACKSPACE, SDLK_KP_BACKSPACE, KeyCode::kBackspace},
      {SDLK_TAB, SDLK_TAB, KeyCode::kTab},
      {SDLK_KP_TAB, SDLK_KP_TAB, KeyCode::kTab},
      {SDLK_RETURN, SDLK_RETURN, KeyCode::kReturn},
      {SDLK_ESCAPE, SDLK_ESCAPE, KeyCode::kEscape},
      {SDLK_SPACE, SDLK_SPACE, KeyCode::kSpace},
      {0x30, 0x39, KeyCode::k0},
      {0x61, 0x7A, KeyCode::kA},
      {0x400000BC, 0x400000C1, KeyCode::kA},  // keypad A to F
      {SDLK_DELETE, SDLK_DELETE, KeyCode::kDelete},
      {0x4000003A, 0x40000045, KeyCode::kF1},
      {0x40000068, 0x40000073, KeyCode::kF13},
      {SDLK_INSERT, SDLK_INSERT, KeyCode::kInsert},
      {SDLK_HOME, SDLK_HOME, KeyCode::kHome},
      {SDLK_PAGEUP, SDLK_PAGEUP, KeyCode::kPgUp},
      {SDLK_END, SDLK_END, KeyCode::kEnd},
      {SDLK_PAGEDOWN, SDLK_PAGEDOWN, KeyCode::kPgDown},
      {SDLK_RIGHT, SDLK_RIGHT, KeyCode::kRight},
      {SDLK_LEFT, SDLK_LEFT, KeyCode::kLeft},
      {SDLK_DOWN, SDLK_DOWN, KeyCode::kDown},
      {SDLK_UP, SDLK_UP, KeyCode::kUp},
      {SDLK_KP_ENTER, SDLK_KP_ENTER, KeyCode::kEnter},
      {0x40000062, 0x40000062, KeyCode::kKp0},
      {0x40000059, 0x40000061, KeyCode::kKp1},
      {SDLK_LCTRL, SDLK_LCTRL, KeyCode::kLCtrl},
      {SDLK_LSHIFT, SDLK_LSHIFT, KeyCode::kLShift},
      {SDLK_LALT, SDLK_LALT, KeyCode::kLAlt},
      {SDLK_LGUI, SDLK_LGUI, KeyCode::kLMeta},
      {0x20000004, 0x20000004, KeyCode::kLMeta},
      {SDLK_RCTRL, SDLK_RCTRL, KeyCode::kRCtrl},
      {SDLK_RSHIFT, SDLK_RSHIFT, KeyCode::kRShift},
      {SDLK_RALT, SDLK_RALT, KeyCode::kRAlt},
      {SDLK_RGUI, SDLK_RGUI, KeyCode::kRMeta},
      {0x20000005, 0x20000005, KeyCode::kRMeta},
      // Outside the table.
      {SDLK_KP_PLUS, SDLK_KP_PLUS, KeyCode::kUnknown},
      {0x41, 0x41, KeyCode::kUnknown},  // capital letters are no keycodes
      {SDLK_CAPSLOCK, SDLK_CAPSLOCK, KeyCode::kUnknown},
      {0x40000074, 0x40000074, KeyCode::kUnknown},  // after F24
      {0x400000C2, 0x400000C2, KeyCode::kUnknown},  // after keypad F
  };
  for (const Range& range : ranges) {
    for (SDL_Keycode code = range.first; code <= range.last; ++code) {
      SCOPED_TRACE(fmt::format("{:#x}", code));
      // Unknown codes share one value, so the offset must not be added for them; a wider unknown
      // range can then be listed too.
      const auto offset = range.mapped == KeyCode::kUnknown ? 0 : code - range.first;
      EXPECT_EQ(backend::toKeyCode(code), static_cast<KeyCode>(static_cast<std::uint32_t>(range.mapped) + offset));
    }
  }
}

// Button indices outside 1 to 5 give kNone. Left and right variants of a modifier fall on one bit,
// and the lock keys add nothing.
TEST(SDLKeyTableTest, ButtonsAndModifierMasks) {
  const std::pair<Uint8, MouseButton> buttons[] = {{1, MouseButton::kLeft},   {2, MouseButton::kMiddle},
                                                   {3, MouseButton::kRight},  {4, MouseButton::kForward},
                                                   {5, MouseButton::kBack},   {9, MouseButton::kNone},
                                                   {0, MouseButton::kNone}};
  for (const auto& [index, expected] : buttons) {
    // Cast because a Uint8 would be streamed as a character.
    EXPECT_EQ(backend::toMouseButton(index), expected) << static_cast<int>(index);
  }
  // The bits add up across kinds: left ctrl 2 and right alt 4 give 6, and in the last row 2 + 1 +
  // 4 + 8 = 15 with caps lock ignored.
  const std::pair<SDL_Keymod, std::uint32_t> masks[] = {
      {SDL_KMOD_RSHIFT, 1},
      {SDL_KMOD_LSHIFT | SDL_KMOD_RSHIFT, 1},
      {SDL_KMOD_LCTRL | SDL_KMOD_RALT, 6},
      {SDL_KMOD_LGUI | SDL_KMOD_RGUI, 8},
      {SDL_KMOD_CAPS, 0},
      {SDL_KMOD_NUM | SDL_KMOD_MODE | SDL_KMOD_SCROLL, 0},
      {SDL_KMOD_RCTRL | SDL_KMOD_LSHIFT | SDL_KMOD_LALT | SDL_KMOD_RGUI | SDL_KMOD_CAPS, 15},
  };
  for (const auto& [mask, bits] : masks) {
    EXPECT_EQ(backend::toKeyModifiers(mask).bits, bits) << fmt::format("{:#x}", mask);
  }
}

using TranslationDeathTest = TranslationTest;

// The pattern is the text of the asserted expression, so renaming that parameter in the
// translation code means changing it here.
TEST_F(TranslationDeathTest, ANullWindowIsAProgrammingError) {
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        handleSdlWindowEvent(ofType(SDL_EVENT_KEY_DOWN), nullptr);
      },
      ::testing::ExitedWithCode(1), "domWindow != nullptr");
}

}  // namespace
}  // namespace fyrne::gui
