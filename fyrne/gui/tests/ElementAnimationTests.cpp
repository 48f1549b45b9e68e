/*
 * Checks how an element hands out animation sequences, what the building calls record, and what
 * the stop and remove calls end. No frame is run here: the tests stand in for the runner by
 * writing playing, nextOp and wait, and by inserting interpolations by hand. An element's named
 * and unnamed sequences share one list in its AnimationRunner component, so a returned address is
 * compared with a slot of that list to tell a restart from a new entry. Running interpolations sit
 * in a second list, which stopping a single sequence leaves alone.
 */
#include <fyrne/Nothing.h>
#include <fyrne/gui/AnimationSequence.h>
#include <fyrne/gui/Element.h>

#include "registry/AnimationRunner.h"
#include "support/MotionProps.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::AnimationRunner;
using testing::kBoxTag;
using testing::kProp;

class AnimationTest : public testing::PropTest {
protected:
  void SetUp() override {
    PropTest::SetUp();
    testing::registerMotionProps();
  }

  // The runner must exist already, because get creates nothing; a test first calls sequence() or
  // interpolate(), both of which leave one on the element.
  AnimationRunner& runnerOf(const Element& element) { return registry().get<AnimationRunner>(element.entity()); }

  // A running interpolation as the DOM's runner starts one, kept in prop order.
  void interpolate(const Element& element, PropId id) {
    auto& list = registry().get_or_emplace<AnimationRunner>(element.entity()).interpolations;
    // Finds the first entry whose prop is not less than id, which keeps the list sorted; a second
    // call with the same id would add a second entry.
    const auto at = std::ranges::lower_bound(list, id, {}, &AnimationRunner::Interpolation::prop);
    list.insert(at, {id, [](Element, float) { return true; }});
  }

  std::vector<PropId> interpolatedProps(const Element& element) {
    std::vector<PropId> ids;
    for (const auto& entry : runnerOf(element).interpolations) {
      ids.push_back(entry.prop);
    }
    return ids;
  }
};

TEST_F(AnimationTest, FreeSequencesAreReusedOnceFinished) {
  Element e = addChild(root(), kBoxTag, "e");
  AnimationSequence& first = e.sequence();
  first.set(kProp<"opacity">, Any(0.5f));
  AnimationSequence& second = e.sequence();
  ASSERT_EQ(runnerOf(e).sequences.size(), 2u);
  EXPECT_NE(&runnerOf(e).sequences[0], &runnerOf(e).sequences[1]);
  EXPECT_TRUE(second.playing);

  // The runner marks the first finished; the next request restarts it, emptied.
  runnerOf(e).sequences[0].playing = false;
  // Leftovers other than zero, so that the zero checks below prove a reset.
  runnerOf(e).sequences[0].nextOp = 1;
  runnerOf(e).sequences[0].wait = -0.25f;
  AnimationSequence& third = e.sequence();
  EXPECT_EQ(&third, &runnerOf(e).sequences[0]);
  EXPECT_EQ(runnerOf(e).sequences.size(), 2u);
  EXPECT_TRUE(third.empty());
  EXPECT_TRUE(third.playing);
  EXPECT_EQ(third.nextOp, 0);
  EXPECT_EQ(third.wait, 0.0f);
}

TEST_F(AnimationTest, NamedSequencesRestartAndStop) {
  Element e = addChild(root(), kBoxTag, "e");
  EXPECT_FALSE(e.isPlaying("show"));
  e.sequenceNamed("show").animate(kProp<"opacity">, Any(1.0f), 0.5f).next().set(kProp<"opacity">, Any(0.0f));
  e.sequence().delay(1);
  EXPECT_TRUE(e.isPlaying("show"));
  EXPECT_FALSE(e.isPlaying("hide"));

  // Three operations were recorded: the animation, a wait of 0.5 from next(), and the set.
  // Position 2 is the last of them, so the restart has something to rewind.
  runnerOf(e).sequences[0].nextOp = 2;
  AnimationSequence& again = e.sequenceNamed("show");
  EXPECT_EQ(&again, &runnerOf(e).sequences[0]) << "restarted in place";
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(again.nextOp, 0);
  EXPECT_EQ(again.pendingDuration, 0.0f);
  EXPECT_EQ(again.name, "show");

  // A finished named sequence still counts until the DOM drops the idle runner, or until a
  // free request takes it over, name and all.
  again.playing = false;
  EXPECT_TRUE(e.isPlaying("show"));
  // Slot 1 is still playing, so the unnamed request lands on slot 0 and clears the name that
  // isPlaying looks for.
  EXPECT_EQ(&e.sequence(), &runnerOf(e).sequences[0]);
  EXPECT_EQ(runnerOf(e).sequences[0].name, "");
  EXPECT_FALSE(e.isPlaying("show"));

  e.sequenceNamed("show");
  e.sequenceNamed("hide");
  interpolate(e, kProp<"opacity">);
  e.stopSequence("show");
  EXPECT_FALSE(e.isPlaying("show"));
  EXPECT_TRUE(e.isPlaying("hide"));
  EXPECT_EQ(interpolatedProps(e), std::vector<PropId>{kProp<"opacity">}) << "started interpolations keep running";

  e.stopSequences();
  EXPECT_FALSE(e.isPlaying("hide"));
  EXPECT_TRUE(runnerOf(e).sequences.empty());
  EXPECT_TRUE(runnerOf(e).interpolations.empty());
}

