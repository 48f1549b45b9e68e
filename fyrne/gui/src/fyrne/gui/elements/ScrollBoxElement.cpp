/*
 * Builds a scroll view from a wrapper for the content and two bars, each with a thumb that holds a
 * painted body. The scrolled child owns the offset: wheel, keys, middle-button drags, track
 * presses and thumb drags all end in setOffset on it. Its resize and scroll events come back to
 * the listeners here, which show or hide the bars and place the thumbs. The parts find one another
 * by child index, so the order wrapper, vertical bar, horizontal bar that create sets up must not
 * change.
 */
#include "elements/ScrollBoxElement.h"

#include <fyrne/StringId.h>
#include <fyrne/TypeDb.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyRepeat.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/StyleContainer.h>
#include <fyrne/gui/StyleNameSet.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementResizeEvent.h>
#include <fyrne/gui/events/ElementScrollEvent.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseDragEndEvent.h>
#include <fyrne/gui/events/MouseDragMoveEvent.h>
#include <fyrne/gui/events/MouseDragStartEvent.h>
#include <fyrne/gui/events/MouseMoveEvent.h>
#include <fyrne/gui/events/MouseScrollEvent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "fyrne/detail/EnumTable.h"
#include "registry/DragState.h"
#include "registry/EnumTableRegistration.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropChangedConnection.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/ScrollTags.h"
#include "registry/ScrollUpdaterState.h"
#include "registry/ThumbGeometry.h"
#include "fyrne/gui/TransformState.h"
#include "elements/ContainerElement.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;
using ControlMode = ScrollBoxElement::ControlMode;
using Vec = gfx::Vector2<float>;
using Color = gfx::Color4<float>;

// The axis of a bar; each thumb holds its bar's in "scrollbar.dir".
enum class Direction : std::int32_t { kHorizontal = 0, kVertical = 1 };

constexpr std::array<EnumValue<ControlMode>, 2> kControlModeValues{{
    {ControlMode::kDefault, "kDefault"},
    {ControlMode::kNone, "kNone"},
}};
constexpr std::array<EnumValue<Direction>, 2> kDirectionValues{{
    {Direction::kHorizontal, "kHorizontal"},
    {Direction::kVertical, "kVertical"},
}};

// Bars move their content by whole pages; this much more content than viewport shows a bar.
constexpr float kLeastExcess = 0.0001f;

PropType g_smoothScroll;
PropType g_trackStyle;
PropType g_thumbStyle;
PropType g_minThumbSize;
PropType g_barWidth;
PropType g_thumbWidth;
PropType g_transitionTime;
PropType g_control;

template <typename T>
T propOr(const Element& element, PropId id, T fallback) {
  return detail::propOrDefault(element, id).tryConvert<T>().value_or(fallback);
}

// The flag lies behind a pointer, so it can be set through a const event; an event without a flag
// is left alone.
void markHandled(const events::GuiEvent& event) {
  if (event.handledFlag != nullptr) {
    *event.handledFlag = true;
  }
}

// The fallbacks in these readers repeat the defaults given in registerProps, for example 0.15 for
// the transition time and 16 for the smallest thumb. Change both places together.
bool smoothScroll(const Element& element) { return propOr(element, kProp<"scrollbox.smoothScroll">, false); }
float transitionTime(const Element& element) { return propOr(element, kProp<"scrollbox.transitionTime">, 0.15f); }
float minThumbSize(const Element& element) { return propOr(element, kProp<"scrollbox.minThumbSize">, 16.0f); }
float barWidth(const Element& element) { return propOr(element, kProp<"scrollbox.barWidth">, 8.0f); }
ControlMode controlMode(const Element& element) {
  return propOr(element, kProp<"scrollbox.control">, ControlMode::kDefault);
}

// A missing thumb or an unset "scrollbar.dir" counts as horizontal, so the vertical bar depends on
// its set-up storing kVertical on the thumb.
Direction directionOf(const Element& thumb) {
  return thumb.isValid()
             ? thumb.getProp(kProp<"scrollbar.dir">).tryConvert<Direction>().value_or(Direction::kHorizontal)
             : Direction::kHorizontal;
}

Length points(float value) { return Length{value, Length::Unit::kPoints}; }
Length percent(float value) { return Length{value, Length::Unit::kPercentage}; }

// The text goes through Any to use its conversion to StyleNameSet; text that does not convert
// leaves the element with an empty set of names.
void setStyleText(Element element, const std::string& text) {
  element.setStyleNames(Any(text).tryConvert<StyleNameSet>().value_or(StyleNameSet{}));
}

// Allows chains such as childAt(childAt(box, 1), 0) without tests in between: an invalid element,
// an invalid slot or an index past the end gives an invalid Element. The index itself must not be
// negative.
Element childAt(const Element& element, int index) {
  if (!element.isValid()) {
    return {};
  }
  const Element::Slot children = element.domChildren();
  return children.valid() && index < children.size() ? children.at(index) : Element{};
}

// ---- The scrolled element's offsets
// ------------------------------------------------------------

