#pragma once

#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>

#include <optional>

namespace fyrne::gui::detail {

// Where and how large content is drawn in a box: the offset of its top-left corner from the
// box's, its drawn size, and the factor from its natural size to that size per axis.
struct ImageFitResult {
  gfx::Vector2<float> position;
  gfx::Vector2<float> size;
  gfx::Vector2<float> scale;
};

// Places content of natural size `content` in a box of size `container` by `fit`. A position in
// points is an offset from the box's leading edge; any other unit is a percentage of the free
// space on that axis (negative when the content overflows). Content of 0 by 0 is placed at the
// origin unscaled; other degenerate sizes give infinite or not-a-number results unchecked.
ImageFitResult calcImageFit(ObjectFit fit, Length positionX, Length positionY, gfx::Vector2<float> container,
                            gfx::Vector2<float> content);

// The intrinsic size of an element showing a picture of `natural` size under the layout's
// constraints: an exact constraint fixes its side (it must be present), and the picture is
// scaled uniformly by the smaller of the two side ratios without being enlarged on the side
// that is not fixed. A picture smaller than 1 on either side keeps its size.
gfx::Vector2<float> calcImageSize(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                  std::optional<float> height, bool heightExact);

// The measure of an element showing a picture: calcImageSize with both sides rounded to whole
// points, halves away from zero.
gfx::Vector2<float> measureImage(gfx::Vector2<float> natural, std::optional<float> width, bool widthExact,
                                 std::optional<float> height, bool heightExact);

}  // namespace fyrne::gui::detail
