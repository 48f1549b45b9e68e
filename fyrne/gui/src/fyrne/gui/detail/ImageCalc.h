#pragma once

#include <fyrne/gfx/Vector2.h>

#include <optional>

namespace fyrne::gui::detail {

// The intrinsic size of an element showing a picture of `natural` size under the layout's
// constraints: an exact constraint fixes its side (it must be present), and the picture is
// scaled uniformly by the smaller of the two side ratios without being enlarged on the side
// that is not fixed. A picture smaller than 1 on either side keeps its size.
gfx::Vector2<float> calcImageSize(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                  std::optional<float> height, bool heightExact);

}  // namespace fyrne::gui::detail
