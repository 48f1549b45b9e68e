/*
 * Checks how sequences of animation steps become prop values over time, by driving whole DOM
 * updates with a chosen frame length. Asking an element for a sequence gives it a runner; an
 * update reaches the steps that are due, runs the calls gathered on the way and then moves the
 * interpolations, and the runner goes once nothing is left to do. The first fixture looks at
 * values: starts, units, durations and curves. The second adds a frame counter and a call log, to
 * pin down the frame in which waits, stops and calls take effect.
 */
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Length.h>

#include "registry/AnimationRunner.h"
#include "registry/ReferenceCountState.h"
#include "registry/YogaNodeState.h"
#include "support/AnimationFrame.h"
#include "support/MotionProps.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::AnimationRunner;
using testing::kBoxTag;
using testing::kProp;
using testing::kRowTag;
using Color = gfx::Color4<float>;
using Unit = Length::Unit;

class AnimationRunnerTest : public testing::PropTest {
protected:
  // Frames are whole DOM updates, timed through the render context.
  void SetUp() override {
    PropTest::SetUp();
    // The DOM gets the address of this fixture's render context, through which `step` times its
    // frames.
    dom = std::make_unique<detail::Dom>(SystemContext{}, &gfx);
    testing::registerMotionProps();
    e = addChild(root(), kBoxTag, "e");
  }
  void TearDown() override {
    // `dom` belongs to a base class and `gfx` to this one, so without the reset the DOM would be
    // destroyed after the render context it points to.
    dom.reset();
    PropTest::TearDown();
  }

  void step(float dt) { testing::stepFrame(*dom, dt); }
  bool animating(const Element& element) { return registry().any_of<AnimationRunner>(element.entity()); }
  // Whether the prop has an interpolation that still runs.
  bool running(PropId id) {
    const auto* runner = registry().try_get<AnimationRunner>(e.entity());
    // An entry can stay in the list with an empty `advance`, which means it has ended, so finding
    // the prop alone is not enough.
    return runner != nullptr && std::ranges::any_of(runner->interpolations, [&](const auto& entry) {
             return entry.prop == id && bool(entry.advance);
           });
  }
  // Reads the value that applies to the element, which is a style's when the element has none of
  // its own.
  template <typename T>
  T prop(PropId id) {
    return e.getProp(id).tryConvert<T>().value();
  }
  float opacity() { return prop<float>(kProp<"opacity">); }

  testing::TestRenderContext gfx;
  Element e;
};

TEST_F(AnimationRunnerTest, HalfASecondAtSixtyFramesGainsAThirtiethPerFrame) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.sequence().animate(kProp<"opacity">, Any(1.0f), 0.5f, Tween::kLin);
  int frames = 0;
  float previous = 0;
  // The bound of 100 ends the loop, and fails the count below, if the runner never goes.
  while (animating(e) && frames < 100) {
    step(1.0f / 60);
    ++frames;
    // Each frame adds (1/60) / 0.5 = 1/30. The frame that arrives at 1 is left out, since the
    // interpolation no longer runs after it.
    if (opacity() < 1) {
      EXPECT_NEAR(opacity() - previous, 1.0f / 30, 1e-5f) << "frame " << frames;
      EXPECT_TRUE(running(kProp<"opacity">));
    }
    previous = opacity();
  }
  EXPECT_EQ(frames, 30) << "the end value comes in the frame the progress reaches 1, which reports finished";
  EXPECT_EQ(opacity(), 1.0f);
}

