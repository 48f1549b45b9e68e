#pragma once

#include <fyrne/gfx/Matrix3.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>

#include <cstdint>
#include <limits>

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
};

}  // namespace fyrne::gui::detail