bool scrollable(const Element& element) {
  return element.isValid() && element.registry()->any_of<detail::Tags::Scrollable>(element.entity());
}

Vec currentOffset(const Element& element) { return element.isValid() ? element.getScrollOffset() : Vec{}; }

// Prefers the target of a running smooth scroll to the offset that is set. Wheel and key steps
// build on this value so that quick steps add up: with a target of 40 still being approached, a
// step of 20 leads to 60, while starting from the offset on screen would lose part of the earlier
// step.
Vec pendingOffset(const Element& element) {
  if (!element.isValid()) {
    return {};
  }
  if (const auto* updater = element.registry()->try_get<detail::ScrollUpdaterState>(element.entity())) {
    return updater->target;
  }
  const auto* state = element.registry()->try_get<detail::TransformState>(element.entity());
  return state != nullptr ? state->scrollOffset : Vec{};
}

// Offsets are written nowhere else in this code. An element without the Scrollable tag is left
// alone, and the offset is handed on as computed, without clamping it to rangeOf here.
void setOffset(Element element, Vec offset, bool immediate) {
  if (scrollable(element)) {
    element.setScrollOffset(offset, immediate);
  }
}

// The offset range of an element with size `size` over content `overflow`, per axis.
struct ScrollRange {
  Vec start;
  Vec end;
  Vec span() const { return {end.x - start.x, end.y - start.y}; }
};

// Content that begins before the origin gives a negative start. For a size of 100 and content from
// -20 with a length of 300, the start is min(-20, 0) = -20, the end is max(-20 + 300 - 100, 0) =
// 180 and the span is 200. Content that begins at 0 and fits gives the range 0 to 0.
ScrollRange rangeOf(Vec size, const gfx::Rect<float>& overflow) {
  return {
      {std::min(overflow.xy.x, 0.0f), std::min(overflow.xy.y, 0.0f)},
      {std::max(overflow.xy.x + overflow.wh.x - size.x, 0.0f), std::max(overflow.xy.y + overflow.wh.y - size.y, 0.0f)}};
}

ScrollRange rangeOf(const Element& element) {
  if (!element.isValid()) {
    return {};
  }
  const auto& state = element.getTransform();
  return rangeOf(state.size, state.overflowRect);
}

// The scrolled element below a scroll box: its wrapper's first child.
Element scrolledOf(const Element& scrollBox) { return childAt(childAt(scrollBox, 0), 0); }

// A line of wheel or arrow scrolling: the number of the child's "lineHeight" whatever its unit.
float lineStep(const Element& child) {
  if (!child.isValid()) {
    return 10.0f;
  }
  const std::optional<Length> line = child.getProp(kProp<"lineHeight">).tryConvert<Length>();
  return line ? line->value : 10.0f;
}

// Sets the thumb's share and place on its bar.
void placeThumb(Element thumb, Direction direction, const detail::ThumbGeometry& geometry) {
  if (!thumb.isValid()) {
    return;
  }
  // The geometry is given in fractions of the bar, so a position of 0.25 becomes 25 percent.
  // Percentages keep the thumb in proportion when the bar changes its length.
  if (direction == Direction::kVertical) {
    thumb.setProp(kProp<"top">, Any(percent(geometry.position * 100.0f)));
    thumb.setProp(kProp<"height">, Any(percent(geometry.length * 100.0f)));
  } else {
    thumb.setProp(kProp<"left">, Any(percent(geometry.position * 100.0f)));
    thumb.setProp(kProp<"width">, Any(percent(geometry.length * 100.0f)));
  }
}

// The measures come in as arguments because the listeners hold fresher values in their events: a
// resize brings size and overflow, a scroll brings the offset. A false flag leaves that bar's
// thumb as it was.
void placeThumbs(const Element& scrollBox, Vec size, const gfx::Rect<float>& overflow, Vec offset, bool vertical,
                 bool horizontal) {
  const ScrollRange range = rangeOf(size, overflow);
  const float least = minThumbSize(scrollBox);
  if (vertical) {
    placeThumb(childAt(childAt(scrollBox, 1), 0), Direction::kVertical,
               detail::thumbGeometry(size.y, overflow.wh.y, range.start.y, range.end.y, offset.y, least));
  }
  if (horizontal) {
    placeThumb(childAt(childAt(scrollBox, 2), 0), Direction::kHorizontal,
               detail::thumbGeometry(size.x, overflow.wh.x, range.start.x, range.end.x, offset.x, least));
  }
}

// ---- Scroll bars
// --------------------------------------------------------------------------------

// A bar's page-repeat: the bar and the last pointer position on its track (bar coordinates).
struct JumpRepeatState {
  explicit JumpRepeatState(const Element& bar) : m_scrollBar(bar) {}
  Element m_scrollBar;
  Vec m_pointer{};
};

// A thumb drag: where the pointer and the offset were when it began.
struct ThumbDragState {
  // The element goes unused; the constructor takes it because the state is made through
  // getOrCreateState, like the other states here.
  explicit ThumbDragState(const Element&) {}
  Vec m_startPos{};
  Vec m_startOffset{};
};