TEST_F(AnimationRunnerTest, StartValuesInTheTargetUnit) {
  // An angle in degrees towards radians starts from the radians of the present value; a step
  // curve keeps the start for the first half.
  e.setProp(kProp<"rotateZ">, Any(Angle{90, Angle::Unit::kDegrees}));
  // The start of 90 degrees becomes 1.5707964 radians. At progress 0.25 the step curve still gives
  // that start, now in the target's unit; at 0.75 it gives the end.
  e.sequence().animate(kProp<"rotateZ">, Any(Angle{3.1415927f, Angle::Unit::kRadians}), 1, Tween::kStep);
  step(0.25f);
  EXPECT_EQ(prop<Angle>(kProp<"rotateZ">), (Angle{1.5707964f, Angle::Unit::kRadians}));
  step(0.5f);
  EXPECT_EQ(prop<Angle>(kProp<"rotateZ">), (Angle{3.1415927f, Angle::Unit::kRadians}));

  // A width of 50 points in a 400-point row starts from 12.5 % on its way to 25 %.
  Element row = addChild(root(), kRowTag, "row");
  row.setProp(kProp<"width">, Any(Length{400, Unit::kPoints}));
  row.setProp(kProp<"flexDirection">, Any(FlexDirection::kRow));
  Element item = addChild(row, kBoxTag, "item");
  item.setProp(kProp<"width">, Any(Length{50, Unit::kPoints}));
  // Lays out the row by hand, because the percentage is taken of its computed width: 50 of 400
  // points is 12.5 %, and halfway from there to 25 % is 18.75 %.
  YGNodeCalculateLayout(registry().get<detail::YogaNodeState>(row.entity()).node(), YGUndefined, YGUndefined,
                        YGDirectionLTR);
  item.sequence().animate(kProp<"width">, Any(Length{25, Unit::kPercentage}), 1, Tween::kLin);
  step(0.5f);
  EXPECT_EQ(item.getProp(kProp<"width">).tryConvert<Length>(), (Length{18.75f, Unit::kPercentage}));

  // Colours move on all four channels.
  e.setProp(kProp<"fillColor">, Any(Color{0, 0, 0, 0}));
  // From all zeros, a quarter of the time gives a quarter of each target channel, so 0.5 becomes
  // 0.125 and 0.25 becomes 0.0625.
  e.sequence().animate(kProp<"fillColor">, Any(Color{1, 0.5f, 0.25f, 1}), 1, Tween::kLin);
  step(0.25f);
  EXPECT_EQ(prop<Color>(kProp<"fillColor">), (Color{0.25f, 0.125f, 0.0625f, 0.25f}));
}

TEST_F(AnimationRunnerTest, AnimatingToThePresentValueStartsNothing) {
  e.setProp(kProp<"opacity">, Any(0.5f));
  e.sequence().animate(kProp<"opacity">, Any(0.5f), 1);
  step(0.25f);
  EXPECT_FALSE(running(kProp<"opacity">));

  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin);
  step(0.25f);
  EXPECT_EQ(opacity(), 0.625f);
  // The target equals the value of this moment, 0.625, so the step starts nothing and does not
  // replace the animation under way, which adds its next quarter of 0.5 and reaches 0.75.
  e.sequence().animate(kProp<"opacity">, Any(0.625f), 1, Tween::kLin);
  step(0.25f);
  EXPECT_EQ(opacity(), 0.75f) << "the running animation goes on to its own end";
}

// A duration of 0 or less, or one that is no finite number, sets the value when the step is
// reached and ends a running animation of the prop.
TEST_F(AnimationRunnerTest, DurationsThatSetAtOnce) {
  for (const float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(duration);
    // Each pass starts from 0 again, as the one before left 0.125 behind.
    e.setProp(kProp<"opacity">, Any(0.0f));
    e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin);
    step(0.25f);
    ASSERT_TRUE(running(kProp<"opacity">));
    e.sequence().animate(kProp<"opacity">, Any(0.125f), duration);
    step(0.25f);
    EXPECT_EQ(opacity(), 0.125f);
    EXPECT_FALSE(running(kProp<"opacity">));
    // One more frame, after which the runner itself must be gone too, so that the next duration
    // starts with a new one.
    step(0.25f);
    EXPECT_FALSE(animating(e));
  }
}

// The curve is sampled at a quarter, half, three quarters and the end. Values above 1 must reach
// the prop uncut on the way, yet the last frame must land on exactly 1.
TEST_F(AnimationRunnerTest, OvershootingCurvesPassTheEnd) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kBack, Ease::kOut);
  float highest = 0;
  for (int frame = 0; frame < 4; ++frame) {
    step(0.25f);
    highest = std::max(highest, opacity());
  }
  EXPECT_GT(highest, 1.05f);
  EXPECT_EQ(opacity(), 1.0f);
}

