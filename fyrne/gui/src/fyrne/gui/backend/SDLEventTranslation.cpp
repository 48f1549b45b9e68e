/*
 * Translates SDL events into the GUI's own events and queues them; nothing is handled on the spot.
 * Events for a window go to that window's event manager, with positions scaled to GUI units, while
 * those without a window go to the system's. A quit request reaches the system's manager on either
 * path. Events that show the window anew also request a frame before they are translated. The
 * conversions of keys, buttons and modifiers at the end serve the event builders and give a
 * neutral value for input they do not know.
 */
#include "backend/SDLEventTranslation.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>

#include <cmath>
#include <string>

#include "fyrne/Assert.h"
#include "fyrne/EventManager.h"
#include "fyrne/System.h"
#include "fyrne/gui/NativeWindow.h"
#include "dom/DomWindow.h"
#include "registry/FrameRequest.h"
#include "fyrne/gui/events/AppQuitEvent.h"
#include "fyrne/gui/events/DropEnterEvent.h"
#include "fyrne/gui/events/DropFileEvent.h"
#include "fyrne/gui/events/DropLeaveEvent.h"
#include "fyrne/gui/events/DropMoveEvent.h"
#include "fyrne/gui/events/DropTextEvent.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/KeyUpEvent.h"
#include "fyrne/gui/events/MouseDownEvent.h"
#include "fyrne/gui/events/MouseEnterEvent.h"
#include "fyrne/gui/events/MouseLeaveEvent.h"
#include "fyrne/gui/events/MouseMoveEvent.h"
#include "fyrne/gui/events/MouseScrollEvent.h"
#include "fyrne/gui/events/MouseUpEvent.h"
#include "fyrne/gui/events/TextInputEvent.h"
#include "fyrne/gui/events/WindowCloseEvent.h"
#include "fyrne/gui/events/WindowResizeEvent.h"