// This name ties together the sequence that armRepeat starts, the isPlaying test in onBarMouseMove
// and the stop in onBarStateChange.
constexpr std::string_view kRepeatJump = "repeatJump";

// Holding the track repeats with the key repeat timing found in the registry's context, or with a
// default KeyRepeat when there is none.
KeyRepeat keyRepeatOf(const Element& element) {
  const auto* timing = element.isValid() ? element.registry()->ctx().find<KeyRepeat>() : nullptr;
  return timing != nullptr ? *timing : KeyRepeat{};
}

// Declared ahead because armRepeat and repeatJump refer to each other.
void repeatJump(Element bar);

// Pages again after `seconds` while the bar stays pressed.
void armRepeat(Element bar, float seconds) { bar.sequenceNamed(kRepeatJump).delay(seconds).next().call(&repeatJump); }

// One page towards the pointer along the bar; nothing while the pointer is over the thumb.
float pageStep(const Element& bar, Direction direction, Vec pointer, bool beyondThumbOnly) {
  const Element thumb = childAt(bar, 0);
  const auto& barState = bar.getTransform();
  const Vec thumbPos = thumb.isValid() ? thumb.getTransform().position : Vec{};
  const Vec thumbSize = thumb.isValid() ? thumb.getTransform().size : Vec{};
  const bool vertical = direction == Direction::kVertical;
  // The pointer must be in the bar's local coordinates, since it is compared with the thumb's
  // position inside the bar.
  const float p = vertical ? pointer.y : pointer.x;
  const float start = vertical ? thumbPos.y : thumbPos.x;
  const float page = vertical ? barState.size.y : barState.size.x;
  // Take a bar 200 long with a thumb from 40 to 70. A pointer at 20 gives -200 and one at 90 gives
  // 200. At 50 the result is 0 with beyondThumbOnly, which halts the repeated paging once the
  // thumb has reached the pointer, and 200 without it.
  if (p < start) {
    return -page;
  }
  if (beyondThumbOnly && !(p > start + (vertical ? thumbSize.y : thumbSize.x))) {
    return 0;
  }
  return page;
}

// Starts from the offset on screen, unlike the wheel and the keys, which build on the pending one.
// Smooth scrolling is read from the bar, to which the scroll box forwards that prop.
void pageBy(const Element& bar, Direction direction, float step) {
  const Element scrolled = scrolledOf(bar.parent());
  Vec offset = currentOffset(scrolled);
  (direction == Direction::kVertical ? offset.y : offset.x) += step;
  setOffset(scrolled, offset, !smoothScroll(bar));
}

// Arms itself again even when the step is 0, so moving the pointer further along the track with
// the button still down resumes the paging. The chain ends once the bar is no longer activated.
void repeatJump(Element bar) {
  if (!bar.isValid() || !bar.activated()) {
    return;
  }
  const auto* state = ElementImpl::getState<JumpRepeatState>(bar);
  if (state == nullptr) {
    return;
  }
  const Direction direction = directionOf(childAt(bar, 0));
  if (const float step = pageStep(bar, direction, state->m_pointer, true); step != 0.0f) {
    pageBy(bar, direction, step);
  }
  armRepeat(bar, keyRepeatOf(bar).interval);
}

void onBarMouseDown(const Element& bar, const events::MouseDownEvent& event) {
  // A press whose target is the thumb belongs to dragging and must not page.
  if (event.target != bar) {
    return;
  }
  const Vec pointer = bar.toLocal(event.pos);
  const Direction direction = directionOf(childAt(bar, 0));
  pageBy(bar, direction, pageStep(bar, direction, pointer, false));
  // The pointer has to be stored for the repeat, because repeatJump gives up when the bar has no
  // JumpRepeatState. The first wait uses the longer-term `delay` of the timing; later ones use
  // `interval`.
  ElementImpl::getOrCreateState<JumpRepeatState>(bar).m_pointer = pointer;
  armRepeat(bar, keyRepeatOf(bar).delay);
  markHandled(event);
}

void onBarMouseMove(const Element& bar, const events::MouseMoveEvent& event) {
  // The pointer is followed only while the page repeat is running; other moves over the track stay
  // unhandled.
  if (event.target != bar || !bar.isPlaying(kRepeatJump)) {
    return;
  }
  ElementImpl::getOrCreateState<JumpRepeatState>(bar).m_pointer = bar.toLocal(event.pos);
  markHandled(event);
}

// The "fillColor" that the element's styles give in `states`.
Color styledFill(const Element& element, std::string_view states) {
  // The styles are asked for a named state, not for the one the element is in, so the callers
  // choose which look to fade to.
  const Any& value = detail::orDefault(element.getStyle(states).get(kProp<"fillColor">, false), kProp<"fillColor">);
  return value.tryConvert<Color>().value_or(Color{0, 0, 0, 0});
}