// Waits, barriers and calls, frame by frame; `log` records which frame each call ran in.
class SequenceTimingTest : public AnimationRunnerTest {
protected:
  std::function<void(Element)> record(const std::string& name) {
    return [this, name](Element) { log.push_back(name + "@" + std::to_string(frame)); };
  }
  // Counts before stepping, so that a call run inside the update logs the number of its own frame,
  // the first being 1.
  void stepTo(float dt) {
    ++frame;
    step(dt);
  }
  int frame = 0;
  std::vector<std::string> log;
};

TEST_F(SequenceTimingTest, CallAfterNextRunsOneFrameAfterTheLongestAnimation) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.setProp(kProp<"translateX">, Any(Length{0, Unit::kPoints}));
  AnimationSequence& s = e.sequence();
  s.animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin)
      .animate(kProp<"translateX">, Any(Length{8, Unit::kPoints}), 0.25f, Tween::kLin)
      .next()
      .call(record("f"));
  // The steps are opacity, translateX, the barrier and the call, so index 2 is the barrier; it
  // takes the longer of 1 and 0.25 seconds.
  ASSERT_EQ(s.ops[2].duration, 1.0f) << "next waits for the longer animation";
  int endFrame = 0;
  while (log.empty() && frame < 10) {
    stepTo(0.25f);
    if (frame == 1) {
      EXPECT_EQ(opacity(), 0.25f) << "both start with the first frame's time";
      EXPECT_EQ(prop<Length>(kProp<"translateX">), (Length{8, Unit::kPoints}));
    }
    if (endFrame == 0 && opacity() == 1.0f) {
      endFrame = frame;
    }
  }
  EXPECT_EQ(endFrame, 4);
  // The barrier is reached in frame 1 without counting it and then needs four frames of 0.25,
  // numbers 2 to 5. The animation did use frame 1 and so ended in frame 4.
  EXPECT_EQ(log, std::vector<std::string>{"f@5"});
}

TEST_F(SequenceTimingTest, BarriersAppendOnlyAfterAnimations) {
  AnimationSequence& s = e.sequence();
  s.set(kProp<"opacity">, Any(0.5f)).delay(0).next();
  EXPECT_EQ(s.size(), 1u) << "delay 0 and next after only set steps append nothing";
  s.animate(kProp<"opacity">, Any(1.0f), 0.3f).animate(kProp<"rotateZ">, Any(Angle{1, Angle::Unit::kRadians}), 0.7f).next();
  // The set step from above, two animations and the barrier make four. A step with a null prop is
  // a wait, here as long as the longer animation, 0.7.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s.ops[3].prop, nullptr);
  EXPECT_EQ(s.ops[3].duration, 0.7f);
}

// The overshoot matters in the last frame: with 0.03 carried over, 0.48 seconds are enough for the
// second wait, while a wait counted afresh would need the full 0.5 and push "g" into a later
// frame.
TEST_F(SequenceTimingTest, WaitsCountFromTheirFirstFrameAndCarryTheOvershoot) {
  e.sequence().delay(0.5f).call(record("f")).delay(0.5f).call(record("g"));
  stepTo(0.25f);  // reaches the first wait without counting this frame
  stepTo(0.25f);
  EXPECT_TRUE(log.empty());
  stepTo(0.28f);  // 0.03 past the first wait
  EXPECT_EQ(log, std::vector<std::string>{"f@3"});
  stepTo(0.48f);  // the second wait is 0.47 long now
  EXPECT_EQ(log, (std::vector<std::string>{"f@3", "g@4"}));
}

TEST_F(SequenceTimingTest, AnIdleRunnerGoesInTheNextFrame) {
  // Asking for a sequence is enough to create the runner, even when no step is ever added.
  e.sequence();
  EXPECT_TRUE(animating(e));
  stepTo(0.25f);
  EXPECT_FALSE(animating(e));

  // A removed element's runner waits (held, as a handle would, so the DOM keeps it).
  Element detached = addChild(root(), kBoxTag, "detached");
  detached.sequence().call(record("d"));
  registry().emplace<detail::ReferenceCountState>(detached.entity());
  detached.removeFromParent();
  stepTo(0.25f);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(animating(detached));
}

