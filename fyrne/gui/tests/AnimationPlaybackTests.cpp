#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>

#include "registry/AnimationRunner.h"
#include "dom/Dom.h"
#include "registry/ReferenceCountState.h"
#include "support/DomFixture.h"
#include "support/MotionProps.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using testing::kBoxTag;
using testing::kProp;

// Sequences played by the DOM's update, one fixed frame of 0.125 s per update (times that
// floats hold exactly, so that sums of frames meet the waits on the frame).
class AnimationPlaybackTest : public testing::DomTest {
protected:
  void SetUp() override {
    DomTest::SetUp();
    testing::registerMotionProps();
    gfx.frameSeconds = 0.125;
    e = addChild(body(), kBoxTag, "e");
  }

  void update() {
    ++frame;
    dom->update();
  }
  // Records the frame and the element it ran with.
  std::function<void(Element)> record(const std::string& name) {
    return [this, name](Element element) { log.push_back(name + " " + element.id() + "@" + std::to_string(frame)); };
  }
  float opacity() { return e.getProp(kProp<"opacity">).tryConvert<float>().value(); }

  Element e;
  int frame = 0;
  std::vector<std::string> log;
};

TEST_F(AnimationPlaybackTest, ACallAfterAFadeAndAWaitRunsInTheFrameTheWaitEnds) {
  e.setProp(kProp<"opacity">, Any(1.0f));
  e.sequence().animate(kProp<"opacity">, Any(0.0f), 0.375f, Tween::kLin).delay(0.375f).call(record("f"));
  for (int i = 0; i < 8; ++i) {
    update();
  }
  // The wait is reached in frame 1 without taking its time, and counts frames 2 to 4.
  EXPECT_EQ(log, std::vector<std::string>{"f e@4"});
  EXPECT_EQ(opacity(), 0.0f);
  EXPECT_FALSE(registry().any_of<detail::AnimationRunner>(e.entity()));
}

TEST_F(AnimationPlaybackTest, CallsRunForTheirTargetInTheOrderReached) {
  Element other = addChild(body(), kBoxTag, "other");
  Element gone = addChild(body(), kBoxTag, "gone");
  const detail::GuiEntity goneEntity = gone.entity();
  gone.removeFromParent();
  update();  // collects "gone"
  ASSERT_FALSE(gone.isValid());

  AnimationSequence& first = e.sequence();
  first.call(record("a")).call(record("b"));
  first.ops.back().callTarget = other.entity();
  AnimationSequence& second = e.sequence();
  second.call(record("c")).call(record("skipped")).call(record("d"));
  second.ops[1].callTarget = goneEntity;
  update();
  EXPECT_EQ(log, (std::vector<std::string>{"a e@2", "b other@2", "c e@2", "d e@2"}));
  update();
  EXPECT_EQ(log.size(), 4u) << "each call once";
}

TEST_F(AnimationPlaybackTest, AStepWithoutValueStopsThePropsAnimation) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin).delay(0.25f).stop(kProp<"opacity">);
  for (int i = 0; i < 5; ++i) {
    update();
  }
  EXPECT_EQ(opacity(), 0.25f) << "two frames; the stop step of frame 3 comes before its interpolations";
}

TEST_F(AnimationPlaybackTest, ARemovedElementStopsAdvancing) {
  e.setProp(kProp<"opacity">, Any(0.0f));
  e.sequence().animate(kProp<"opacity">, Any(1.0f), 1, Tween::kLin).delay(0.125f).call(record("late"));
  update();
  ASSERT_EQ(opacity(), 0.125f);
  // Held as a script's handle holds it, the removed element outlives the updates.
  registry().emplace<detail::ReferenceCountState>(e.entity());
  e.removeFromParent();
  update();
  update();
  EXPECT_EQ(opacity(), 0.125f);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(registry().any_of<detail::AnimationRunner>(e.entity()));
}

}  // namespace
}  // namespace fyrne::gui