namespace fyrne::gui::backend {
namespace {

// Relative motion that rounds to less than this on both axes moves nothing.
constexpr float kNoMotion = 0.00001F;

// Both axes take the same factor: (100, 40) at a scale of 0.5 becomes (50, 20).
gfx::Vector2<float> scaled(float x, float y, float scale) { return {x * scale, y * scale}; }

// Where the pointer is in the window now, in GUI units.
gfx::Vector2<float> currentMousePosition(float scale) {
  // SDL reports the pointer relative to the window with mouse focus, in its own window
  // coordinates, hence the scaling.
  gfx::Vector2<float> position;
  SDL_GetMouseState(&position.x, &position.y);
  return scaled(position.x, position.y, scale);
}

// SDL's mouse events carry no modifiers, so the keyboard state at translation time stands in for
// them. Key events bring their own and do not use this.
KeyModifierState currentModifiers() { return toKeyModifiers(SDL_GetModState()); }

// Serves key down and key up alike. A key without a counterpart still gives an event, with
// kUnknown as its code.
template <typename E>
E keyEvent(const SDL_KeyboardEvent& key) {
  E event;
  event.keyCode = toKeyCode(key.key);
  event.mods = toKeyModifiers(key.mod);
  return event;
}

// Serves press and release; the position comes from the SDL event, the modifiers from the current
// keyboard state.
template <typename E>
E buttonEvent(const SDL_MouseButtonEvent& button, float scale) {
  E event;
  event.pos = scaled(button.x, button.y, scale);
  event.button = toMouseButton(button.button);
  event.mods = currentModifiers();
  return event;
}

// SDL's enter and leave events have no coordinates, so the position is asked for here and may be
// later than the crossing itself.
template <typename E>
E crossingEvent(float scale) {
  E event;
  event.pos = currentMousePosition(scale);
  event.mods = currentModifiers();
  return event;
}

// Fills only the position; the caller adds the path or text where the event has one.
template <typename E>
E dropEvent(const SDL_DropEvent& drop, float scale) {
  E event;
  event.pos = scaled(drop.x, drop.y, scale);
  return event;
}

void queueMotion(const SDL_MouseMotionEvent& motion, const NativeWindow& window, float scale, EventManager& events) {
  events::MouseMoveEvent event;
  event.pos = scaled(motion.x, motion.y, scale);
  if (window.isRelativeMouseMode()) {
    // Relative mode reports sub-pixel steps; only whole ones move anything.
    event.delta = scaled(std::round(motion.xrel), std::round(motion.yrel), scale);
    // Steps of 0.4 and -0.3 both round to 0, so no event is queued and the new position goes
    // unreported too. A step of 2.6 counts as 3 before scaling.
    if (std::fabs(event.delta.x) <= kNoMotion && std::fabs(event.delta.y) <= kNoMotion) {
      return;
    }
  } else {
    // Outside relative mode fractions are kept, and an event is queued even when the delta is
    // zero.
    event.delta = scaled(motion.xrel, motion.yrel, scale);
  }
  events.queueEvent(event);
}

// Events after which the window's contents must be presented whole again.
bool showsWindowAnew(std::uint32_t type) {
  // Several of these types have no case in the translation switch, so for them the frame request
  // is the whole effect.
  switch (type) {
    case SDL_EVENT_WINDOW_SHOWN:
    case SDL_EVENT_WINDOW_EXPOSED:
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED:
    case SDL_EVENT_WINDOW_METAL_VIEW_RESIZED:
    case SDL_EVENT_WINDOW_MAXIMIZED:
    case SDL_EVENT_WINDOW_RESTORED:
    case SDL_EVENT_WINDOW_DISPLAY_CHANGED:
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED:
    case SDL_EVENT_WINDOW_ENTER_FULLSCREEN:
    case SDL_EVENT_WINDOW_LEAVE_FULLSCREEN:
      return true;
    default:
      return false;
  }
}

// SDL's quit request, unconfirmed: the GUI module hands it to the main window, which may
// refuse it.
void queueQuit(EventManager& systemEvents) { systemEvents.queueEvent(events::AppQuitEvent{}); }

}  // namespace

// The window must not be null. Each event is translated at most once and types without a case are
// ignored. The order in which events are queued is the order of the calls.
void handleSdlWindowEvent(const SDL_Event& event, detail::DomWindow* domWindow) {
  FYRNE_ASSERT(domWindow != nullptr);
  NativeWindow& window = domWindow->nativeWindow();
  EventManager& events = domWindow->eventManager();
  // Read once, before the switch; the resize case may change the display scale afterwards but does
  // not use this copy.
  const float scale = window.pixelScale();
  // The window's own events that show it anew (exposed, shown, resized) draw it whole; input
  // draws what the elements it changes damage.
  if (showsWindowAnew(event.type)) {
    detail::requestFrame(domWindow->dom().registry());
  }
  switch (event.type) {
    case SDL_EVENT_QUIT:
      // Quitting concerns the whole application, so it goes to the system's manager and not to the
      // window's, which gets the close request below.
      FYRNE_ASSERT(domWindow->systemContext().eventManager != nullptr);
      queueQuit(*domWindow->systemContext().eventManager);
      break;
    case SDL_EVENT_WINDOW_RESIZED:
    case SDL_EVENT_WINDOW_METAL_VIEW_RESIZED:
    case SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED: {
      // Must come first: the size and the scales put into the event are read from the window after
      // this update.
      window.updateDisplayScale();
      events::WindowResizeEvent resize;
      const gfx::Vector2<int> size = window.guiSize();
      resize.size = {static_cast<float>(size.x), static_cast<float>(size.y)};
      resize.displayScale = window.displayScale();
      resize.scale = window.zoom();
      events.queueEvent(resize);
      break;
    }
    case SDL_EVENT_WINDOW_MOUSE_ENTER:
      events.queueEvent(crossingEvent<events::MouseEnterEvent>(scale));
      break;
    case SDL_EVENT_WINDOW_MOUSE_LEAVE:
      events.queueEvent(crossingEvent<events::MouseLeaveEvent>(scale));
      break;
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED:
      events.queueEvent(events::WindowCloseEvent{});
      break;
    case SDL_EVENT_KEY_DOWN:
      events.queueEvent(keyEvent<events::KeyDownEvent>(event.key));
      break;
    case SDL_EVENT_KEY_UP:
      events.queueEvent(keyEvent<events::KeyUpEvent>(event.key));
      break;
    case SDL_EVENT_TEXT_INPUT: {
      events::TextInputEvent text;
      // A null pointer must not reach the string, so it becomes empty text. The drop cases guard
      // their data in the same way.
      text.text = event.text.text != nullptr ? event.text.text : "";
      events.queueEvent(std::move(text));
      break;
    }
    case SDL_EVENT_MOUSE_MOTION:
      queueMotion(event.motion, window, scale, events);
      break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
      events.queueEvent(buttonEvent<events::MouseDownEvent>(event.button, scale));
      break;
    case SDL_EVENT_MOUSE_BUTTON_UP:
      events.queueEvent(buttonEvent<events::MouseUpEvent>(event.button, scale));
      break;
    case SDL_EVENT_MOUSE_WHEEL: {
      events::MouseScrollEvent scroll;
      scroll.pos = scaled(event.wheel.mouse_x, event.wheel.mouse_y, scale);
      // SDL's wheel turns up for positive y; the GUI scrolls content down for positive y.
      scroll.delta = {event.wheel.x, -event.wheel.y};
      scroll.mods = currentModifiers();
      events.queueEvent(scroll);
      break;
    }
    case SDL_EVENT_DROP_FILE: {
      auto drop = dropEvent<events::DropFileEvent>(event.drop, scale);
      drop.path = Path(event.drop.data != nullptr ? event.drop.data : "");
      events.queueEvent(std::move(drop));
      break;
    }
    case SDL_EVENT_DROP_TEXT: {
      auto drop = dropEvent<events::DropTextEvent>(event.drop, scale);
      drop.text = event.drop.data != nullptr ? event.drop.data : "";
      events.queueEvent(std::move(drop));
      break;
    }
    // SDL brackets a set of drops with begin and complete, so the GUI sees enter first, then the
    // files or texts one event each, then leave.
    case SDL_EVENT_DROP_BEGIN:
      events.queueEvent(dropEvent<events::DropEnterEvent>(event.drop, scale));
      break;
    case SDL_EVENT_DROP_COMPLETE:
      events.queueEvent(dropEvent<events::DropLeaveEvent>(event.drop, scale));
      break;
    case SDL_EVENT_DROP_POSITION:
      events.queueEvent(dropEvent<events::DropMoveEvent>(event.drop, scale));
      break;
    default:
      break;
  }
}

// For events that belong to no window. There is no scale to convert with, so drops keep the
// default position of their event type. Everything but quit and the two kinds of drop is ignored.
void handleSdlAppEvent(const SDL_Event& event, System& system) {
  switch (event.type) {
    case SDL_EVENT_QUIT:
      queueQuit(system.eventManager());
      break;
    case SDL_EVENT_DROP_FILE: {
      events::DropFileEvent drop;
      drop.path = Path(event.drop.data != nullptr ? event.drop.data : "");
      system.eventManager().queueEvent(std::move(drop));
      break;
    }
    case SDL_EVENT_DROP_TEXT: {
      events::DropTextEvent drop;
      drop.text = event.drop.data != nullptr ? event.drop.data : "";
      system.eventManager().queueEvent(std::move(drop));
      break;
    }
    default:
      break;
  }
}

// Runs of neighbouring keys are mapped by arithmetic, single keys by the switch.
KeyCode toKeyCode(SDL_Keycode key) {
  // Relies on KeyCode listing each run without gaps and in SDL's order: SDLK_C lies 2 after SDLK_A
  // and so gives kA + 2. Inserting an enumerator inside a run would shift the keys after it.
  const auto offset = [](SDL_Keycode from, KeyCode first, SDL_Keycode k) {
    return static_cast<KeyCode>(static_cast<std::uint32_t>(first) + (k - from));
  };
  if (key >= SDLK_A && key <= SDLK_Z) {
    return offset(SDLK_A, KeyCode::kA, key);
  }
  if (key >= SDLK_0 && key <= SDLK_9) {
    return offset(SDLK_0, KeyCode::k0, key);
  }
  // The keypad's hex letters share the codes of the ordinary letters, so listeners cannot tell
  // them apart.
  if (key >= SDLK_KP_A && key <= SDLK_KP_F) {
    return offset(SDLK_KP_A, KeyCode::kA, key);
  }
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    return offset(SDLK_F1, KeyCode::kF1, key);
  }
  // Separate from the run above because SDL's codes for F13 and up do not follow on from F12.
  if (key >= SDLK_F13 && key <= SDLK_F24) {
    return offset(SDLK_F13, KeyCode::kF13, key);
  }
  // Starts at 1 because SDL places the keypad's 0 after its 9; the switch handles that key.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    return offset(SDLK_KP_1, KeyCode::kKp1, key);
  }
  switch (key) {
    case SDLK_BACKSPACE:
    case SDLK_KP_BACKSPACE:
      return KeyCode::kBackspace;
    case SDLK_TAB:
    case SDLK_KP_TAB:
      return KeyCode::kTab;
    case SDLK_RETURN:
      return KeyCode::kReturn;
    case SDLK_ESCAPE:
      return KeyCode::kEscape;
    case SDLK_SPACE:
      return KeyCode::kSpace;
    case SDLK_DELETE:
      return KeyCode::kDelete;
    case SDLK_INSERT:
      return KeyCode::kInsert;
    case SDLK_HOME:
      return KeyCode::kHome;
    case SDLK_PAGEUP:
      return KeyCode::kPgUp;
    case SDLK_END:
      return KeyCode::kEnd;
    case SDLK_PAGEDOWN:
      return KeyCode::kPgDown;
    case SDLK_RIGHT:
      return KeyCode::kRight;
    case SDLK_LEFT:
      return KeyCode::kLeft;
    case SDLK_DOWN:
      return KeyCode::kDown;
    case SDLK_UP:
      return KeyCode::kUp;
    // Kept distinct from the main return key, unlike the keypad's backspace and tab, which merge
    // with theirs.
    case SDLK_KP_ENTER:
      return KeyCode::kEnter;
    case SDLK_KP_0:
      return KeyCode::kKp0;
    case SDLK_LCTRL:
      return KeyCode::kLCtrl;
    case SDLK_LSHIFT:
      return KeyCode::kLShift;
    case SDLK_LALT:
      return KeyCode::kLAlt;
    case SDLK_LGUI:
    case SDLK_LMETA:
      return KeyCode::kLMeta;
    case SDLK_RCTRL:
      return KeyCode::kRCtrl;
    case SDLK_RSHIFT:
      return KeyCode::kRShift;
    case SDLK_RALT:
      return KeyCode::kRAlt;
    case SDLK_RGUI:
    case SDLK_RMETA:
      return KeyCode::kRMeta;
    // Keys not listed, such as punctuation, end here; the text they type arrives separately as
    // text input.
    default:
      return KeyCode::kUnknown;
  }
}

MouseButton toMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::kLeft;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::kMiddle;
    case SDL_BUTTON_RIGHT:
      return MouseButton::kRight;
    case SDL_BUTTON_X1:
      return MouseButton::kForward;
    case SDL_BUTTON_X2:
      return MouseButton::kBack;
    // Further buttons are not dropped: their events are still queued, with kNone as the button.
    default:
      return MouseButton::kNone;
  }
}

KeyModifierState toKeyModifiers(SDL_Keymod mods) {
  KeyModifierState state;
  // The shift, ctrl, alt and GUI masks each cover the left and right key, so either one sets the
  // bit. With left shift and right ctrl held, the state has kShift and kCtrl. Lock keys such as
  // caps lock are left out.
  const auto set = [&](SDL_Keymod mask, KeyModifier bit) {
    if ((mods & mask) != 0) {
      state.bits |= static_cast<std::uint32_t>(bit);
    }
  };
  set(SDL_KMOD_SHIFT, KeyModifier::kShift);
  set(SDL_KMOD_CTRL, KeyModifier::kCtrl);
  set(SDL_KMOD_ALT, KeyModifier::kAlt);
  set(SDL_KMOD_GUI, KeyModifier::kMeta);
  return state;
}

}  // namespace fyrne::gui::backend
