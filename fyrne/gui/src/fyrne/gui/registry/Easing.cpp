/*
 * Looks up an easing curve by shape and direction and evaluates it for one progress value. The
 * table holds a row of three functions for each shape; easeCurve picks the row by the number of
 * the tween and the column by the ease, then calls that function with t unchanged. No state is
 * kept, so equal arguments give equal results. The table reaches bounceOut, defined at the end,
 * through its declaration in the header.
 */
#include "registry/Easing.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace fyrne::gui::detail {

namespace {

constexpr float kPi = 3.1415927f;
// 1.70158 is the common overshoot of the back curve; 2.5949094 is it times 1.525 for the
// two-sided curve.
constexpr float kBackIn = 1.70158f;
constexpr float kBackIn1 = 2.70158f;
constexpr float kBackInOut = 2.5949094f;
constexpr float kBackInOut1 = 3.5949094f;
// Twice kBackInOut1: the first half of the two-sided back curve multiplies it by t where the
// second half multiplies kBackInOut1 by a doubled term.
constexpr float kBackInOut2 = 7.189819f;
constexpr float kElasticPeriod = 2.0943952f;       // 2π / 3
constexpr float kElasticInOutPeriod = 1.3962635f;  // 2π / 4.5

float power(float base, float exponent) { return std::pow(base, exponent); }

// The three directions of one curve shape; `inOut` is handed t and gives the two-sided form.
struct Curve {
  float (*out)(float);
  float (*in)(float);
  float (*inOut)(float);
};

float step(float t) { return t <= 0.5f ? 0.0f : 1.0f; }
float linear(float t) { return t; }

// Indexed by the numeric value of Tween, so the rows must stand in the order of its enumerators.
// Row 0 is also what an unknown tween gets.
const Curve kCurves[] = {
    {&step, &step, &step},
    {&linear, &linear, &linear},
    {[](float t) { return std::sin(t * kPi * 0.5f); }, [](float t) { return 1 - std::cos(t * kPi * 0.5f); },
     [](float t) { return -(std::cos(t * kPi) - 1) * 0.5f; }},
    {[](float t) { return 1 - (1 - t) * (1 - t); }, [](float t) { return t * t; },
     [](float t) { return t < 0.5f ? 2 * t * t : 1 - power(2 - 2 * t, 2) * 0.5f; }},
    {[](float t) { return 1 - power(1 - t, 3); }, [](float t) { return t * t * t; },
     [](float t) { return t < 0.5f ? 4 * t * t * t : 1 - power(2 - 2 * t, 3) * 0.5f; }},
    {[](float t) { return 1 - power(1 - t, 4); }, [](float t) { return t * t * t * t; },
     [](float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - power(2 - 2 * t, 4) * 0.5f; }},
    {[](float t) { return 1 - power(1 - t, 5); }, [](float t) { return t * t * t * t * t; },
     [](float t) { return t < 0.5f ? 16 * t * t * t * t * t : 1 - power(2 - 2 * t, 5) * 0.5f; }},
    {[](float t) { return t >= 1 ? 1.0f : 1 - power(2, -10 * t); },
     [](float t) { return t <= 0 ? 0.0f : power(2, 10 * t - 10); },
     [](float t) {
       // The exponential only approaches its ends: at t = 0 the formula would give 2^-10 / 2,
       // about 0.0005. Returning 0 and 1 outright makes the curve start and land exactly.
       if (t <= 0 || t >= 1) {
         return t <= 0 ? 0.0f : 1.0f;
       }
       return t < 0.5f ? power(2, 20 * t - 10) * 0.5f : (2 - power(2, 10 - 20 * t)) * 0.5f;
     }},
    {[](float t) { return std::sqrt(1 - power(t - 1, 2)); }, [](float t) { return 1 - std::sqrt(1 - power(t, 2)); },
     [](float t) {
       // t has to stay within 0..1 here, since beyond it the root's argument turns negative and
       // the result is NaN. At t = 0.5 the second branch gives (0 + 1) * 0.5 = 0.5.
       return t < 0.5f ? (1 - std::sqrt(1 - power(2 * t, 2))) * 0.5f : (std::sqrt(1 - power(2 - 2 * t, 2)) + 1) * 0.5f;
     }},
    {[](float t) { return power(t - 1, 3) * kBackIn1 + 1 + power(t - 1, 2) * kBackIn; },
     [](float t) { return kBackIn1 * t * t * t - kBackIn * t * t; },
     [](float t) {
       // Dips below 0 first: t = 0.25 gives 0.25 * (1.797 - 2.595) * 0.5, about -0.1.
       return t < 0.5f ? power(2 * t, 2) * (kBackInOut2 * t - kBackInOut) * 0.5f
                       : (power(2 * t - 2, 2) * (kBackInOut1 * (2 * t - 2) + kBackInOut) + 2) * 0.5f;
     }},
    {[](float t) {
       // Without the fixed ends, t = 1 would give about 1.0005, because the decaying sine is not
       // at zero there.
       if (t <= 0 || t >= 1) {
         return t <= 0 ? 0.0f : 1.0f;
       }
       return std::sin((10 * t - 0.75f) * kElasticPeriod) * power(2, -10 * t) + 1;
     },
     [](float t) {
       if (t <= 0 || t >= 1) {
         return t <= 0 ? 0.0f : 1.0f;
       }
       return -power(2, 10 * t - 10) * std::sin((10 * t - 10.75f) * kElasticPeriod);
     },
     [](float t) {
       if (t <= 0 || t >= 1) {
         return t <= 0 ? 0.0f : 1.0f;
       }
       // Both halves share this sine; only the sign and the growing or fading power of two differ.
       const float s = std::sin((20 * t - 11.125f) * kElasticInOutPeriod);
       return t < 0.5f ? -power(2, 20 * t - 10) * s * 0.5f : power(2, 10 - 20 * t) * s * 0.5f + 1;
     }},
    {&bounceOut, [](float t) { return 1 - bounceOut(1 - t); },
     [](float t) { return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) * 0.5f : (bounceOut(2 * t - 1) + 1) * 0.5f; }},
};

}  // namespace

float easeCurve(Tween tween, Ease ease, float t) {
  const auto shape = static_cast<std::size_t>(tween);
  // A negative tween becomes a huge index through the unsigned cast, so the one comparison covers
  // both sides of the range.
  const Curve& curve = shape < std::size(kCurves) ? kCurves[shape] : kCurves[0];
  switch (ease) {
    case Ease::kOut:
      return curve.out(t);
    case Ease::kIn:
      return curve.in(t);
    default:
      return curve.inOut(t);
  }
}

// Thresholds at 1/2.75, 2/2.75 and 2.5/2.75; each parabola centred on the midpoint of its span.
float bounceOut(float x) {
  // The square of 2.75, which makes the first parabola reach 1 exactly at 1/2.75. For x = 0.5 the
  // second branch has y = -0.04545 and returns 0.015625 + 0.75 = 0.765625.
  constexpr float kScale = 7.5625f;
  if (x < 0.36363637f) {
    return kScale * x * x;
  }
  if (x < 0.72727275f) {
    const float y = x - 0.54545456f;
    return kScale * y * y + 0.75f;
  }
  if (x < 0.90909094f) {
    const float y = x - 0.8181818f;
    return kScale * y * y + 0.9375f;
  }
  const float y = x - 0.95454544f;
  return kScale * y * y + 0.984375f;
}

}  // namespace fyrne::gui::detail