// Sets the colour at once in the element's first frame, else eases to it.
void fadeFill(Element element, const Color& color, bool atOnce, float seconds) {
  if (atOnce) {
    element.setProp(kProp<"fillColor">, Any(color));
  } else {
    element.sequence().animate(kProp<"fillColor">, Any(color), seconds, Tween::kQuad, Ease::kOut);
  }
}

void onBarStateChange(const Element& bar, const events::ElementStateChangeEvent&) {
  // A pressed bar keeps its hover colour even when the pointer has left it.
  const Color color = styledFill(bar, bar.activated() || bar.hovered() ? "hover" : "");
  // Ends the wait that is already armed when the bar is let go, so onBarMouseMove stops following
  // the pointer too.
  if (!bar.activated()) {
    Element(bar).stopSequence(kRepeatJump);
  }
  fadeFill(bar, color, bar.newlyAppended(), transitionTime(bar));
}

// ---- Thumbs
// -------------------------------------------------------------------------------------

void onThumbStateChange(const Element& thumb, const events::ElementStateChangeEvent&) {
  // The body is what gets painted, but hover and press are read from the thumb, since the body
  // takes no pointer events. Being pressed wins over being hovered.
  const Element body = childAt(thumb, 0);
  if (!body.isValid()) {
    return;
  }
  const std::string_view state = thumb.activated() ? "active" : thumb.hovered() ? "hover" : "";
  fadeFill(body, styledFill(body, state), thumb.newlyAppended(), transitionTime(thumb));
}

void onThumbStyleChanged(Element thumb, PropId) {
  setStyleText(childAt(thumb, 0), propOr(thumb, kProp<"scrollbox.thumbStyle">, std::string("scrollbox.thumbStyle")));
}

void onThumbWidthChanged(Element thumb, PropId) {
  Element body = childAt(thumb, 0);
  if (!body.isValid()) {
    return;
  }
  const float width = propOr(thumb, kProp<"scrollbox.thumbWidth">, 4.0f);
  // The thumb width is the thickness across the bar, which is the body's width on a vertical bar
  // and its height on a horizontal one.
  body.setProp(directionOf(thumb) == Direction::kVertical ? kProp<"width"> : kProp<"height">, Any(points(width)));
}

// The element a thumb scrolls: thumb, bar, scroll box, wrapper, scrolled child.
Element scrolledOfThumb(const Element& thumb) { return scrolledOf(thumb.parent().parent()); }

void onThumbDragStart(const Element& thumb, const events::MouseDragStartEvent& event) {
  // Only the left button moves the thumb; the middle button is left to the scroll box's own drag
  // handler.
  if (event.button != MouseButton::kLeft) {
    return;
  }
  const Element scrolled = scrolledOfThumb(thumb);
  const Vec offset = currentOffset(scrolled);
  auto& drag = ElementImpl::getOrCreateState<ThumbDragState>(thumb);
  drag.m_startPos = event.pos;
  drag.m_startOffset = offset;
  // Ends a smooth scroll where it is, so the drag starts from what shows.
  setOffset(scrolled, offset, true);
  markHandled(event);
}

// Computes from the position and offset stored at the start instead of adding up single moves, so
// rounding errors do not gather. With a bar of 200, a thumb of 50 and a span of 600, a pointer 30
// further along adds 600 * 30 / (200 - 50) = 120 to the start offset.
void onThumbDragMove(const Element& thumb, const events::MouseDragMoveEvent& event) {
  const Element scrolled = scrolledOfThumb(thumb);
  const auto& drag = ElementImpl::getOrCreateState<ThumbDragState>(thumb);
  const Element bar = thumb.parent();
  if (!bar.isValid()) {
    return;
  }
  const Vec span = rangeOf(scrolled).span();
  const Vec barSize = bar.getTransform().size;
  const Vec thumbSize = thumb.getTransform().size;
  // Beginning with the current offset keeps the other axis where it is, as only one component is
  // replaced below.
  Vec offset = currentOffset(scrolled);
  // Moving the thumb by the free length of the track moves the offset by the whole span.
  if (directionOf(thumb) == Direction::kHorizontal) {
    // A thumb that fills its track leaves no free length, and the division below needs one greater
    // than zero.
    if (barSize.x <= thumbSize.x) {
      return;
    }
    offset.x = drag.m_startOffset.x - span.x * (drag.m_startPos.x - event.pos.x) / (barSize.x - thumbSize.x);
  } else {
    if (barSize.y <= thumbSize.y) {
      return;
    }
    offset.y = drag.m_startOffset.y - span.y * (drag.m_startPos.y - event.pos.y) / (barSize.y - thumbSize.y);
  }
  setOffset(scrolled, offset, true);
  markHandled(event);
}

void setUpThumbBody(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setRenderer(ContainerElement::backgroundRenderer());
}

void setUpThumb(const ElementPrototype& prototype, detail::GuiEntity);

// Each tag id is computed from the same text that its ElementType carries as a name, so a rename
// has to touch both.
constexpr auto kThumbTag = static_cast<TagId>(StringId{"scrollbox.thumb"}.value);
constexpr auto kThumbBodyTag = static_cast<TagId>(StringId{"scrollbox.thumbBody"}.value);
constexpr auto kVerticalBarTag = static_cast<TagId>(StringId{"scrollbox.verticalScrollbar"}.value);
constexpr auto kHorizontalBarTag = static_cast<TagId>(StringId{"scrollbox.horizontalScrollbar"}.value);

