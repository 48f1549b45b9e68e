#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/KeyRepeat.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseScrollEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "registry/ScrollUpdaterState.h"
#include "fyrne/gui/TransformState.h"
#include "elements/ScrollBoxElement.h"
#include "support/AnimationFrame.h"
#include "support/TestRenderContext.h"
#include "support/ViewElementFixture.h"

namespace fyrne::gui {
namespace {

using testing::kViewProp;
using testing::kViewTag;
using Unit = Length::Unit;
using Vec = gfx::Vector2<float>;
using Color = gfx::Color4<float>;

constexpr float kFrame = 0.05f;

KeyModifierState modifiers(std::initializer_list<KeyModifier> keys) {
  KeyModifierState state;
  for (KeyModifier key : keys) {
    state.bits |= static_cast<std::uint32_t>(key);
  }
  return state;
}

// Scroll boxes under the body of a DOM whose frames last kFrame seconds, driven through the DOM's
// pointer and key input.
class ScrollBoxTest : public testing::ViewElementTest {
protected:
  void SetUp() override {
    ViewElementTest::SetUp();
    startGui();
    dom = std::make_unique<detail::Dom>(host().system().context(), &gfx);
    dom->setViewport({400, 300}, 1.0f);
    Document(*dom).createDefaultStyles();
  }

  // A scroll box of `size` at the body's top left.
  Element addScrollBox(const Element& parent, Vec size) {
    Element box = add(parent, kViewTag<"scrollbox">);
    box.setWidth(Length{size.x, Unit::kPoints});
    box.setHeight(Length{size.y, Unit::kPoints});
    box.setProp(kViewProp<"flexShrink">, Any(0.0f));
    return box;
  }
  // A plain element under `parent` that lays its children out as flex items.
  Element addFlex(const Element& parent) {
    Element element = Element::create(&dom->registry(), kViewTag<"element">);
    ElementPrototype(element, GuiDb::instance().getElementType(kViewTag<"element">))
        .setLayouter(ElementPrototype::Layouter{.isFlexContainer = true});
    parent.children().append(element);
    return element;
  }
  // A scrolled child appended to the box, a flex container holding one item of `extent`.
  Element addContent(const Element& box, Vec extent) {
    Element child = addFlex(box);
    Element item = addItem(child, extent.y, extent.x);
    item.setProp(kViewProp<"flexShrink">, Any(0.0f));
    return child;
  }
  void frames(int count = 1, float seconds = kFrame) {
    for (int i = 0; i < count; ++i) {
      testing::stepFrame(*dom, seconds);
    }
  }

  static Vec pending(const Element& child) {
    if (const auto* updater = child.registry()->try_get<detail::ScrollUpdaterState>(child.entity())) {
      return updater->target;
    }
    return child.getScrollOffset();
  }
  static Display displayOf(const Element& element) {
    return element.getProp(kViewProp<"display">).tryConvert<Display>().value_or(Display::kFlex);
  }
  static float lengthOf(const Element& element, PropId id) {
    return element.getProp(id).tryConvert<Length>().value_or(Length{-1, Unit::kUndefined}).value;
  }
  static Color fillOf(const Element& element) {
    return element.getProp(kViewProp<"fillColor">).tryConvert<Color>().value_or(Color{-1, -1, -1, -1});
  }

  void move(Vec to) {
    const Vec from = dom->mousePosition();
    dom->updateMousePosition(to, {to.x - from.x, to.y - from.y});
    dom->updateDragStart();
  }
  void press(Vec at, MouseButton button = MouseButton::kLeft, KeyModifierState mods = {}) {
    move(at);
    events::MouseDownEvent event;
    event.pos = at;
    event.button = button;
    event.mods = mods;
    dom->handleMouseDown(event);
  }
  void release(Vec at, MouseButton button = MouseButton::kLeft) {
    events::MouseUpEvent event;
    event.pos = at;
    event.button = button;
    dom->handleMouseUp(event);
  }
  // A wheel turn dispatched on `over`; whether a listener handled it.
  static bool wheel(const Element& over, Vec delta) {
    events::MouseScrollEvent event;
    event.delta = delta;
    return over.dispatchEvent(event).isValid();
  }
  static bool key(const Element& on, KeyCode code, KeyModifierState mods = {}) {
    events::KeyDownEvent event;
    event.keyCode = code;
    event.mods = mods;
    return on.dispatchEvent(event).isValid();
  }