TEST_F(SequenceTimingTest, StopAndRemoveHaltARunningAnimation) {
  Element style = makeStyle("faded");
  style.setProp(kProp<"opacity">, Any(0.25f));
  e.appendStyle("faded");
  ASSERT_EQ(opacity(), 0.25f);

  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin);
  stepTo(0.5f);
  // Halfway from the style's 0.25 to 1 is 0.25 + 0.375 = 0.625. The animation writes this as the
  // element's own value, which is why it stays after the stop and covers the style until it is
  // removed.
  EXPECT_EQ(opacity(), 0.625f) << "from the style's value";
  e.sequence().stop(kProp<"opacity">);
  stepTo(0.25f);
  EXPECT_EQ(opacity(), 0.625f) << "stopped where it was";
  EXPECT_FALSE(running(kProp<"opacity">));

  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin);
  stepTo(0.5f);
  e.sequence().remove(kProp<"opacity">);
  stepTo(0.25f);
  EXPECT_FALSE(running(kProp<"opacity">));
  EXPECT_EQ(opacity(), 0.25f) << "the own value went, the style's applies again";
}

TEST_F(SequenceTimingTest, EveryCallStepRunsOnceInOrder) {
  e.sequence().call(record("a")).call(record("b"));
  // A second sequence on the same element is played alongside the first; calls reached in one
  // frame keep the order in which the sequences were made.
  e.sequence().call(record("c"));
  stepTo(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "c@1"}));
  stepTo(0.25f);
  EXPECT_EQ(log.size(), 3u);

  // A call that rebuilds its own sequence (a spinner) keeps the runner.
  int turns = 0;
  // The lambda names itself, so it captures `turn` by reference, and that local has to live
  // through all the frames below that may still call it.
  std::function<void(Element)> turn = [&](Element element) {
    if (++turns < 3) {
      element.sequence().delay(0.25f).call(turn);
    }
  };
  e.sequence().call(turn);
  // Eight frames are more than three turns need, so a fourth turn or a runner left behind would
  // show.
  for (int i = 0; i < 8; ++i) {
    stepTo(0.25f);
  }
  EXPECT_EQ(turns, 3);
  EXPECT_FALSE(animating(e));
}

// The calls are gathered while steps are reached and run afterwards, from a list that stopping the
// sequences does not empty. The interpolations come last in the frame; the first call has removed
// them by then, so opacity never leaves 0.
TEST_F(SequenceTimingTest, ACallThatStopsEverythingEndsTheFrameCleanly) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.setProp(kProp<"rotateZ">, Any(Angle{0, Angle::Unit::kRadians}));
  e.sequence()
      .animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin)
      .animate(kProp<"rotateZ">, Any(Angle{1, Angle::Unit::kRadians}), 1, Tween::kLin)
      .call([](Element element) { element.stopSequences(); })
      .call(record("after"));
  stepTo(0.25f);
  EXPECT_EQ(opacity(), 0.0f) << "the deferred calls run before the interpolations, which went";
  EXPECT_EQ(log, std::vector<std::string>{"after@1"}) << "the calls reached before still run";
  EXPECT_FALSE(animating(e));
}

// When the start value cannot be expressed in the target's unit, the step logs one line and leaves
// the prop as it was. The set step behind both failed animations shows that neither blocks the
// sequence.
TEST_F(SequenceTimingTest, ALengthBetweenUnitsWithoutConversionDoesNothing) {
  e.setProp(kProp<"height">, Any(Length{40, Unit::kPoints}));
  e.setProp(kProp<"objectPositionX">, Any(Length{1, Unit::kPoints}));
  e.sequence()
      .animate(kProp<"height">, Any(Length{0, Unit::kAuto}), 1)
      .animate(kProp<"objectPositionX">, Any(Length{50, Unit::kPercentage}), 1)
      .set(kProp<"opacity">, Any(0.5f));
  stepTo(0.25f);
  EXPECT_EQ(prop<Length>(kProp<"height">), (Length{40, Unit::kPoints}));
  EXPECT_EQ(prop<Length>(kProp<"objectPositionX">), (Length{1, Unit::kPoints}));
  EXPECT_EQ(opacity(), 0.5f) << "the sequence goes on";
  EXPECT_EQ(testing::LogLines::instance().gui(),
            (std::vector<std::string>{
                "Cannot animate \"height\" from kPoints to kAuto: no conversion between these units",
                "Cannot animate \"objectPositionX\" from kPoints to kPercentage: no conversion between these units"}));
}

}  // namespace
}  // namespace fyrne::gui