const ElementType kThumbBodyType{kThumbBodyTag, "scrollbox.thumbBody", {}, false, true, &setUpThumbBody};
const ElementType kThumbType{kThumbTag, "scrollbox.thumb", {}, false, true, &setUpThumb};

// The scroll box, its wrapper, the bars and the thumbs lay their children out as flex items.
constexpr ElementPrototype::Layouter kFlexLayouter{.isFlexContainer = true};

void setUpThumb(const ElementPrototype& prototype, detail::GuiEntity) {
  prototype.setLayouter(kFlexLayouter);
  Element thumb = prototype.element();
  thumb.setProp(kProp<"alignItems">, Any(FlexAlign::kCenter));
  const Element::Slot slot = thumb.domChildren();
  if (!slot.valid()) {
    return;
  }
  Element body = Element::create(thumb.registry(), kThumbBodyType, thumb.entity());
  slot.append(body);
  // Makes the pointer hit the thumb beneath, which is the element that carries the drag and state
  // listeners.
  body.setProp(kProp<"pointerEvents">, Any(false));
  body.setProp(kProp<"width">, Any(percent(100)));
  body.setProp(kProp<"height">, Any(percent(100)));
  // Gives a later fade a colour to begin from; onThumbStateChange then sets the styled one.
  body.setProp(kProp<"fillColor">, Any(Color{0, 0, 0, 0}));
  setStyleText(body, "scrollbox.thumbStyle");
  detail::connectPropChanged<&onThumbStyleChanged>(prototype, kProp<"scrollbox.thumbStyle">);
  detail::connectPropChanged<&onThumbWidthChanged>(prototype, kProp<"scrollbox.thumbWidth">);
  detail::EventSignals::connectHandler<events::ElementStateChangeEvent>(thumb, &onThumbStateChange);
  detail::EventSignals::connectHandler<events::MouseDragStartEvent>(thumb, &onThumbDragStart);
  detail::EventSignals::connectHandler<events::MouseDragMoveEvent>(thumb, &onThumbDragMove);
}

void onTrackStyleChanged(Element bar, PropId) {
  setStyleText(bar, propOr(bar, kProp<"scrollbox.trackStyle">, std::string("scrollbox.trackStyle")));
}

// The part common to both bars: the track renderer, the thumb and the listeners.
Element setUpBar(const ElementPrototype& prototype) {
  Element bar = prototype.element();
  prototype.setLayouter(kFlexLayouter);
  prototype.setRenderer(ContainerElement::backgroundRenderer());
  Element thumb;
  if (const Element::Slot slot = bar.domChildren(); slot.valid()) {
    thumb = Element::create(bar.registry(), kThumbType, bar.entity());
    slot.append(thumb);
  }
  thumb.setProp(kProp<"dragMode">, Any(MouseDragMode::kAbsolute));
  // Second step of the forwarding chain: the scroll box hands these props to the bar in
  // forwardProps, and the bar hands them on to the thumb, whose handlers apply them to the body.
  if (thumb.isValid() && thumb != bar) {
    static constexpr std::array<PropId, 2> kThumbProps{kProp<"scrollbox.thumbStyle">, kProp<"scrollbox.thumbWidth">};
    bar.forward(kThumbProps, thumb);
  }
  detail::connectPropChanged<&onTrackStyleChanged>(prototype, kProp<"scrollbox.trackStyle">);
  detail::EventSignals::connectHandler<events::ElementStateChangeEvent>(bar, &onBarStateChange);
  detail::EventSignals::connectHandler<events::MouseDownEvent>(bar, &onBarMouseDown);
  detail::EventSignals::connectHandler<events::MouseMoveEvent>(bar, &onBarMouseMove);
  bar.setProp(kProp<"position">, Any(Position::kAbsolute));
  setStyleText(bar, "scrollbox.trackStyle");
  setStyleText(thumb, "scrollbox.thumbStyle");
  prototype.setDefaultSlot({});
  return thumb;
}

void onVerticalBarWidthChanged(Element bar, PropId) {
  bar.setWidth(points(propOr(bar, kProp<"scrollbox.barWidth">, 8.0f)));
}

void onHorizontalBarWidthChanged(Element bar, PropId) {
  bar.setHeight(points(propOr(bar, kProp<"scrollbox.barWidth">, 8.0f)));
}

void setUpVerticalBar(const ElementPrototype& prototype, detail::GuiEntity) {
  Element thumb = setUpBar(prototype);
  detail::connectPropChanged<&onVerticalBarWidthChanged>(prototype, kProp<"scrollbox.barWidth">);
  Element bar = prototype.element();
  // The left inset stays open so that the width decides it, while zero insets at the top, right
  // and bottom hold the bar to the right edge over the full height.
  bar.setInsets(std::nullopt, points(0), points(0), points(0));
  bar.setWidth(points(8));
  thumb.setProp(kProp<"top">, Any(points(0)));
  thumb.setHeight(percent(100));
  thumb.setProp(kProp<"scrollbar.dir">, Any(Direction::kVertical));
}

