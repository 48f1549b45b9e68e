/*
 * Checks the easing functions, which map a time from 0 to 1 to a progress value, at chosen points,
 * at both ends of the curves, and along the two shapes that leave the 0 to 1 range. Each test
 * calls easeCurve or bounceOut directly and shares no state with the others.
 */
#include <fyrne/gui/GuiEnums.h>

#include "registry/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace fyrne::gui {
namespace {

using detail::bounceOut;
using detail::easeCurve;

// Uses numbers instead of names, so a failure inside the nested loops shows which pair of enum
// values caused it.
std::string nameOf(Tween tween, Ease ease) {
  return "tween " + std::to_string(static_cast<int>(tween)) + " ease " + std::to_string(static_cast<int>(ease));
}

TEST(EasingTest, PointsOfTheCurves) {
  // The next float after 0.5. It shows that the step still gives 0 at exactly 0.5 and changes to 1
  // immediately after it.
  const float justAbove = std::nextafter(0.5f, 1.0f);
  struct Case {
    const char* what;
    Tween tween;
    Ease ease;
    float t;
    float expected;
  };
  // The quad values can be worked by hand: in-out at 0.25 is 2 * 0.25 * 0.25 = 0.125, and out at
  // 0.5 is 1 - 0.5 * 0.5 = 0.75. Enum values outside the named ones are covered too: tween 12 acts
  // as a step and ease 3 as in-out.
  const Case cases[] = {
      {"step at 0.5", Tween::kStep, Ease::kOut, 0.5f, 0.0f},
      {"step just above 0.5", Tween::kStep, Ease::kIn, justAbove, 1.0f},
      {"tween 12 is a step", static_cast<Tween>(12), Ease::kInOut, 0.5f, 0.0f},
      {"tween 12 is a step above", static_cast<Tween>(12), Ease::kOut, justAbove, 1.0f},
      {"ease 3 takes in-out", Tween::kQuad, static_cast<Ease>(3), 0.25f, 0.125f},
      {"quad in-out at 0.5, second form", Tween::kQuad, Ease::kInOut, 0.5f, 0.5f},
      {"quad out", Tween::kQuad, Ease::kOut, 0.5f, 0.75f},
      {"cubic in", Tween::kCubic, Ease::kIn, 0.5f, 0.125f},
      {"expo out at 0", Tween::kExpo, Ease::kOut, 0.0f, 0.0f},
      {"expo out at 1, exactly", Tween::kExpo, Ease::kOut, 1.0f, 1.0f},
      {"linear", Tween::kLin, Ease::kIn, 0.3f, 0.3f},
      {"sine in-out middle", Tween::kSine, Ease::kInOut, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(easeCurve(c.tween, c.ease, c.t), c.expected);
  }
  // EXPECT_FLOAT_EQ above accepts a few units of rounding, so the exact end is compared again. The
  // usual form 1 - 2^(-10t) gives about 0.99902 at 1, so the end needs its own treatment.
  EXPECT_EQ(easeCurve(Tween::kExpo, Ease::kOut, 1.0f), 1.0f) << "exactly, not nearly";
  EXPECT_EQ(bounceOut(1.0f), 1.0f);
  // The bounce's four arcs meet at its thresholds.
  for (const float x : {0.36363637f, 0.72727275f, 0.90909094f}) {
    // The float just below a threshold and the threshold itself fall on different arcs, so a gap
    // between the arcs would show as a jump larger than the tolerance.
    EXPECT_NEAR(bounceOut(std::nextafter(x, 0.0f)), bounceOut(x), 1e-5f) << x;
  }
}

TEST(EasingTest, EveryCurveRunsFromZeroToOne) {
  // Twelve shapes in three directions give 36 curves. The small tolerance allows for rounding in
  // those that do not land exactly on 0 or 1.
  for (int shape = 0; shape <= 11; ++shape) {
    for (int direction = 0; direction <= 2; ++direction) {
      const auto tween = static_cast<Tween>(shape);
      const auto ease = static_cast<Ease>(direction);
      SCOPED_TRACE(nameOf(tween, ease));
      EXPECT_NEAR(easeCurve(tween, ease, 0.0f), 0.0f, 1e-6f);
      EXPECT_NEAR(easeCurve(tween, ease, 1.0f), 1.0f, 1e-6f);
    }
  }
}

TEST(EasingTest, BackAndElasticOvershoot) {
  // Back in dips to about -0.1 near 0.42 before rising.
  float lowest = 1;
  float lowestAt = 0;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000;
    // The strict comparison keeps the first time at which the lowest value occurs.
    if (const float v = easeCurve(Tween::kBack, Ease::kIn, t); v < lowest) {
      lowest = v;
      lowestAt = t;
    }
  }
  EXPECT_NEAR(lowest, -0.1f, 0.005f);
  // The grid has steps of 0.001, well inside the 0.01 allowed for the position of the dip.
  EXPECT_NEAR(lowestAt, 0.42f, 0.01f);

  // The out forms pass 1 on the way.
  float highestBack = 0;
  float highestElastic = 0;
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000;
    highestBack = std::max(highestBack, easeCurve(Tween::kBack, Ease::kOut, t));
    highestElastic = std::max(highestElastic, easeCurve(Tween::kElastic, Ease::kOut, t));
  }
  // The bounds are deliberately loose: they require a clear overshoot past 1 without fixing the
  // exact peak, which a sampled curve may miss slightly.
  EXPECT_GT(highestBack, 1.05f);
  EXPECT_GT(highestElastic, 1.1f);
}

}  // namespace
}  // namespace fyrne::gui
