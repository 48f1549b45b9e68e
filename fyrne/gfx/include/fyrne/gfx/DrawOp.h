#pragma once

#include <cstdint>
#include <variant>

#include "fyrne/Any.h"
#include "fyrne/gfx/BufferRange.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/PixelRect.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/TextureRef.h"

namespace fyrne::gfx {

// The mesh layouts, as numbered in a recorded draw.
enum class MeshLayout : std::uint32_t { k2D = 1, kGlyph = 2, k3D = 3 };

// The four stencil-only pipelines of the back end that draw clip shapes: the pass operation
// ZERO (reference 0), REPLACE, INCREMENT_AND_WRAP and DECREMENT_AND_WRAP (reference 1).
enum class ClipPipeline : std::uint32_t { kStencilZero, kStencilOne, kStencilIncrement, kStencilDecrement };

// A mesh draw through a filter. `bounds` holds every target pixel it can change (the scissor
// left out: it is applied when the draw is rendered); it is drawn within them.
struct DrawMeshOp {
  MeshLayout layout = MeshLayout::k2D;
  BufferRange bufferRange;
  Matrix4 matrix;
  Color4<float> color;
  std::uint32_t blendMode = 1;
  TextureRef texture;
  std::uint32_t filterId = 0;
  PixelRect bounds = kAnyPixels;
};

// A clip shape drawn into the stencil only; its mesh is in the 2D buffer. It changes only the
// target pixels of `area` (the rest of the stencil does not matter to the draws after it, which
// keep within the stencil clip's box).
struct DrawStencilOp {
  ClipPipeline pipeline = ClipPipeline::kStencilZero;
  BufferRange bufferRange;
  Matrix4 matrix;
  PixelRect area = kAnyPixels;
};

// Scissor in logical units; without useRect the whole target.
struct SetScissorOp {
  Rect<float> rect;
  bool useRect = false;
};

// Viewport in logical units; without useRect the whole target.
struct SetViewportOp {
  Rect<float> rect;
  bool useRect = false;
};

// Ends the pass of the active layer and starts the layer's.
struct SetLayerOp {
  std::uint32_t layer = 0;
  bool clear = false;
};

// Hands parameters to a filter for its later draws of the frame.
struct SetFilterParamsOp {
  std::uint32_t filterId = 0;
  Any params;
};

// Copies the active layer into the scratch layer, so a draw can sample what it draws over.
struct CopyToScratchOp {};

// One recorded operation; the variant's index is the operation's tag.
using DrawOp = std::variant<DrawMeshOp, DrawStencilOp, SetScissorOp, SetViewportOp, SetLayerOp, SetFilterParamsOp,
                            CopyToScratchOp>;

}  // namespace fyrne::gfx