void setUpHorizontalBar(const ElementPrototype& prototype, detail::GuiEntity) {
  Element thumb = setUpBar(prototype);
  detail::connectPropChanged<&onHorizontalBarWidthChanged>(prototype, kProp<"scrollbox.barWidth">);
  Element bar = prototype.element();
  // Here the top inset stays open and the height decides it, which holds the bar to the bottom
  // edge over the full width.
  bar.setInsets(points(0), std::nullopt, points(0), points(0));
  bar.setHeight(points(8));
  thumb.setProp(kProp<"left">, Any(points(0)));
  thumb.setWidth(percent(100));
  thumb.setProp(kProp<"scrollbar.dir">, Any(Direction::kHorizontal));
}

const ElementType kVerticalBarType{kVerticalBarTag, "scrollbox.verticalScrollbar", {}, false, true, &setUpVerticalBar};
const ElementType kHorizontalBarType{kHorizontalBarTag,  "scrollbox.horizontalScrollbar", {}, false, true,
                                     &setUpHorizontalBar};

// ---- The scroll box's listeners
// -----------------------------------------------------------------

void onChildResize(const Element& child, const events::ElementResizeEvent& event) {
  // parent() is taken to be the scroll box itself, although the child sits among the wrapper's DOM
  // children.
  const Element scrollBox = child.parent();
  const float seconds = transitionTime(scrollBox);
  // Content 500 high in a view of 300 exceeds it by 200 and needs a bar; equal sizes give 0, which
  // stays below kLeastExcess and shows none.
  const auto needed = [](float content, float size) { return content - size >= kLeastExcess; };
  const bool vertical = needed(event.overflow.wh.y, event.size.y);
  const bool horizontal = needed(event.overflow.wh.x, event.size.x);
  // With both bars showing, each stops short of the shared corner by the bar width: at 8 points
  // the vertical bar gets a bottom margin of 8 and the horizontal one a right margin of 8. A bar
  // on its own gets 0 and uses the whole edge.
  const float corner = vertical && horizontal ? barWidth(scrollBox) : 0.0f;
  const auto showBar = [&](Element bar, bool shown, PropId margin) {
    if (!bar.isValid()) {
      return;
    }
    // A margin animation from an earlier resize could otherwise still be heading for the old
    // corner size.
    bar.stopSequences();
    bar.setProp(kProp<"display">, Any(shown ? Display::kFlex : Display::kNone));
    // An interpolation needs a value to start from.
    if (bar.getProp(margin).empty()) {
      bar.setProp(margin, Any(points(0)));
    }
    bar.sequence().animate(margin, Any(points(corner)), seconds, Tween::kQuad, Ease::kOut);
  };
  showBar(childAt(scrollBox, 1), vertical, kProp<"marginBottom">);
  showBar(childAt(scrollBox, 2), horizontal, kProp<"marginRight">);
  placeThumbs(scrollBox, event.size, event.overflow, currentOffset(child), vertical, horizontal);
}

// Passes true for both axes without asking which bars show: placing a thumb inside a bar whose
// "display" is none has no visible effect. The offset is taken from the event, the sizes from the
// child's transform.
void onChildScroll(const Element& child, const events::ElementScrollEvent& event) {
  const auto& state = child.getTransform();
  placeThumbs(child.parent(), state.size, state.overflowRect, event.childOffset, true, true);
}

void onChildAppended(Element scrollBox, Element child, int) {
  const Element wrapper = childAt(scrollBox, 0);
  // The child arrives last: the one before it gives way.
  if (wrapper.isValid() && wrapper.domChildren().size() > 1) {
    wrapper.domChildren().at(0).removeFromParent();
  }
  if (!child.isValid()) {
    return;
  }
  // The child becomes the scrolling element itself. Shrinking and growing let it take the size of
  // the view, so that its content overflows it instead of the child overflowing the box.
  child.setProp(kProp<"overflow">, Any(Overflow::kScroll));
  child.setProp(kProp<"flexShrink">, Any(1.0f));
  child.setProp(kProp<"flexGrow">, Any(1.0f));
  detail::EventSignals::connectHandler<events::ElementResizeEvent>(child, &onChildResize);
  detail::EventSignals::connectHandler<events::ElementScrollEvent>(child, &onChildScroll);
}

// Takes off the two listeners that onChildAppended put on, so a child that has moved elsewhere no
// longer drives these bars. The overflow and flex props set on it stay.
void onChildRemoved(Element, Element child, int) {
  detail::EventSignals::disconnectHandler<events::ElementResizeEvent>(child, &onChildResize);
  detail::EventSignals::disconnectHandler<events::ElementScrollEvent>(child, &onChildScroll);
}

