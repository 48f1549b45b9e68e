#pragma once

#include <fyrne/gui/GuiEnums.h>

namespace fyrne::gui::detail {

// The eased progress of `t` (0 to 1) along the curve of shape `tween` in direction `ease`, in
// 32-bit floats. An ease other than kOut and kIn takes kInOut; a tween outside the enumerators
// behaves as kStep. kBack and kElastic leave 0..1 on the way; all curves give 0 at 0 and 1 at 1.
float easeCurve(Tween tween, Ease ease, float t);

// The bounce that kBounce builds on: four parabolas meeting 1 at their ends, the last at x = 1.
float bounceOut(float x);

}  // namespace fyrne::gui::detail
