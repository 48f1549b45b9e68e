#pragma once

#include <array>
#include <cstdint>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/PixelRect.h"
#include "fyrne/gfx/Rect.h"

namespace fyrne::gfx::detail {

// The drawing state of a render context, saved and restored whole by pushState and popState.
// Default values are the reset values.
struct RenderState {
  static constexpr std::uint32_t kStencilCapacity = 32;

  // 0 replaces the destination, 1 blends premultiplied colour.
  std::uint32_t blendMode = 1;
  Color4<float> color{1, 1, 1, 1};
  Matrix4 transform = Matrix4::identity();
  // Indices, in the frame's operation list, of the stencil draws that make up the clip.
  std::array<std::uint32_t, kStencilCapacity> stencilStack{};
  std::uint32_t stencilCount = 0;
  // The target pixels the stencil clip can let through: the box of its shapes.
  PixelRect stencilBounds = kAnyPixels;
  // Where the stencil steps recorded in this state (since it was pushed) changed the stencil:
  // what popping it must make right again.
  PixelRect stencilChanged;
  Rect<float> clipRect;
  bool clipRectSet = false;
  Rect<float> viewport;
  bool viewportSet = false;
  FontRef font;
  float fontSize = 12.0F;
  std::uint32_t textAlign = 0;
  // 0 top, 1 middle, 2 baseline, 3 bottom.
  std::uint8_t textAnchor = 2;

  // Set and with a width or height not greater than 0: nothing is drawn.
  bool clipEmpty() const noexcept { return clipRectSet && !(clipRect.wh.x > 0 && clipRect.wh.y > 0); }
};

}  // namespace fyrne::gfx::detail