void onMouseScroll(const Element& scrollBox, const events::MouseScrollEvent& event) {
  // With another control mode the event stays unhandled and is not used here.
  if (controlMode(scrollBox) != ControlMode::kDefault) {
    return;
  }
  const Element child = scrolledOf(scrollBox);
  const float step = lineStep(child);
  const Vec pending = pendingOffset(child);
  // With a pending y of 40, a line of 20 and a wheel delta of 2, the new y is 40 + 20 * 2 = 80.
  setOffset(child, {pending.x + step * event.delta.x, pending.y + step * event.delta.y}, !smoothScroll(scrollBox));
  // Handled even when nothing moved, so an outer scroll box stays where it is.
  markHandled(event);
}

void onKeyDown(const Element& scrollBox, const events::KeyDownEvent& event) {
  if (controlMode(scrollBox) == ControlMode::kNone) {
    return;
  }
  const Element child = scrolledOf(scrollBox);
  const Vec p = pendingOffset(child);
  const float step = lineStep(child);
  const float page = scrollBox.getRect(BoxKind::kBorder).wh.y;
  // Compares the whole modifier set, so Ctrl held together with Shift does not count as Ctrl here.
  const bool ctrl = event.mods.bits == static_cast<std::uint32_t>(KeyModifier::kCtrl);
  Vec next = p;
  switch (event.keyCode) {
    case KeyCode::kRight: next.x += step; break;
    case KeyCode::kLeft: next.x -= step; break;
    case KeyCode::kDown: next.y += step; break;
    case KeyCode::kUp: next.y -= step; break;
    case KeyCode::kPgDown: next.y += page; break;
    case KeyCode::kPgUp: next.y -= page; break;
    // Home and End work along x, or along y with Ctrl. For a range from -20 to 180 on both axes,
    // Home sets x to -20 and Ctrl+End sets y to 180, while the other axis keeps its pending value.
    case KeyCode::kHome: (ctrl ? next.y : next.x) = ctrl ? rangeOf(child).start.y : rangeOf(child).start.x; break;
    case KeyCode::kEnd: (ctrl ? next.y : next.x) = ctrl ? rangeOf(child).end.y : rangeOf(child).end.x; break;
    // Returning before markHandled leaves other keys unhandled.
    default: return;
  }
  setOffset(child, next, !smoothScroll(scrollBox));
  markHandled(event);
}

constexpr auto kStartOffsetKey = StringId{"startOffset"}.value;

// The start offset of a middle-button drag is kept in the DragState of the dragged element, which
// is where onMouseDragStart writes it and onMouseDragMove finds it again. An invalid source or one
// without that state gives null.
detail::DragState* dragStateOf(const DragData& data) {
  const Element& dragged = data.source;
  return dragged.isValid() ? dragged.registry()->try_get<detail::DragState>(dragged.entity()) : nullptr;
}

void onMouseDragStart(const Element& scrollBox, const events::MouseDragStartEvent& event) {
  if (event.button != MouseButton::kMiddle) {
    return;
  }
  Element box = scrollBox;
  // Shift must be the only modifier to select the relative mode. The mode is written at the start
  // of each middle-button drag, so the choice made for an earlier one does not carry over.
  const bool shiftOnly = event.mods.bits == static_cast<std::uint32_t>(KeyModifier::kShift);
  box.setProp(kProp<"dragMode">, Any(shiftOnly ? MouseDragMode::kRelative : MouseDragMode::kAbsolute));
  box.setProp(kProp<"cursor">, Any(MouseCursor::kMove));
  if (auto* drag = dragStateOf(event.data)) {
    drag->set(kStartOffsetKey, Any(currentOffset(scrolledOf(scrollBox))));
  }
  markHandled(event);
}

void onMouseDragMove(const Element& scrollBox, const events::MouseDragMoveEvent& event) {
  const auto* drag = dragStateOf(event.data);
  const Any* held = drag != nullptr ? drag->find(kStartOffsetKey) : nullptr;
  const Vec start = held != nullptr ? held->tryConvert<Vec>().value_or(Vec{}) : Vec{};
  // The drag distance is subtracted so that the content follows the pointer: from a start offset
  // of 100, a drag of 30 leads to 70. The step is immediate, as easing would make the content
  // trail behind.
  setOffset(scrolledOf(scrollBox), {start.x - event.offset.x, start.y - event.offset.y}, true);
}

// Undoes the cursor that onMouseDragStart set.
void onMouseDragEnd(const Element& scrollBox, const events::MouseDragEndEvent&) {
  Element(scrollBox).setProp(kProp<"cursor">, Any(MouseCursor::kNone));
}

// The bar props that a scroll box's props and styles hand to its bars.
void forwardProps(Element scrollBox, const Element& bar) {
  // "scrollbox.minThumbSize" and "scrollbox.control" are not in this list because placeThumbs and
  // the input handlers read them from the scroll box itself.
  static constexpr std::array<PropId, 6> kBarProps{kProp<"scrollbox.trackStyle">,     kProp<"scrollbox.thumbStyle">,
                                                   kProp<"scrollbox.barWidth">,       kProp<"scrollbox.thumbWidth">,
                                                   kProp<"scrollbox.transitionTime">, kProp<"scrollbox.smoothScroll">};
  if (scrollBox.isValid() && bar.isValid() && scrollBox != bar) {
    scrollBox.forward(kBarProps, bar);
  }
}

}  // namespace

void ScrollBoxElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  Element box = prototype.element();
  prototype.setLayouter(kFlexLayouter);
  box.setProp(kProp<"tabIndex">, Any(std::int32_t{-1}));
  box.setProp(kProp<"overflow">, Any(Overflow::kHidden));
  Element wrapper;
  Element vertical;
  Element horizontal;
  if (const Element::Slot slot = box.domChildren(); slot.valid()) {
    const ElementType& plain = GuiDb::instance().getElementType(static_cast<TagId>(StringId{"element"}.value));
    wrapper = Element::create(box.registry(), plain, box.entity());
    if (wrapper.isValid()) {
      ElementPrototype(wrapper, plain).setLayouter(kFlexLayouter);
    }
    slot.append(wrapper);
    // An element with display contents makes no box of its own, so the scrolled child is laid out
    // as if it were a direct flex item of the scroll box, while the wrapper still holds index 0.
    wrapper.setProp(kProp<"display">, Any(Display::kContents));
    // The vertical bar is appended before the horizontal one, which gives them the child indices 1
    // and 2 that placeThumbs and the accessors count on.
    for (auto [bar, type] : {std::pair{&vertical, &kVerticalBarType}, std::pair{&horizontal, &kHorizontalBarType}}) {
      *bar = Element::create(box.registry(), *type, box.entity());
      FYRNE_ASSERT(bar->isValid(), "Tried to construct invalid ElementPrototype!");
      slot.append(*bar);
      // A bar stays hidden until onChildResize finds that the content exceeds the view.
      bar->setProp(kProp<"display">, Any(Display::kNone));
    }
  }
  detail::EventSignals::connectHandler<events::MouseDragStartEvent>(box, &onMouseDragStart);
  detail::EventSignals::connectHandler<events::MouseDragMoveEvent>(box, &onMouseDragMove);
  detail::EventSignals::connectHandler<events::MouseDragEndEvent>(box, &onMouseDragEnd);
  detail::EventSignals::connectHandler<events::MouseScrollEvent>(box, &onMouseScroll);
  detail::EventSignals::connectHandler<events::KeyDownEvent>(box, &onKeyDown);
  auto appended = prototype.onChildAppended();
  // Removing the handler before adding it keeps a repeated set-up from connecting it twice; the
  // same goes for the removal handler below.
  appended.disconnect<&onChildAppended>();
  appended.connect<&onChildAppended>();
  auto removed = prototype.onChildRemoved();
  removed.disconnect<&onChildRemoved>();
  removed.connect<&onChildRemoved>();
  forwardProps(box, vertical);
  forwardProps(box, horizontal);
  // Comes after the wrapper and the bars are in the box's own DOM children. Content added later
  // belongs in the wrapper, where scrolledOf looks for it.
  prototype.setDefaultSlot(wrapper);
  // The style name is taken from the prototype's type and not written out, so another type that
  // uses this set-up gets a style of its own name.
  if (!prototype.type().name.empty()) {
    box.appendStyle(prototype.type().name);
  }
}

void ScrollBoxElement::registerProps() {
  registerPropType<bool>(g_smoothScroll, "scrollbox.smoothScroll", false);
  // The two style props default to their own names, the same names that the set-up functions write
  // on the track and the thumb body. A style defined under such a name therefore applies without
  // the prop being set.
  registerPropType<std::string>(g_trackStyle, "scrollbox.trackStyle", std::string("scrollbox.trackStyle"));
  registerPropType<std::string>(g_thumbStyle, "scrollbox.thumbStyle", std::string("scrollbox.thumbStyle"));
  registerPropType<float>(g_minThumbSize, "scrollbox.minThumbSize", 16.0f);
  registerPropType<float>(g_barWidth, "scrollbox.barWidth", 8.0f);
  registerPropType<float>(g_thumbWidth, "scrollbox.thumbWidth", 4.0f);
  registerPropType<float>(g_transitionTime, "scrollbox.transitionTime", 0.15f);
  registerPropType<ControlMode>(g_control, "scrollbox.control", ControlMode::kDefault);
}

void ScrollBoxElement::registerTypes(TypeDb& db) {
  detail::registerEnumTable<kControlModeValues>(db, "ScrollBoxControlMode");
  detail::registerEnumTable<kDirectionValues>(db, "ScrollBarDirection");
}

// These accessors rely on the child order made in create; a part that is absent comes back as an
// invalid Element.
Element ScrollBoxElement::scrolledChild(const Element& scrollBox) { return scrolledOf(scrollBox); }
Element ScrollBoxElement::verticalBar(const Element& scrollBox) { return childAt(scrollBox, 1); }
Element ScrollBoxElement::horizontalBar(const Element& scrollBox) { return childAt(scrollBox, 2); }

}  // namespace fyrne::gui
