#pragma once

#include <fyrne/gfx/Matrix3.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropId.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace fyrne::gui {
class Element;
}

namespace fyrne::gui::detail {

// An element's geometry: the layout pass writes the position, size, boxes, scroll offset and
// change flags; `localTransform` is built from the transform props by
// Element::updateLocalTransform, lazily while Tags::LocalTransformInvalidated is present.
struct TransformState {
  // Bits of `layoutChanges`.
  static constexpr std::uint32_t kWidthChanged = 1;
  static constexpr std::uint32_t kHeightChanged = 2;
  static constexpr std::uint32_t kOverflowChanged = 4;
  static constexpr std::uint32_t kXChanged = 8;
  static constexpr std::uint32_t kYChanged = 16;

  gfx::Vector2<float> position{};  // top-left corner in the parent's coordinates
  gfx::Vector2<float> size{};
  // In the element's own coordinates: the box inset by the border widths, by the paddings,
  // and by both.
  gfx::Rect<float> borderRect{};
  gfx::Rect<float> paddingRect{};
  gfx::Rect<float> contentRect{};
  gfx::Rect<float> overflowRect{};  // the area the content covers
  // The available size last given to the element's own layout calculation (NaN: unconstrained).
  gfx::Vector2<float> availableSize{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
  bool clipsChildren = false;  // the layout's overflow style is not "visible"
  // Moves the element's children, not the element.
  gfx::Vector2<float> scrollOffset{};
  std::uint32_t layoutChanges = 0;
  gfx::Matrix3 localTransform = gfx::Matrix3::identity();

  // The element's present value of "anchorX", "translateX", "scaleX" (against the width),
  // "anchorY", "translateY" or "scaleY" (against the height) in `unit`, unrounded; a value that
  // is no length counts as 0 points (1 point for the scales). A value already in that unit
  // stays as it is; towards kPercentage any other unit counts as points (100 % of a size of 0);
  // towards any other unit the result is points, a unit other than points counting as percent.
  // Any other prop asserts.
  std::optional<Length> convertLength(const Element& element, PropId id, Length::Unit unit) const;
  // Whether convertLength takes the prop.
  static bool convertsLength(PropId id);
};

}  // namespace fyrne::gui::detail
