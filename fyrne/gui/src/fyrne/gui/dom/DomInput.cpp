/*
 * Turns pointer and key input into element events and keeps hover, press and drag state in
 * m_input, the root's hoverChain and tags on elements. Moves, presses and releases first pass
 * through updateMousePosition, which hit tests from the root and settles leaves, enters and
 * drag-overs, so the press and release handlers aim at the back of a fresh chain. A press names a
 * drag candidate, updateDragStart makes it a drag once the pointer has gone far enough, and
 * endDrag closes it as a drop or a cancel. Listeners may destroy elements, so entities are tested
 * again after sends.
 */
#include <fyrne/Assert.h>
#include <fyrne/gui/DragData.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiClock.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDoubleClickEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseDragDropEvent.h>
#include <fyrne/gui/events/MouseDragEndEvent.h>
#include <fyrne/gui/events/MouseDragEnterEvent.h>
#include <fyrne/gui/events/MouseDragLeaveEvent.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragOverEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/MouseEnterEvent.h>
#include <fyrne/gui/events/MouseLeaveEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>
#include <fyrne/gui/events/PasteClipboardDataEvent.h>

#include "dom/Dom.h"
#include "registry/DomNodeState.h"
#include "registry/DragEnded.h"
#include "registry/DragStarted.h"
#include "registry/DragState.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "registry/RootNodeState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fyrne::gui::detail {

