#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/DamageRegion.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/FrameStats.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/LayerRef.h"
#include "fyrne/gfx/Matrix4.h"
#include "fyrne/gfx/Mesh.h"
#include "fyrne/gfx/PixelRect.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gfx/detail/GlyphInfo.h"

namespace fyrne::gfx {

class RenderBackend;
enum class TextWrap : std::int32_t;

// The bounds of a mesh in its local coordinates: minimum x, minimum y, maximum x, maximum y.
using MeshBounds = std::array<float, 4>;

// The drawing surface of one window. A frame is recorded between beginFrame and endFrame (state
// changes and draws; nothing reaches the GPU then) and drawn by renderFrame. Coordinates are
// logical units, origin top left, y down; pixels are logical units times the content scale.
// Used from one thread.
class RenderContext {
public:
  RenderContext();
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;
  virtual ~RenderContext();

  // Gives the window and the GPU resources up.
  virtual void release() = 0;
  // The back end that made this context.
  virtual RenderBackend& backend() const = 0;
  virtual bool isValid() const = 0;
  virtual Vector2<float> logicalSize() const = 0;
  virtual Vector2<int> pixelSize() const = 0;
  // The logical size follows: pixel size / content scale.
  virtual void setPixelSize(Vector2<int> size) = 0;
  // Device pixels per logical unit; must be positive.
  virtual void setContentScale(float scale) = 0;
  virtual void beginFrame() = 0;
  // Ends recording and publishes the frame for renderFrame.
  virtual void endFrame() = 0;
  // Draws the last published frame.
  virtual Result<Nothing> renderFrame() = 0;
  virtual float contentScale() const = 0;
  virtual FrameStats frameStats() const = 0;
  // Seconds between the last two frame begins.
  virtual double frameTime() const = 0;
  virtual void setClearColor(Color4<float> color) = 0;
  // 0 replaces the destination, 1 blends premultiplied colour.
  virtual void setBlendMode(std::uint32_t mode) = 0;
  // Multiplied into every draw.
  virtual void setColor(Color4<float> color) = 0;
  virtual Color4<float> color() const = 0;
  virtual void setViewport(Rect<float> rect) = 0;
  // The viewport, or the whole logical area when none is set.
  virtual Rect<float> viewport() const = 0;
  virtual void resetViewport() = 0;
  // Saves and restores the whole drawing state.
  virtual void pushState() = 0;
  virtual void popState() = 0;
  virtual void resetState() = 0;
  // The scissor rectangle; a width or height of 0 or less makes every draw a no-op.
  virtual void setClipRect(Rect<float> rect) = 0;
  virtual std::optional<Rect<float>> clipRect() const = 0;
  virtual void resetClipRect() = 0;
  // Fills the clip area with the current colour.
  virtual void clear() = 0;
  // Draws glyph quads with the back end's font filter.
  virtual Result<Nothing> drawGlyphMesh(const GlyphMeshRef& mesh, TextureRef texture) = 0;
  // Draws a 3D mesh with its own matrix; filter 0 is the back end's 3D mesh filter.
  virtual Result<Nothing> drawMesh3D(const Mesh3DRef& mesh, const Matrix4& matrix, std::uint32_t filterId,
                                     TextureRef texture) = 0;
  // Draws a 2D mesh with the back end's mesh filter; texture 0 draws untextured.
  virtual Result<Nothing> drawMesh(const Mesh2DRef& mesh, TextureRef texture) = 0;
  // Draws a 2D mesh through a filter of RenderBackend::registerFilter.
  virtual Result<Nothing> drawFilteredMesh(const Mesh2DRef& mesh, TextureRef texture, std::uint32_t filterId) = 0;
  // As drawMesh unless the bounds lie wholly outside the target.
  virtual Result<Nothing> drawMeshCulled(const Mesh2DRef& mesh, TextureRef texture, const MeshBounds& bounds) = 0;
  // Replaces the stencil clip by the mesh's shape (with invert: by everything but the shape).
  virtual Result<Nothing> setStencilClip(const Mesh2DRef& mesh, bool invert) = 0;
  // Narrows the stencil clip to the mesh's shape (with invert: removes the shape from it).
  virtual Result<Nothing> pushStencilClip(const Mesh2DRef& mesh, bool invert) = 0;
  virtual void clearStencilClip() = 0;
  virtual void setFont(FontRef font) = 0;
  virtual FontRef font() const = 0;
  virtual void setFontSize(float size) = 0;
  virtual float fontSize() const = 0;
  // The current font's metrics at the current size and content scale; (0, 0, 0, 1) without one.
  virtual detail::FontMetrics fontMetrics() = 0;
  // The bounds the text would take when drawn at the origin.
  virtual Rect<float> measureText(std::string_view text) = 0;
  // Anchor: 0 top, 1 middle, 2 baseline, 3 bottom.
  virtual void setTextOptions(HorizontalAlign align, std::uint8_t anchor) = 0;
  // Draws one block of text at the origin of the current transform; returns its bounds.
  virtual Rect<float> drawText(std::string_view text) = 0;
  virtual Rect<float> drawTextWrapped(std::string_view text, TextWrap wrap, float width) = 0;
  virtual void setProjection(const Matrix4& projection) = 0;
  virtual void setTransform(const Matrix4& transform) = 0;
  // current := m x current, so m acts first, in the current local coordinates. Returns the new
  // transform.
  virtual Matrix4 transform(const Matrix4& m) = 0;
  virtual Matrix4 currentTransform() const = 0;
  virtual LayerRef currentLayer() const = 0;
  virtual LayerRef baseLayer() const = 0;
  // The layer above the active one, cleared.
  virtual Result<LayerRef> pushLayer() = 0;
  // The layer below the active one, keeping its content.
  virtual Result<LayerRef> popLayer() = 0;
  virtual Result<LayerRef> setLayer(LayerRef layer, bool clear) = 0;
  // The texture of a layer used in this frame, for drawing it into another layer.
  virtual Result<TextureRef> layerTexture(LayerRef layer) = 0;
  // Hands a filter-parameter record to a filter id from RenderBackend::registerFilter; it
  // applies to the filter's later draws of the frame.
  virtual Result<Nothing> setFilterParams(std::uint32_t filterId, Any params) = 0;
  // The target pixels that the draws recorded since the last setDrawnBounds can change, each
  // draw's shape within the scissor, the viewport and the stencil clip's box; empty when none
  // was recorded. Read and set around a part of a frame, it tells where that part shows.
  virtual PixelRect drawnBounds() const = 0;
  virtual void setDrawnBounds(const PixelRect& bounds) = 0;
  // Where the frame being recorded differs from the one before it, in target pixels (called
  // before endFrame, any number of times). Its render may draw only there and keep the rest of
  // what the target held; a frame recorded without damage is drawn whole.
  virtual void setFrameDamage(const DamageRegion& damage) = 0;

  void translate(Vector2<float> offset);
  // Translates by the offset rounded to whole device pixels (multiples of 1 / content scale,
  // halves away from zero); a content scale of 0 or less leaves the offset unrounded.
  void translateSnapped(Vector2<float> offset);
  // Narrows the clip to a box of the current local coordinates: through the clip rectangle (the
  // pixels whose centres lie inside, within the clip rectangle in force) while the transform
  // keeps the box axis-aligned, which costs no drawing; else through the stencil.
  Result<Nothing> clipToBox(Rect<float> box);
  void scale(Vector2<float> factors);

private:
  std::shared_ptr<char> m_lifetime;
};

}  // namespace fyrne::gfx
