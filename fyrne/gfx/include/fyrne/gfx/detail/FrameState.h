#pragma once

#include <array>
#include <cstdint>

#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/LayerRef.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Vector2.h"

namespace fyrne::gfx::detail {

// The frame-wide values of a render context: written while a frame is recorded and copied
// whole for rendering when the frame is taken over.
struct FrameState {
  Color4<float> clearColor{0, 0, 0, 1};
  // Pixel size divided by the content scale.
  Vector2<float> logicalSize;
  Vector2<int> pixelSize;
  float contentScale = 1.0F;
  // The layer drawn into; 1 from the first frame on.
  std::uint32_t activeLayer = 0;
  Matrix4 projection;
  // Entry i is layer i + 1: used in this frame, and drawn into with a 3D mesh in this frame.
  std::array<bool, LayerRef::kCount> layerUsage{};
  std::array<bool, LayerRef::kCount> layerDepth{};
  // Some draw of this frame samples the layer it draws into.
  bool requireScratchLayer = false;
};

}  // namespace fyrne::gfx::detail