  testing::TestRenderContext gfx;
};

TEST_F(ScrollBoxTest, ControlModeConvertsFromTextAndNumbers) {
  using Mode = ScrollBoxElement::ControlMode;
  struct Case {
    Any value;
    std::optional<Mode> expected;
  };
  const Case cases[] = {
      {Any(std::string("kNone")), Mode::kNone},      {Any(std::string("none")), Mode::kNone},
      {Any(std::string("DEFAULT")), Mode::kDefault}, {Any(std::string("1")), Mode::kNone},
      {Any(std::string("2")), std::nullopt},         {Any(std::string("nothing")), std::nullopt},
      {Any(std::int32_t{0}), Mode::kDefault},        {Any(1LL), Mode::kNone},
      {Any(std::int32_t{5}), std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].value.tryConvert<Mode>(), cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(Any(Mode::kNone).tryConvert<std::string>(), "kNone");
  EXPECT_EQ(Any(static_cast<Mode>(7)).tryConvert<std::string>(), "7");
}

TEST_F(ScrollBoxTest, BarsFollowTheContentExtent) {
  struct Case {
    const char* name;
    Vec extent;
    Display vertical;
    Display horizontal;
  };
  const Case cases[] = {
      {"fits", {150, 80}, Display::kNone, Display::kNone},
      {"exactly the box", {200, 100}, Display::kNone, Display::kNone},
      {"taller by less than 0.0001", {200, 100.00005f}, Display::kNone, Display::kNone},
      {"taller", {150, 400}, Display::kFlex, Display::kNone},
      {"wider", {500, 80}, Display::kNone, Display::kFlex},
      {"taller and wider", {500, 400}, Display::kFlex, Display::kFlex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body().children().clear();
    Element box = addScrollBox(body(), {200, 100});
    addContent(box, c.extent);
    frames(5);
    const Element vertical = ScrollBoxElement::verticalBar(box);
    const Element horizontal = ScrollBoxElement::horizontalBar(box);
    EXPECT_EQ(displayOf(vertical), c.vertical);
    EXPECT_EQ(displayOf(horizontal), c.horizontal);
    const float corner = c.vertical == Display::kFlex && c.horizontal == Display::kFlex ? 8.0f : 0.0f;
    EXPECT_FLOAT_EQ(lengthOf(vertical, kViewProp<"marginBottom">), corner);
    EXPECT_FLOAT_EQ(lengthOf(horizontal, kViewProp<"marginRight">), corner);
  }
}

TEST_F(ScrollBoxTest, CornerMarginsEaseToTheBarWidth) {
  Element box = addScrollBox(body(), {200, 100});
  box.setProp(kViewProp<"scrollbox.barWidth">, Any(12.0f));
  box.setProp(kViewProp<"scrollbox.transitionTime">, Any(0.2f));
  Element child = addContent(box, {150, 400});
  frames(5);
  const Element vertical = ScrollBoxElement::verticalBar(box);
  ASSERT_EQ(displayOf(vertical), Display::kFlex);
  EXPECT_FLOAT_EQ(lengthOf(vertical, kViewProp<"marginBottom">), 0.0f);

  // Wider too: both margins go to 12 over 0.2 s, quadratic, easing out.
  child.children().front().setWidth(Length{500, Unit::kPoints});
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    frames();
    seen.push_back(lengthOf(vertical, kViewProp<"marginBottom">));
  }
  const Element horizontal = ScrollBoxElement::horizontalBar(box);
  EXPECT_EQ(displayOf(horizontal), Display::kFlex);
  EXPECT_FLOAT_EQ(lengthOf(horizontal, kViewProp<"marginRight">), 12.0f);
  // One frame after the resize the animation starts; quarter, half and three quarters of the time
  // give 12 * (1 - (1 - t)^2).
  const std::vector<float> expected{0.0f, 12.0f * 0.4375f, 12.0f * 0.75f, 12.0f * 0.9375f, 12.0f, 12.0f};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NEAR(seen[i], expected[i], 0.01f) << "frame " << i;
  }
}

TEST_F(ScrollBoxTest, ASecondChildReplacesTheFirst) {
  Element box = addScrollBox(body(), {200, 100});
  const Element first = addContent(box, {150, 400});
  frames(3);
  ASSERT_EQ(displayOf(ScrollBoxElement::verticalBar(box)), Display::kFlex);
  const Element second = addContent(box, {150, 50});
  frames(3);
  EXPECT_EQ(ScrollBoxElement::scrolledChild(box), second);
  EXPECT_FALSE(first.parent().isValid());
  EXPECT_EQ(displayOf(ScrollBoxElement::verticalBar(box)), Display::kNone);
  // The first child, put elsewhere and grown, no longer moves the bars.
  body().children().append(first);
  first.children().front().setHeight(Length{900, Unit::kPoints});
  frames(3);
  EXPECT_EQ(displayOf(ScrollBoxElement::verticalBar(box)), Display::kNone);
  EXPECT_EQ(second.getProp(kViewProp<"overflow">).tryConvert<Overflow>(), Overflow::kScroll);
}

TEST_F(ScrollBoxTest, WheelStepsAreTheChildLineHeight) {
  struct Case {
    const char* name;
    std::optional<Length> lineHeight;
    float step;
  };
  const Case cases[] = {
      {"no line height", std::nullopt, 10},
      {"24 points", Length{24, Unit::kPoints}, 24},
      {"100 %", Length{100, Unit::kPercentage}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    body().children().clear();
    Element box = addScrollBox(body(), {200, 100});
    Element child = addContent(box, {500, 1000});
    if (c.lineHeight) {
      child.setProp(kViewProp<"lineHeight">, Any(*c.lineHeight));
    }
    frames(2);
    child.setScrollOffset({200, 500}, true);
    frames();
    EXPECT_TRUE(wheel(child, {0, -1}));
    EXPECT_EQ(pending(child), (Vec{200, 500 - c.step}));
    EXPECT_TRUE(wheel(child, {1, 0}));
    EXPECT_EQ(pending(child), (Vec{200 + c.step, 500 - c.step}));
  }
}

TEST_F(ScrollBoxTest, SmoothStepsAddToTheTarget) {
  Element box = addScrollBox(body(), {200, 100});
  box.setProp(kViewProp<"scrollbox.smoothScroll">, Any(true));
  const Element child = addContent(box, {150, 1000});
  frames(2);
  EXPECT_TRUE(wheel(child, {0, 1}));
  EXPECT_TRUE(wheel(child, {0, 1}));
  EXPECT_TRUE(key(box, KeyCode::kPgDown));
  EXPECT_EQ(pending(child), (Vec{0, 120}));
  EXPECT_EQ(child.getScrollOffset(), (Vec{0, 0}));
  // The DOM's scroll covers 24 dt of the way each frame.
  frames(1, 0.01f);
  EXPECT_NEAR(child.getScrollOffset().y, 120 * 0.24f, 0.01f);
  EXPECT_TRUE(wheel(child, {0, 1}));
  EXPECT_EQ(pending(child), (Vec{0, 130}));
  frames(20);
  EXPECT_EQ(child.getScrollOffset(), (Vec{0, 130}));
}

TEST_F(ScrollBoxTest, WheelAndKeysOfAnInnerBoxWithoutControlReachTheOuterBox) {
  const Element outer = addScrollBox(body(), {200, 100});
  Element column = addFlex(outer);
  const Element inner = addScrollBox(column, {180, 60});
  const Element innerChild = addContent(inner, {150, 500});
  addItem(column, 400, 150).setProp(kViewProp<"flexShrink">, Any(0.0f));
  frames(3);

  // The inner box at its top: the wheel towards the top is handled there and the outer box stays
  // put.
  EXPECT_TRUE(wheel(innerChild, {0, -1}));
  EXPECT_EQ(column.getScrollOffset(), (Vec{0, 0}));
  // The DOM's scroll update keeps the target inside the range.
  frames();
  EXPECT_TRUE(wheel(innerChild, {0, 1}));
  EXPECT_EQ(innerChild.getScrollOffset(), (Vec{0, 10}));
  EXPECT_EQ(column.getScrollOffset(), (Vec{0, 0}));

  Element(inner).setProp(kViewProp<"scrollbox.control">, Any(ScrollBoxElement::ControlMode::kNone));
  EXPECT_TRUE(wheel(innerChild, {0, 1}));
  EXPECT_TRUE(key(innerChild, KeyCode::kDown));
  EXPECT_EQ(innerChild.getScrollOffset(), (Vec{0, 10}));
  EXPECT_EQ(column.getScrollOffset(), (Vec{0, 20}));

  // The inner box's middle-button pan still works: 10 points up scrolls it 10 down.
  const Vec over = innerChild.toScreen(Vec{50, 30});
  press(over, MouseButton::kMiddle);
  move({over.x, over.y - 5});
  move({over.x, over.y - 10});
  EXPECT_EQ(innerChild.getScrollOffset(), (Vec{0, 20}));
  release({over.x, over.y - 10}, MouseButton::kMiddle);
}

TEST_F(ScrollBoxTest, KeysMoveTheOffset) {
  Element box = addScrollBox(body(), {200, 100});
  Element child = addContent(box, {600, 1000});
  box.setProp(kViewProp<"paddingBottom">, Any(Length{40, Unit::kPoints}));
  frames(3);
  const KeyModifierState ctrl = modifiers({KeyModifier::kCtrl});
  const KeyModifierState ctrlShift = modifiers({KeyModifier::kCtrl, KeyModifier::kShift});
  struct Case {
    const char* name;
    KeyCode code;
    KeyModifierState mods;
    Vec expected;
  };
  // From (100, 300); the child is 60 points high (the box's padding), the box 100: pages are the
  // box's height. The x range ends at 400, the y range at 940.
  const Case cases[] = {
      {"right", KeyCode::kRight, {}, {110, 300}},
      {"left", KeyCode::kLeft, {}, {90, 300}},
      {"down", KeyCode::kDown, {}, {100, 310}},
      {"up", KeyCode::kUp, {}, {100, 290}},
      {"page down", KeyCode::kPgDown, {}, {100, 400}},
      {"page up", KeyCode::kPgUp, {}, {100, 200}},
      {"home", KeyCode::kHome, {}, {0, 300}},
      {"ctrl home", KeyCode::kHome, ctrl, {100, 0}},
      {"ctrl shift home", KeyCode::kHome, ctrlShift, {0, 300}},
      {"end", KeyCode::kEnd, {}, {400, 300}},
      {"ctrl end", KeyCode::kEnd, ctrl, {100, 940}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    child.setScrollOffset({100, 300}, true);
    frames();
    EXPECT_TRUE(key(box, c.code, c.mods));
    EXPECT_EQ(pending(child), c.expected);
  }
  EXPECT_FALSE(key(box, KeyCode::kA));
}

TEST_F(ScrollBoxTest, AMiddleDragPansTheContent) {
  Element box = addScrollBox(body(), {200, 100});
  const Element child = addContent(box, {150, 1000});
  frames(3);
  Element(child).setScrollOffset({0, 200}, true);
  frames();

  press({50, 50}, MouseButton::kMiddle, modifiers({KeyModifier::kShift}));
  move({50, 60});
  EXPECT_EQ(box.getProp(kViewProp<"dragMode">).tryConvert<MouseDragMode>(), MouseDragMode::kRelative);
  release({50, 60}, MouseButton::kMiddle);
  frames();

  press({50, 50}, MouseButton::kMiddle);
  move({50, 51});
  EXPECT_EQ(box.getProp(kViewProp<"dragMode">).tryConvert<MouseDragMode>(), MouseDragMode::kAbsolute);
  EXPECT_EQ(box.getProp(kViewProp<"cursor">).tryConvert<MouseCursor>(), MouseCursor::kMove);
  // 30 points down from the press: the content follows the pointer.
  move({50, 80});
  EXPECT_EQ(child.getScrollOffset(), (Vec{0, 170}));
  release({50, 80}, MouseButton::kMiddle);
  EXPECT_EQ(box.getProp(kViewProp<"cursor">).tryConvert<MouseCursor>(), MouseCursor::kNone);
  frames();

  // A left drag is not the box's: nothing moves.
  const Vec still = child.getScrollOffset();
  press({50, 50});
  move({50, 90});
  EXPECT_EQ(child.getScrollOffset(), still);
  release({50, 90});
}

TEST_F(ScrollBoxTest, BarAndThumbWidthsReachBarsAndBodies) {
  Element box = addScrollBox(body(), {200, 100});
  box.setProp(kViewProp<"scrollbox.barWidth">, Any(12.0f));
  box.setProp(kViewProp<"scrollbox.thumbWidth">, Any(6.0f));
  addContent(box, {500, 400});
  frames(8);
  const Element vertical = ScrollBoxElement::verticalBar(box);
  const Element horizontal = ScrollBoxElement::horizontalBar(box);
  EXPECT_EQ(vertical.getLayoutRect().wh.x, 12.0f);
  EXPECT_EQ(horizontal.getLayoutRect().wh.y, 12.0f);
  const Element verticalBody = vertical.domChildren().front().domChildren().front();
  const Element horizontalBody = horizontal.domChildren().front().domChildren().front();
  EXPECT_EQ(verticalBody.getLayoutRect().wh.x, 6.0f);
  EXPECT_EQ(horizontalBody.getLayoutRect().wh.y, 6.0f);
  // Centred across the bar.
  EXPECT_EQ(verticalBody.getLayoutRect().xy.x, 3.0f);
}

// A scroll box 100 wide and 300 high whose child is 200 high (the box's bottom padding) over 800
// points of content: the vertical bar is 300 long, its thumb 75, the span 600.
class ScrollBarTest : public ScrollBoxTest {
protected:
  void SetUp() override {
    ScrollBoxTest::SetUp();
    box = addScrollBox(body(), {100, 300});
    box.setProp(kViewProp<"paddingBottom">, Any(Length{100, Unit::kPoints}));
    child = addContent(box, {80, 800});
    frames(4);
    bar = ScrollBoxElement::verticalBar(box);
    thumb = bar.domChildren().front();
  }
  Vec barPoint(float y) const { return bar.toScreen(Vec{4, y}); }

  Element box;
  Element child;
  Element bar;
  Element thumb;
};

TEST_F(ScrollBarTest, TheThumbShowsTheViewport) {
  ASSERT_EQ(bar.getLayoutRect().wh.y, 300.0f);
  EXPECT_EQ(thumb.getLayoutRect().wh.y, 75.0f);
  EXPECT_EQ(thumb.getLayoutRect().xy.y, 0.0f);
  child.setScrollOffset({0, 300}, true);
  frames(2);
  // Half the span: half the free track of 225 (the layout rounds to whole points).
  EXPECT_EQ(thumb.getProp(kViewProp<"top">).tryConvert<Length>(), (Length{37.5f, Unit::kPercentage}));
  EXPECT_NEAR(thumb.getLayoutRect().xy.y, 112.5f, 0.5f);
}

TEST_F(ScrollBarTest, PressesOnTheTrackPageByTheBarLength) {
  for (MouseButton button : {MouseButton::kLeft, MouseButton::kRight, MouseButton::kMiddle}) {
    SCOPED_TRACE(static_cast<int>(button));
    child.setScrollOffset({0, 0}, true);
    frames(2);
    press(barPoint(200), button);
    release(barPoint(200), button);
    EXPECT_EQ(child.getScrollOffset(), (Vec{0, 300}));
    frames(2);
    // The thumb moved to 112.5; a press above it goes back.
    press(barPoint(50), button);
    release(barPoint(50), button);
    EXPECT_EQ(child.getScrollOffset(), (Vec{0, 0}));
    frames(2);
  }
}

TEST_F(ScrollBarTest, SmoothPagingEases) {
  box.setProp(kViewProp<"scrollbox.smoothScroll">, Any(true));
  press(barPoint(200));
  release(barPoint(200));
  EXPECT_EQ(pending(child), (Vec{0, 300}));
  frames(1, 0.01f);
  EXPECT_GT(child.getScrollOffset().y, 0.0f);
  EXPECT_LT(child.getScrollOffset().y, 300.0f);
  frames(30);
  EXPECT_EQ(child.getScrollOffset(), (Vec{0, 300}));
}

TEST_F(ScrollBarTest, HoldingTheButtonRepeatsAtTheKeyRepeatTiming) {
  dom->registry().ctx().emplace<KeyRepeat>(KeyRepeat{0.2f, 0.05f});
  Element item = child.children().front();
  item.setHeight(Length{20000, Unit::kPoints});
  frames(3);
  // The thumb is now 16 points (the least); the pointer far below it.
  press(barPoint(250));
  EXPECT_EQ(child.getScrollOffset().y, 300.0f);
  // The times of the pages that follow, in 10 ms frames.
  std::vector<int> pages;
  float last = 300;
  for (int frame = 1; frame <= 40; ++frame) {
    frames(1, 0.01f);
    if (child.getScrollOffset().y != last) {
      last = child.getScrollOffset().y;
      pages.push_back(frame);
    }
  }
  // The first after the delay of 0.2 s, then one per interval of 0.05 s; the wait armed by a
  // page starts in the frame after it, so each step comes one frame late.
  EXPECT_EQ(pages, (std::vector<int>{21, 27, 33, 39}));
  release(barPoint(250));
  frames(10, 0.01f);
  EXPECT_EQ(child.getScrollOffset().y, last);
  EXPECT_FALSE(bar.isPlaying("repeatJump"));
}

TEST_F(ScrollBarTest, TheRepeatPausesUnderTheThumb) {
  dom->registry().ctx().emplace<KeyRepeat>(KeyRepeat{0.1f, 0.05f});
  // Span 600 over a free track of 225: each page of 300 moves the thumb 112.5 points.
  press(barPoint(140));
  frames(10);
  // The thumb reached the pointer after one page (112.5 to 187.5 covers 140) and stays.
  EXPECT_EQ(child.getScrollOffset().y, 300.0f);
  EXPECT_TRUE(bar.isPlaying("repeatJump"));
  release(barPoint(140));
  frames();
  EXPECT_FALSE(bar.isPlaying("repeatJump"));
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesTheOffsetAtOnce) {
  box.setProp(kViewProp<"scrollbox.smoothScroll">, Any(true));
  const Vec start = thumb.toScreen(Vec{4, 30});
  press(start);
  // The drag starts at the first move; the thumb follows from there.
  move({start.x, start.y + 1});
  move({start.x, start.y + 51});
  // 600 x 50 / 225.
  EXPECT_NEAR(child.getScrollOffset().y, 133.333f, 0.01f);
  release({start.x, start.y + 51});
  frames(2);

  const float before = child.getScrollOffset().y;
  const Vec again = thumb.toScreen(Vec{4, 30});
  press(again, MouseButton::kRight);
  move({again.x, again.y + 60});
  EXPECT_EQ(child.getScrollOffset().y, before);
  release({again.x, again.y + 60}, MouseButton::kRight);
}

TEST_F(ScrollBarTest, TrackAndThumbColoursFollowHoverAndPress) {
  const Element thumbBody = thumb.domChildren().front();
  // The first frame set the styles' colours at once.
  EXPECT_EQ(fillOf(bar), (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(fillOf(thumbBody), (Color{0.8f, 0.8f, 0.8f, 0.5f}));

  // Hovering the track eases it to the hover colour over 0.15 s.
  move(barPoint(200));
  std::vector<float> alphas;
  for (int i = 0; i < 5; ++i) {
    frames();
    alphas.push_back(fillOf(bar).a);
  }
  EXPECT_GT(alphas[1], 0.5f);
  EXPECT_LT(alphas[1], 1.0f);
  EXPECT_TRUE(std::ranges::is_sorted(alphas));
  EXPECT_EQ(fillOf(bar), (Color{0, 0, 0, 1}));

  // Hovering and pressing the thumb: its body eases to the hover, then the active colour.
  const Vec onThumb = thumb.toScreen(Vec{4, 30});
  move(onThumb);
  frames(5);
  EXPECT_EQ(fillOf(thumbBody), (Color{0.8f, 0.8f, 0.8f, 0.75f}));
  press(onThumb);
  frames();
  EXPECT_GT(fillOf(thumbBody).a, 0.75f);
  EXPECT_LT(fillOf(thumbBody).a, 1.0f);
  frames(4);
  EXPECT_EQ(fillOf(thumbBody), (Color{0.8f, 0.8f, 0.8f, 1}));
  release(onThumb);
}

}  // namespace
}  // namespace fyrne::gui