TEST_F(AnimationTest, BuildingOperations) {
  Element e = addChild(root(), kBoxTag, "e");
  e.setProp(kProp<"opacity">, Any(0.5f));
  AnimationSequence& s = e.sequence();

  // An animation to the current value is decided when it is issued; its time still counts.
  s.animate(kProp<"opacity">, Any(0.5f), 0.3f).animate(kProp<"scaleX">, Any(Length{2, Length::Unit::kPoints}), 0.2f);
  // The two run side by side, so the group lasts as long as its longest member: 0.3, not 0.5 for
  // the sum nor 0.2 for the later one.
  EXPECT_EQ(s.pendingDuration, 0.3f);
  s.next();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s.ops[2].prop, nullptr);
  EXPECT_EQ(s.ops[2].duration, 0.3f);
  EXPECT_EQ(s.pendingDuration, 0.0f);

  const auto unknown = static_cast<PropId>(StringId{"noSuchProp"}.value);
  s.next().delay(0).delay(-1).set(unknown, Any(1.0f)).animate(unknown, Any(1.0f), 1).call({});
  EXPECT_EQ(s.size(), 3u) << "next without an interpolation, delay 0, unknown props and no function add nothing";

  bool called = false;
  // Six of these seven calls add an operation, at 3 to 8: set, remove, stop, animation, delay,
  // call. The next() adds none, as the delay before it left no pending time.
  s.animate(kProp<"opacity">, Any(0.0f), 0)
      .remove(kProp<"opacity">)
      .stop(kProp<"rotateZ">)
      .animate(kProp<"opacity">, Any(1.0f), 0.4f)
      .delay(0.1f)
      .next()
      .call([&](Element) { called = true; });
  ASSERT_EQ(s.size(), 9u);
  const auto& set = s.ops[3];
  EXPECT_EQ(set.prop->id, kProp<"opacity">);
  EXPECT_EQ(set.duration, 0.0f) << "an animation of no time is a set";
  EXPECT_EQ(set.value.tryConvert<float>(), 0.0f);
  // The value tells these two apart: an Any that holds a Nothing means removal, an Any that holds
  // no value at all means stop.
  EXPECT_NE(s.ops[4].value.tryGet<Nothing>(), nullptr) << "remove";
  EXPECT_TRUE(s.ops[5].value.empty()) << "stop";
  EXPECT_EQ(s.ops[6].tween, Tween::kQuad);
  EXPECT_EQ(s.ops[6].ease, Ease::kOut);
  EXPECT_EQ(s.ops[7].duration, 0.1f) << "a delay ends the group: the next after it waits for nothing";
  EXPECT_EQ(s.ops.back().callTarget, detail::kNullEntity);
  s.ops.back().callback(e);
  EXPECT_TRUE(called);

  s.clear();
  EXPECT_TRUE(s.empty());
}

TEST_F(AnimationTest, AnInvalidElementRecordsIntoTheStaticSequence) {
  Element invalid;
  AnimationSequence& s = invalid.sequenceNamed("show");
  s.set(kProp<"opacity">, Any(1.0f)).animate(kProp<"opacity">, Any(0.0f), 1).next();
  EXPECT_EQ(s.size(), 3u);
  EXPECT_FALSE(invalid.isPlaying("show"));
  AnimationSequence& again = invalid.sequence();
  EXPECT_EQ(&again, &s);
  EXPECT_TRUE(again.empty()) << "emptied on each request";
  EXPECT_EQ(again.pendingDuration, 0.0f);
  EXPECT_EQ(again.name, "");
  invalid.stopSequences();
  invalid.stopSequence("show");
  invalid.stopPropAnimation(kProp<"opacity">);
}

TEST_F(AnimationTest, RemovingAPropStopsOnlyItsInterpolation) {
  Element e = addChild(root(), kBoxTag, "e");
  e.setProp(kProp<"opacity">, Any(0.5f));
  e.setProp(kProp<"rotateZ">, Any(Angle{1, Angle::Unit::kRadians}));
  for (const PropId id : {kProp<"rotateZ">, kProp<"opacity">, kProp<"scaleX">}) {
    interpolate(e, id);
  }
  std::vector<PropId> others{kProp<"rotateZ">, kProp<"scaleX">};
  // Props sort by their ids, which do not follow the order written above, so the expected list is
  // sorted the way the runner keeps it.
  std::ranges::sort(others);

  e.removeProp(kProp<"opacity">);
  EXPECT_EQ(interpolatedProps(e), others);
  e.stopPropAnimation(kProp<"opacity">);  // nothing left to stop
  EXPECT_EQ(interpolatedProps(e), others);
}

}  // namespace
}  // namespace fyrne::gui