namespace {

// Hit by the hit test in progress: every element on the path from the root to the deepest hit.
struct NewlyHovered {};

// Motion from the press after which a pressed element starts a drag, and after which a second
// press no longer counts as a double click.
constexpr float kDragStartDistance = 1.0f;
constexpr float kClickSlop = 2.0f;

// The larger of the two axis distances, so a threshold forms a square round the press: from (10,
// 10) to (11, 12) it gives max(1, 2) = 2, which already reaches the click slop.
float chebyshev(gfx::Vector2<float> a, gfx::Vector2<float> b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The elements are read column by column, with the translation in e[6] and e[7]. The bottom row is
// left out, so this holds for affine matrices and does no perspective divide.
gfx::Vector2<float> applyMatrix(const gfx::Matrix3& m, gfx::Vector2<float> p) noexcept {
  const auto& e = m.elements;
  return {e[0] * p.x + e[3] * p.y + e[6], e[1] * p.x + e[4] * p.y + e[7]};
}

// The clock counts in seconds; whole nanoseconds let press times be stored and subtracted as
// integers, so 1.5 becomes 1500000000.
long long nowNanoseconds() { return std::llround(guiClockNow() * 1e9); }

// The elements carrying the tag, last first, copied: listeners may change the tags meanwhile.
template <typename Tag, typename... Exclude>
std::vector<GuiEntity> tagged(GuiRegistry& registry) {
  std::vector<GuiEntity> entities;
  registry.view<Tag>(sparseExclude<Exclude...>).each([&](GuiEntity entity) { entities.push_back(entity); });
  return entities;
}

// An entity that an earlier listener destroyed gets no event and yields an empty Element, which
// callers read the same way as an event that nobody took.
template <typename E>
Element send(GuiRegistry& registry, GuiEntity entity, E event) {
  return registry.valid(entity) ? Element{&registry, entity}.dispatchEvent(std::move(event)) : Element{};
}

// A pointer event at the present position and modifiers.
template <typename E>
E pointerEvent(const InputState& input) {
  E event;
  event.pos = input.mousePos;
  event.mods = input.keyMods;
  return event;
}

// A drop-target event of the drag of `dragged`.
template <typename E>
E dragEvent(const InputState& input, const Element& dragged) {
  E event = pointerEvent<E>(input);
  event.data.source = dragged;
  return event;
}

// Made on first use. Callers fetch it after their sends and are done with the reference before the
// next one, since listeners may change the state behind it.
RootNodeState& rootState(GuiRegistry& registry, const Element& root) {
  return registry.get_or_emplace<RootNodeState>(root.entity());
}

}  // namespace

// Searches depth first and leaves in `chain` the event-taking elements from the outermost to the
// deepest hit, so back() is the target. `point` is in the parent's scrolled space. With `siblings`
// set the walk goes from `start` through prev, so a later sibling wins over an earlier one;
// without it just `start` is tested. The first hit ends the search.
bool Dom::hitTest(std::vector<GuiEntity>& chain, GuiEntity start, gfx::Vector2<float> point, bool siblings) {
  GuiRegistry& registry = *m_registry;
  for (GuiEntity entity = start; entity != kNullEntity;
       entity = siblings ? registry.get<DomNodeState>(entity).prev : kNullEntity) {
    // Drops the whole subtree, as children are reached only through their parent.
    if (registry.any_of<Tags::Disabled, Tags::Removed, Tags::Undisplayed, Tags::Invisible>(entity)) {
      continue;
    }
    const Element element{&registry, entity};
    const TransformState& state = element.getTransform();
    const gfx::Vector2<float> size = state.size;
    const gfx::Vector2<float> scroll = state.scrollOffset;
    const bool clips = state.clipsChildren;
    // Undoes the position first, then the transform. With an identity transform, position (40, 20)
    // and point (50, 30), local is (10, 10); a scroll offset of (0, 100) then gives the children
    // the point (10, 110).
    const gfx::Vector2<float> local =
        applyMatrix(gfx::Matrix3::inverted(state.localTransform), {point.x - state.position.x, point.y - state.position.y});

    // An element that fails this cannot be a target itself, but its children still can.
    const bool candidate = registry.any_of<EventSignals, Tags::Focusable>(entity) &&
                           !registry.any_of<Tags::IgnoreMouseEvents>(entity);
    bool hit = false;
    const auto* renderer = registry.try_get<ElementPrototype::Renderer>(entity);
    if (renderer != nullptr && renderer->hitTest != nullptr) {
      hit = renderer->hitTest(element, local);
    } else {
      hit = local.x >= 0.0f && local.x <= size.x && local.y >= 0.0f && local.y <= size.y;
    }
    if (candidate) {
      chain.push_back(entity);
    }
    bool childHit = false;
    // A clipping element that was missed hides its children as well, while the children of a
    // non-clipping one may stick out of its box and are tested even so.
    if (hit || !clips) {
      const gfx::Vector2<float> inner{local.x + scroll.x, local.y + scroll.y};
      const auto* layouter = registry.try_get<ElementPrototype::Layouter>(entity);
      if (layouter != nullptr && layouter->childAt != nullptr) {
        const Element child = layouter->childAt(element, inner);
        childHit = child.isValid() && hitTest(chain, child.entity(), inner, false);
      } else if (const GuiEntity last = registry.get<DomNodeState>(entity).lastChild; last != kNullEntity) {
        childHit = hitTest(chain, last, inner, true);
      }
    }
    // A non-candidate hit without a hit child does not end the search: the point falls through to
    // the sibling before it. With a hit child it gets the hover mark although it is not in the
    // chain.
    if (childHit || (candidate && hit)) {
      ensureTag<NewlyHovered>(registry, entity);
      return true;
    }
    if (candidate) {
      // Descendants that missed have taken their own entries off, so the back is this element
      // again.
      chain.pop_back();
    }
  }
  return false;
}

// Leaves go out first, then enters, drag-overs, the move and the drag motion. If A and B were
// hovered and the test now finds A and C, B hears a leave, C an enter and A neither. In a relative
// drag the pointer stays where it was and only `delta` counts.
void Dom::updateMousePosition(gfx::Vector2<float> position, gfx::Vector2<float> delta) {
  GuiRegistry& registry = *m_registry;
  InputState& input = m_input;
  if (input.dragMode == MouseDragMode::kRelative) {
    position = input.mousePos;
  }
  // A pending hover invalidation counts as motion, so the move event goes out even when the
  // pointer rests.
  const bool moved = position != input.mousePos || m_hoverInvalidated;
  const bool hasMotion = delta != gfx::Vector2<float>{} || m_hoverInvalidated;
  input.mousePos = position;
  m_hoverInvalidated = false;

  std::vector<GuiEntity> chain;
  // A negative coordinate puts the pointer outside: the chain stays empty and what was hovered
  // hears a leave.
  if (position.x >= 0.0f && position.y >= 0.0f) {
    hitTest(chain, m_root.entity(), position, false);
  }
  rootState(registry, m_root).hoverChain = chain;

  if (input.dragging()) {
    FYRNE_ASSERT(input.dragTargetEnt != kNullEntity);
    // Comes before the drag-over branches, so none of their events is sent for a source that has
    // become inert: endDrag resets the mode they test.
    if (Element{&registry, input.dragTargetEnt}.inert()) {
      endDrag(false);
    }
  }

  for (const GuiEntity entity : tagged<Tags::Hovered, NewlyHovered>(registry)) {
    // Leave and enter both change the tag after sending: the element is still tagged while its
    // leave listeners run and not yet tagged during its enter.
    send(registry, entity, pointerEvent<events::MouseLeaveEvent>(input));
    if (registry.valid(entity)) {
      registry.remove<Tags::Hovered>(entity);
    }
  }
  const Element dragged{&registry, input.dragTargetEnt};
  if (input.dragMode == MouseDragMode::kAbsolute) {
    for (const GuiEntity entity : tagged<Tags::DraggedOver, NewlyHovered>(registry)) {
      send(registry, entity, dragEvent<events::MouseDragLeaveEvent>(input, dragged));
      if (registry.valid(entity)) {
        registry.remove<Tags::DraggedOver>(entity);
      }
    }
  }
  for (const GuiEntity entity : tagged<NewlyHovered, Tags::Hovered>(registry)) {
    send(registry, entity, pointerEvent<events::MouseEnterEvent>(input));
    if (registry.valid(entity)) {
      ensureTag<Tags::Hovered>(registry, entity);
    }
  }
  // The marks belong to one hit test; any left over would count as hits in the next.
  registry.clear<NewlyHovered>();

  if (input.dragMode == MouseDragMode::kAbsolute) {
    for (const GuiEntity entity : tagged<Tags::Hovered>(registry)) {
      // Each update asks again whether the element would take the drop, and a valid result means
      // yes. DraggedOver holds the last answer, so the enter and leave below go out only when the
      // answer changes.
      const bool accepted = send(registry, entity, dragEvent<events::MouseDragOverEvent>(input, dragged)).isValid();
      if (!registry.valid(entity)) {
        continue;
      }
      if (accepted && !registry.any_of<Tags::DraggedOver>(entity)) {
        registry.emplace<Tags::DraggedOver>(entity);
        send(registry, entity, dragEvent<events::MouseDragEnterEvent>(input, dragged));
      } else if (!accepted && registry.any_of<Tags::DraggedOver>(entity)) {
        registry.remove<Tags::DraggedOver>(entity);
        send(registry, entity, dragEvent<events::MouseDragLeaveEvent>(input, dragged));
      }
    }
  }

  if (moved) {
    const auto& hovered = rootState(registry, m_root).hoverChain;
    if (!hovered.empty()) {
      events::MouseMoveEvent move;
      move.pos = input.mousePos;
      move.delta = delta;
      send(registry, hovered.back(), move);
    }
    // During a press this still compares with the press before, as handleMouseDown stores the new
    // pressPos later. A second press 2 or more away from the first therefore does not count as a
    // repeat.
    if (chebyshev(input.pressPos, input.mousePos) >= kClickSlop) {
      input.lastClickEnt = kNullEntity;
    }
  }
  if (hasMotion && input.dragging()) {
    if (input.dragMode == MouseDragMode::kRelative) {
      // The pointer is held still in this mode, so the deltas add up: (3, 0) and (2, 1) make (5,
      // 1). In absolute mode a press at (10, 10) and a pointer at (25, 12) make (15, 2).
      input.dragOffset = {input.dragOffset.x + delta.x, input.dragOffset.y + delta.y};
    } else {
      input.dragOffset = {input.mousePos.x - input.pressPos.x, input.mousePos.y - input.pressPos.y};
    }
    events::MouseDragMoveEvent move;
    move.pos = input.mousePos;
    move.delta = delta;
    move.offset = input.dragOffset;
    move.mods = input.keyMods;
    move.mode = input.dragMode;
    move.data.source = Element{&registry, input.dragTargetEnt};
    send(registry, input.dragTargetEnt, move);
  }
}

// Offers the pressed element as a drag source once the pointer is at least 1 away from the press.
// The drag then belongs to whichever element took the start event, which need not be the one
// pressed.
void Dom::updateDragStart() {
  GuiRegistry& registry = *m_registry;
  InputState& input = m_input;
  if (input.dragCandidateEnt == kNullEntity || input.pressedButton == MouseButton::kNone || input.dragging() ||
      chebyshev(input.pressPos, input.mousePos) < kDragStartDistance) {
    return;
  }
  // Taken out before the event, so a press gets one attempt: after a refusal, further motion does
  // not ask again.
  const GuiEntity candidate = std::exchange(input.dragCandidateEnt, kNullEntity);
  if (!registry.valid(candidate)) {
    return;
  }
  const Element element{&registry, candidate};
  const MouseDragMode mode = element.dragMode();
  if (mode == MouseDragMode::kNone) {
    return;
  }
  // Present before the event is sent, so that start listeners find it on the source; it is
  // withdrawn again if nobody takes the drag.
  registry.emplace_or_replace<DragState>(candidate);
  events::MouseDragStartEvent start;
  start.pos = input.mousePos;
  start.button = input.pressedButton;
  start.mods = input.keyMods;
  start.data.source = element;
  const Element taker = element.dispatchEvent(start);
  if (!taker.isValid()) {
    if (registry.valid(candidate)) {
      registry.remove<DragState>(candidate);
    }
    return;
  }
  const GuiEntity target = taker.entity();
  if (target != candidate) {
    // Carried over in a local, so that neither the removal nor the new component can invalidate
    // what is being moved.
    DragState moved;
    if (auto* held = registry.try_get<DragState>(candidate)) {
      moved = std::move(*held);
      registry.remove<DragState>(candidate);
    }
    registry.emplace_or_replace<DragState>(target, std::move(moved));
  }
  ensureTag<Tags::Dragged>(registry, target);
  input.dragTargetEnt = target;
  input.dragOffset = {};
  // A drag breaks the click sequence: the next press on the same element counts from 0.
  input.lastClickEnt = kNullEntity;
  input.dragMode = mode;
  DragStarted started;
  started.mode = mode;
  send(registry, m_root.entity(), started);
}

// Returns whether there was a drag to end. In absolute mode the accepting elements hear a drop, if
// there is one, and then a leave; the source's end event and the root's DragEnded follow. A drop
// that no element accepted still ends with wasCanceled false.
bool Dom::endDrag(bool dropped) {
  GuiRegistry& registry = *m_registry;
  InputState& input = m_input;
  if (!input.dragging()) {
    return false;
  }
  FYRNE_ASSERT(input.dragTargetEnt != kNullEntity);
  const MouseDragMode mode = input.dragMode;
  const GuiEntity target = input.dragTargetEnt;
  if (registry.valid(target)) {
    const Element dragged{&registry, target};
    if (mode == MouseDragMode::kAbsolute) {
      for (const GuiEntity entity : tagged<Tags::DraggedOver>(registry)) {
        if (dropped) {
          send(registry, entity, dragEvent<events::MouseDragDropEvent>(input, dragged));
        }
        send(registry, entity, dragEvent<events::MouseDragLeaveEvent>(input, dragged));
      }
      registry.clear<Tags::DraggedOver>();
    }
    events::MouseDragEndEvent end;
    end.pos = input.mousePos;
    end.offset = input.dragOffset;
    end.mods = input.keyMods;
    end.mode = mode;
    end.data.source = dragged;
    end.wasCanceled = !dropped;
    send(registry, target, end);
    // The drag state stays on the source until its end listeners have run, so they can still read
    // it.
    if (registry.valid(target)) {
      registry.remove<DragState, Tags::Dragged>(target);
    }
  }
  DragEnded ended;
  ended.mode = mode;
  send(registry, m_root.entity(), ended);
  // Reset even when the source was destroyed midway, so that no dead target stays behind in the
  // input state.
  input.dragMode = MouseDragMode::kNone;
  input.dragCandidateEnt = kNullEntity;
  input.dragTargetEnt = kNullEntity;
  return true;
}

void Dom::handleMouseDown(const events::MouseDownEvent& event) {
  GuiRegistry& registry = *m_registry;
  InputState& input = m_input;
  input.keyMods = event.mods;
  updateMousePosition(event.pos, {});
  registry.clear<Tags::Activated>();

  // A press during a drag cancels the drag and is swallowed. With the pressed button cleared, here
  // and when nothing lies under the pointer, the coming release sends neither an up nor a click.
  const bool wasDragging = endDrag(false);
  const auto& chain = rootState(registry, m_root).hoverChain;
  if (wasDragging || chain.empty()) {
    input.lastPressTime = 0;
    input.pressedButton = MouseButton::kNone;
    input.forgetClick();
    return;
  }
  const GuiEntity target = chain.back();
  FYRNE_ASSERT(registry.valid(target));
  // A press outside a pop-up lands on its modal layer, which closes on it.
  const bool onModalLayer = Element{&registry, target}.tag() == "#modal";
  // The release makes a click only on an element that carries this tag, which ties the click to
  // the press.
  ensureTag<Tags::Activated>(registry, target);
  Element{&registry, target}.focus(false);

  const long long now = nowNanoseconds();
  // Timed from press to press, with m_doubleClickTime in seconds: at a limit of 0.5, presses
  // 300000000 ns apart give 0.3 and count as a repeat. Over three quick clicks clickCount runs 0,
  // 1, 2.
  const bool repeat = target == input.lastClickEnt && event.button == input.lastClickButton &&
                      m_doubleClickTime > static_cast<double>(now - input.lastPressTime) / 1e9;
  input.clickCount = repeat ? input.clickCount + 1 : 0;
  input.lastPressTime = now;
  input.dragCandidateEnt = target;
  input.pressedButton = event.button;
  input.pressPos = event.pos;

  events::MouseDownEvent down;
  down.pos = input.mousePos;
  down.button = event.button;
  down.mods = event.mods;
  down.clickCount = input.clickCount;
  send(registry, target, down);
  if (!repeat) {
    input.forgetClick();
  }
  // The layer it closed held the press only to close: the press goes on to what the pointer is
  // over now, so that a click there acts as it would have without the pop-up.
  if (onModalLayer && (!registry.valid(target) || registry.any_of<Tags::Removed>(target))) {
    // The new hit test skips a layer tagged Removed and so reaches what lay beneath. This repeats
    // only while each new target is again a modal layer that its own press closes.
    handleMouseDown(event);
  }
}

// The up event goes to whatever is under the pointer now, but a click also needs the press to have
// landed there and no drag to be running. Pressing on A and releasing on B gives B an up and no
// click.
void Dom::handleMouseUp(const events::MouseUpEvent& event) {
  GuiRegistry& registry = *m_registry;
  InputState& input = m_input;
  input.keyMods = event.mods;
  updateMousePosition(event.pos, {});

  const auto& chain = rootState(registry, m_root).hoverChain;
  bool clicked = false;
  if (!chain.empty() && input.pressedButton != MouseButton::kNone) {
    const GuiEntity target = chain.back();
    FYRNE_ASSERT(registry.valid(target));
    events::MouseUpEvent up;
    up.pos = input.mousePos;
    up.button = event.button;
    up.mods = event.mods;
    send(registry, target, up);
    if (!input.dragging() && registry.valid(target) && registry.any_of<Tags::Activated>(target)) {
      clicked = true;
      events::MouseClickEvent click;
      click.pos = input.mousePos;
      click.button = event.button;
      click.mods = event.mods;
      send(registry, target, click);
      // Tested before this click is recorded below. Only a count of 1 qualifies, so a third quick
      // click, at count 2, sends a click but no second double click.
      if (target == input.lastClickEnt && input.clickCount == 1 && event.button == input.lastClickButton) {
        events::MouseDoubleClickEvent twice;
        twice.pos = input.mousePos;
        twice.button = event.button;
        twice.mods = event.mods;
        send(registry, target, twice);
      }
      input.lastClickButton = event.button;
      input.lastClickEnt = target;
    }
  }
  if (!clicked) {
    input.clickCount = 0;
    input.forgetClick();
  }
  // Has to follow the click test, which needs the drag still running to hold the click back, and
  // precede the reset of pressedButton. Releasing the button that began the drag drops; releasing
  // another one cancels.
  endDrag(input.dragging() && event.button == input.pressedButton);
  input.pressedButton = MouseButton::kNone;
  registry.clear<Tags::Activated>();
}

// The entity may already be gone, so users check it: handleKeyDown directly, dispatchToFocus
// through send.
GuiEntity Dom::focusOrRoot() const {
  const auto* state = m_registry->try_get<RootNodeState>(m_root.entity());
  return state != nullptr && !state->focusChain.empty() ? state->focusChain.back() : m_root.entity();
}

// The focus gets the key first, and the built-in keys act only if no listener took it: Escape
// cancels a drag, Tab moves the focus, backwards with Shift.
void Dom::handleKeyDown(const events::KeyDownEvent& event) {
  GuiRegistry& registry = *m_registry;
  m_input.keyMods = event.mods;
  const GuiEntity target = focusOrRoot();
  if (registry.valid(target) && Element{&registry, target}.dispatchEvent(event).isValid()) {
    return;
  }
  if (event.keyCode == KeyCode::kEscape) {
    endDrag(false);
    return;
  }
  if (event.keyCode != KeyCode::kTab) {
    return;
  }

  // Where the walk starts: the focus, else the element that last asked for it, else the end
  // of the root's children.
  const RootNodeState& state = rootState(registry, m_root);
  const GuiEntity focused = state.focusChain.empty() ? kNullEntity : state.focusChain.back();
  GuiEntity start = kNullEntity;
  if (registry.valid(focused)) {
    start = focused;
  } else if (!state.focusPath.empty()) {
    if (registry.valid(state.focusPath.front())) {
      start = state.focusPath.front();
    } else {
      m_logger->warn("focusRequestChain contained invalid front element");
    }
  } else {
    start = registry.get<DomNodeState>(m_root.entity()).lastChild;
  }
  if (!registry.valid(start)) {
    return;
  }

  const bool backwards = (event.mods.bits & static_cast<std::uint32_t>(KeyModifier::kShift)) != 0;
  const auto next = [&](GuiEntity from) -> GuiEntity {
    const Element at{&registry, from};
    const Element found = backwards ? at.previousFocusable() : at.nextFocusable();
    // The walk hands back a non-stop when it came round without finding one.
    const bool stop = found.isValid() && registry.any_of<Tags::TabFocusable>(found.entity()) && !found.inert();
    return stop ? found.entity() : kNullEntity;
  };
  const GuiEntity first = next(start);
  for (GuiEntity candidate = first; candidate != kNullEntity;) {
    Element element{&registry, candidate};
    // An element may refuse the focus, and then the walk goes on from it.
    if (element.focus(true)) {
      element.scrollIntoView(false);
      return;
    }
    candidate = next(candidate);
    // Ends the walk after one round: with stops A, B and C, focus on A and the others refusing, it
    // tries B and C and returns on reaching A. `first` does the same when the walk began without a
    // focus.
    if (candidate == focused || candidate == first) {
      return;
    }
  }
}

void Dom::dispatchToFocus(const events::PasteClipboardDataEvent& event) {
  send(*m_registry, focusOrRoot(), event);
}

}  // namespace fyrne::gui::detail
